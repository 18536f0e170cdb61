#!/usr/bin/env bash
# Runs a libFuzzer target for a while: scripts/fuzz.sh TARGET SECONDS
#
# Builds TARGET in build-fuzz with clang, AddressSanitizer and UBSan, every
# library instrumented for coverage, and runs it on a copy of its checked-in
# corpus (tests/fuzz/corpus/TARGET) in fuzz-out/TARGET. New inputs stay in
# fuzz-out/TARGET/corpus (copy the interesting ones into the checked-in corpus
# by hand); crashing inputs land in fuzz-out/TARGET/artifacts.
set -euo pipefail

usage() { echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
target=$1
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
corpus_src=$root/tests/fuzz/corpus/$target
[ -d "$corpus_src" ] || { echo "no corpus folder $corpus_src" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHTZ_FUZZ=ON -DHTZ_SANITIZE=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target "$target"

work=$root/fuzz-out/$target
mkdir -p "$work/corpus" "$work/artifacts"
cp -n "$corpus_src"/* "$work/corpus/"

# Targets that read pictures get inputs large enough to hold a picture bomb
# (a few hundred kilobytes claiming a gigabyte); the others keep libFuzzer's
# default, which follows their corpus.
max_len=()
case $target in
  fuzz_records|fuzz_settings|fuzz_picture_import) max_len=(-max_len=1048576) ;;
esac

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/$target" "${max_len[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"
echo "corpus: $work/corpus ($(ls "$work/corpus" | wc -l) inputs), crashes: $work/artifacts"
