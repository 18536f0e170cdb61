#!/usr/bin/env bash
# The whole suite again in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer; the libFuzzer targets are built there too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$root/build-asan}
CC=clang CXX=clang++ "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DHTZ_SANITIZE=ON -DHTZ_FUZZ=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The simulation of the exchanges runs 100,000 schedules per kind in the normal build; a
# tenth of the speed here, so a fifth of the schedules.
export HTZ_SIM_SCHEDULES=${HTZ_SIM_SCHEDULES:-20000}
cd "$BUILD_DIR"
# A test that fails once is run again and reported; two failures fail the run.
ctest --output-on-failure --repeat until-pass:2 -j"${JOBS:-$(nproc)}" --timeout 600
