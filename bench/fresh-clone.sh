#!/usr/bin/env bash
# Time from a fresh clone to the demo, as a newcomer waits for it: clones the
# repository twice into a temporary folder and times
#   programs: ./run.sh --headless (it builds the programs alone, then runs the demo)
#   everything: the whole tree built with BUILD_TESTING=ON (tests, benchmarks,
#               fuzz replays), then ./run.sh --headless in the same build folder
# ccache is off, so both figures are real compilation. The load average at the
# start and the end of each step is printed: on a shared machine the ratio is
# the figure to quote, not the seconds.
#
# Usage: bench/fresh-clone.sh [REF]   (default: HEAD of this repository)
# Environment: JOBS parallel compile jobs (default: nproc), KEEP=1 keeps the clones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ref=${1:-HEAD}
commit=$(git -C "$root" rev-parse --verify "$ref^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/htz-fresh-clone.XXXXXX")
cleanup() { if [ "${KEEP:-0}" != 1 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT

export CCACHE_DISABLE=1
export JOBS=${JOBS:-$(nproc)}
unset DISPLAY WAYLAND_DISPLAY

load() { cut -d' ' -f1-3 /proc/loadavg; }

# A clone of the commit, with nothing of this working tree's build folders.
fresh_clone() {
  git clone --quiet --no-checkout "$root" "$1"
  git -C "$1" checkout --quiet "$commit"
}

# Runs a step in a fresh clone and sets `seconds` to its wall-clock time; the
# step's output goes to a log beside the clone, kept when the step fails.
time_step() {
  local name=$1
  shift
  local dir=$work/$name
  fresh_clone "$dir"
  echo "$name: load at start $(load)"
  local start end
  start=$(date +%s.%N)
  if ! (cd "$dir" && "$@") >"$work/$name.log" 2>&1; then
    tail -n 30 "$work/$name.log" >&2
    echo "fresh-clone: step '$name' failed (log: $work/$name.log)" >&2
    KEEP=1
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$name: load at end   $(load)"
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
}

build_everything_then_demo() {
  BUILD_DIR=$PWD/build scripts/build.sh -DBUILD_TESTING=ON -DHTZ_BENCHMARKS=ON
  ./run.sh --headless
}

echo "fresh clone of $commit, $JOBS jobs, $(nproc) cores"
time_step programs ./run.sh --headless
programs=$seconds
time_step everything build_everything_then_demo
everything=$seconds
printf 'programs alone, then the demo:   %8.1f s\n' "$programs"
printf 'everything built, then the demo: %8.1f s\n' "$everything"
awk -v p="$programs" -v e="$everything" 'BEGIN { printf "ratio everything / programs:     %8.2f\n", e / p }'
