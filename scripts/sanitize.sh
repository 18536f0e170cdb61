#!/usr/bin/env bash
# The whole suite again in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer; the libFuzzer targets are built there too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export BUILD_DIR=$(realpath -m "${BUILD_DIR:-$root/build-asan}")
CC=clang CXX=clang++ "$root/scripts/build.sh" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug -DHTZ_SANITIZE=ON -DHTZ_FUZZ=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The simulations run 100,000 schedules (per kind) in the normal build; the sanitizers are
# about ten times slower, so fewer here.
export FLASH_SIM_SCHEDULES=${FLASH_SIM_SCHEDULES:-10000}
export HTZ_SIM_SCHEDULES=${HTZ_SIM_SCHEDULES:-20000}
cd "$BUILD_DIR"
# Every test runs once: a test that fails is a failure, never retried.
ctest --output-on-failure -j"${JOBS:-$(nproc)}" --timeout 600
