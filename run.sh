#!/usr/bin/env bash
# Installs what is missing, builds, and starts HTZ-710 from the output folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

usage() {
  cat <<USAGE
Usage: ./run.sh [options passed to HTZ-710]

Installs the Debian packages the programs need, builds them into build/bin
and starts HTZ-710 there (the programs open their translation, style and
settings files in their working directory).
USAGE
}
case "${1:-}" in -h|--help) usage; exit 0 ;; esac

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): built in $root/build/bin, not started."
  exit 0
fi
exec ./HTZ-710 "$@"
