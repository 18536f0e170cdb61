#!/usr/bin/env bash
# Installs what is missing, builds, and shows HTZ-710 at work on a simulated
# instrument: in a window when there is a display, as a command-line job when
# there is none. Also installs the programs as one folder (--install DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# A relative BUILD_DIR is taken from where the script was started, before any cd.
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
bin=$build_dir/bin

# The demo instrument: a few dozen records of varied materials, units and
# limits (a few unreadable impacts among them), three stored pictures and, in
# the window, a live reading every few seconds. Its impacts fall on a reference
# block of 450 HL (give or take 3), so a verification on such a block passes.
sim_options=(--records 36 --pictures 3 --seed 7 --block 450:3)
live_interval_ms=4000
# The demo upgrade: how long the restarted simulator stays away; empty: it does not come back.
return_after_ms=2000
flash_demo=""
sim_pid=""
sim_dir=""

usage() {
  cat <<USAGE
Usage: ./run.sh [--headless] [--corrupt FRACTION]
       ./run.sh [--headless] --flash | --flash-no-return
       ./run.sh --install DIR
       ./run.sh --help

Installs the Debian packages the programs need (scripts/install-deps.sh, with
sudo when not root), builds the programs (no tests) into build/ and starts a demo with the
instrument simulator htz-sim (36 stored records, 3 pictures) on a pseudo-terminal:

  With a display (DISPLAY or WAYLAND_DISPLAY set): starts HTZ-710 connected to
  the simulator, which also sends a live reading every few seconds (impacts on
  a 450 HL reference block: "仪器校验" verifies the instrument on it). Closing
  HTZ-710 stops the simulator.

  Without a display, or with --headless: the same job on the command line.
  htz-cli downloads every record into a .dat file and every stored picture as
  .bmp files, exports a PDF report and an Excel workbook (once htz-cli has its
  export command), all into the data directory build/bin/data/ (HTZ-710's
  default), verifies the instrument on a 450 HL reference block with htz-cli
  verify, and prints the paths.

  --corrupt FRACTION
                 the simulated line damages this share of the frames it carries
                 (e.g. 0.01): records and pictures that arrive damaged are asked
                 for again, and whatever stays missing is named.

  --flash        the firmware upgrade instead: a 64 KB demo image is written
                 beside the simulator, which plays the boot loader at the link's
                 real rate, restarts once the image checks out and comes back
                 ${return_after_ms} ms later with the image's version (its date). With a
                 display flashtool starts on it: press "Open Upgrade File", pick
                 the image named on the terminal, press "Upgrade"; flashtool
                 ends "finished" with the new version. Without one, htz-cli
                 flash does the same and prints it.
  --flash-no-return
                 the same, but the restarted simulator does not come back:
                 flashtool ends "unconfirmed" with a warning after waiting 30 s
                 for it (htz-cli flash after --timeout, 5 s, with exit status 3).

  --install DIR  builds, then installs the programs as one portable folder DIR:
                 HTZ-710, flashtool, htz-cli, htz-sim, translations, style
                 sheets, a default config.ini, the udev rule and launchers
                 (htz-710.desktop, flashtool.desktop) that start the programs
                 in DIR. Copy the launchers to ~/.local/share/applications/ to
                 see them in the desktop's menu.

With a real instrument:
  1. Let your user open its USB serial port, once per machine (as root):
       cp packaging/60-htz710.rules /etc/udev/rules.d/
       udevadm control --reload-rules
       udevadm trigger
     (or add yourself to the dialout group: usermod -aG dialout \$USER, then
     log in again). Replug the instrument.
  2. Start the program from its folder, where it finds its files:
       cd build/bin && ./HTZ-710
     It finds the instrument by its USB identifiers (config.ini, PIDVID).

Environment: BUILD_DIR builds elsewhere than build/, JOBS sets the parallel jobs.
USAGE
}

die() {
  echo "run.sh: $*" >&2
  exit 1
}

# Builds the programs alone: the tests and benchmarks are test.sh's.
prepare() {
  "$root/scripts/install-deps.sh"
  BUILD_DIR=$build_dir "$root/scripts/build.sh" -DBUILD_TESTING=OFF
}

stop_simulator() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=""
  if [ -n "$sim_dir" ]; then rm -rf "$sim_dir"; fi
  sim_dir=""
}

# Starts htz-sim in the background with the given extra options and sets
# sim_port to the pseudo-terminal it prints on its first line.
start_simulator() {
  [ -n "$sim_dir" ] || sim_dir=$(mktemp -d "${TMPDIR:-/tmp}/htz-sim.XXXXXX")
  trap stop_simulator EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  : >"$sim_dir/out" # there before the background job opens it
  "$bin/htz-sim" "${sim_options[@]}" "$@" </dev/null >"$sim_dir/out" 2>"$sim_dir/log" &
  sim_pid=$!
  local waited=0
  until [ "$(wc -l <"$sim_dir/out")" -ge 1 ]; do
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      cat "$sim_dir/log" >&2
      die "htz-sim ended before it opened its port"
    fi
    [ "$waited" -lt 100 ] || die "htz-sim printed no port within 10 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  sim_port=$(head -n 1 "$sim_dir/out")
  [ -c "$sim_port" ] || die "htz-sim names '$sim_port', which is no serial device"
  echo "Simulated instrument on $sim_port"
}

run_window() {
  start_simulator --live-interval "$live_interval_ms"
  cd "$bin"
  local status=0
  ./HTZ-710 --port "$sim_port" || status=$?
  return "$status"
}

# The firmware upgrade against the paced simulator behind a fixed link name, so that flashtool
# and htz-cli find the returning instrument where it was.
run_flash() {
  local mode=$1
  local restart=(--restart-after-upgrade)
  [ "$flash_demo" = return ] && restart=(--return-after "$return_after_ms")
  # The folder first: the link lives in it.
  sim_dir=$(mktemp -d "${TMPDIR:-/tmp}/htz-sim.XXXXXX")
  start_simulator --pace --link "$sim_dir/port" "${restart[@]}"
  local image=$sim_dir/demo-firmware.bin
  head -c 65536 /dev/urandom >"$image"
  cd "$bin"
  local status=0
  if [ "$mode" = window ]; then
    echo "Demo image: $image"
    echo "In flashtool: Open Upgrade File, pick that image, then Upgrade."
    ./flashtool --port "$sim_dir/port" || status=$?
  else
    ./htz-cli flash --port "$sim_dir/port" "$image" || status=$?
  fi
  return "$status"
}

has_command() {
  "$bin/htz-cli" "$1" --help >/dev/null 2>&1
}

run_headless() {
  local data_dir=$bin/data
  local stamp
  stamp=$(date +%Y%m%d_%H%M%S)
  local dat=$data_dir/demo_$stamp.dat
  mkdir -p "$data_dir"
  if ! has_command download; then
    echo "The download is not available yet: htz-cli has no 'download' command. Built in $bin."
    return 0
  fi
  start_simulator
  local started
  started=$(mktemp "${TMPDIR:-/tmp}/htz-demo.XXXXXX")
  cd "$bin"

  # On a damaged line (--corrupt) whatever stays missing is named, and the demo goes on
  # with what arrived.
  echo "Downloading the records ..."
  ./htz-cli download --port "$sim_port" -o "$dat" --keep-partial ||
    [ -f "$dat" ] || die "no records downloaded"
  if has_command pictures; then
    echo "Downloading the stored pictures ..."
    ./htz-cli pictures --port "$sim_port" --dir "$data_dir" || echo "(the pictures named above are missing)"
  else
    echo "The picture download is not available yet: htz-cli has no 'pictures' command."
  fi

  if has_command export; then
    echo "Exporting the workbook and the report of the first measurement ..."
    local settings=()
    if [ -f config.cfg ]; then settings=(--config config.cfg); fi
    ./htz-cli export "$dat" --xlsx "$data_dir/demo_$stamp.xlsx" \
      --pdf "$data_dir/demo_$stamp.pdf" --archive 1 --measurement 1 "${settings[@]}"
  else
    echo "The export step (PDF report, Excel workbook) is not available yet: htz-cli has no 'export' command."
  fi

  if has_command verify; then
    echo "Verifying the instrument on a reference block of 450 HL ±12 ..."
    ./htz-cli blocks add DEMO-450 --value 450 --unit HL --tolerance 12 --spread 10
    # The same instrument, now sending a live reading (an impact on the block) every 0.3 s.
    stop_simulator
    start_simulator --live-interval 300
    ./htz-cli verify --block DEMO-450 --port "$sim_port" || echo "(the verification did not pass)"
    ./htz-cli verifications
  fi

  echo
  echo "Written into the data directory $data_dir/:"
  find "$data_dir" -maxdepth 1 -type f -newer "$started" | sort
  rm -f "$started"
}

install_folder() {
  local dir=$1
  [ -n "$dir" ] || die "--install needs a folder"
  dir=$(realpath -m -- "$dir")
  prepare
  cmake --install "$build_dir" --prefix "$dir"
  echo
  echo "Installed into $dir. Start $dir/htz-710.desktop, or: cd '$dir' && ./HTZ-710"
}

# The demo: on the command line with --headless or without a display, else in the window.
run_demo() {
  prepare
  if [ "$1" = headless ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
    [ "$1" = headless ] || echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running the demo on the command line."
    if [ -n "$flash_demo" ]; then run_flash headless; else run_headless; fi
  elif [ -n "$flash_demo" ]; then
    run_flash window
  else
    run_window
  fi
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  --install)
    [ $# -eq 2 ] || { usage >&2; exit 2; }
    install_folder "$2"
    exit 0
    ;;
esac
mode=window
while [ $# -gt 0 ]; do
  case "$1" in
    --headless)
      mode=headless
      shift
      ;;
    --flash | --flash-no-return)
      [ -z "$flash_demo" ] || { usage >&2; exit 2; }
      flash_demo=return
      [ "$1" = --flash ] || flash_demo=stay-away
      shift
      ;;
    --corrupt)
      [[ $# -ge 2 && "$2" =~ ^(0(\.[0-9]+)?|1(\.0+)?)$ ]] || { usage >&2; exit 2; }
      sim_options+=(--corrupt "$2")
      shift 2
      ;;
    *)
      usage >&2
      exit 2
      ;;
  esac
done
run_demo "$mode"
