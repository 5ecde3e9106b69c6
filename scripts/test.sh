#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer configurations and runs all tests in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ZRX_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for kind in release asan; do
  echo "== $kind build"
  scripts/build.sh "$kind"
  echo "== $kind tests"
  ctest --test-dir "build/$kind" -j "$jobs" --output-on-failure
done
scripts/fuzz.sh
