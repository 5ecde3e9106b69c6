#!/usr/bin/env bash
# fuzz.sh [--long [seconds]] : builds the libFuzzer targets (tests/fuzz/*_fuzz.cc) with clang under
# build/fuzz and runs each from its seed corpus in tests/fuzz/corpus/<name>/.
#   scripts/fuzz.sh              a short, fixed number of executions per target (run by scripts/test.sh)
#   scripts/fuzz.sh --long [s]   each target for s seconds (default 600), keeping what it finds
#                                in build/fuzz/corpus/<name>/
# The repository's seed corpora are only read. Crashing inputs go to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD # targets may change their directory: they get absolute names
runs=${ZRX_FUZZ_RUNS:-3000}
long=0
seconds=600
if [ "${1:-}" = "--long" ]; then
  long=1
  seconds=${2:-600}
fi
if ! command -v clang++ >/dev/null; then
  echo "== fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
jobs=${ZRX_JOBS:-$(nproc)}
echo "== fuzz build"
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p build/fuzz/artifacts
for src in tests/fuzz/*_fuzz.cc; do
  target=$(basename "$src" .cc)
  name=${target%_fuzz}
  seeds=$root/tests/fuzz/corpus/$name
  work=$root/build/fuzz/corpus/$name
  mkdir -p "$work"
  if [ $long = 1 ]; then
    limit=(-max_total_time="$seconds")
  else
    # A fresh scratch corpus each time, so the short run is the same every time.
    rm -rf "$work" && mkdir -p "$work"
    limit=(-runs="$runs" -seed=1)
  fi
  echo "== fuzz $name"
  build/fuzz/"$target" "${limit[@]}" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$root/build/fuzz/artifacts/$name-" "$work" "$seeds" </dev/null 2>build/fuzz/"$name".log ||
    { tail -n 60 build/fuzz/"$name".log; echo "== fuzz $name FAILED (log: build/fuzz/$name.log)"; exit 1; }
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' build/fuzz/"$name".log | sed 's/^/   /' || true
done
