#!/usr/bin/env bash
# Builds a Release tree in build-bench and runs every bench_* program in
# build-bench/bench, or only the ones named: bench/run.sh [bench_NAME...]
# Each prints its figures next to a baseline measured in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-bench}")

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DHTZ_BENCHMARKS=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "$@"
  benches=()
  for name in "$@"; do benches+=("$build/bench/$name"); done
else
  cmake --build "$build" -j"${JOBS:-$(nproc)}"
  benches=("$build"/bench/bench_*)
fi

export QT_QPA_PLATFORM=offscreen
failed=0
for bench in "${benches[@]}"; do
  [ -x "$bench" ] || { echo "no benchmark $bench" >&2; failed=1; continue; }
  echo "== $(basename "$bench")"
  "$bench" || { echo "$(basename "$bench") failed" >&2; failed=1; }
done
exit $failed
