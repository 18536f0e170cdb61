#!/usr/bin/env bash
# Installs what is missing, builds (tests included), and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# A relative BUILD_DIR is taken from where the script was started, before any cd.
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
"$root/scripts/install-deps.sh"
BUILD_DIR=$build_dir "$root/scripts/build.sh" -DBUILD_TESTING=ON
cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
# Every test runs once: a test that fails is a failure, never retried.
ctest --output-on-failure -j"${JOBS:-$(nproc)}"
