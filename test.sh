#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
# A test that fails once is run again and reported; two failures fail the run.
ctest --output-on-failure --repeat until-pass:2 -j"${JOBS:-$(nproc)}"
