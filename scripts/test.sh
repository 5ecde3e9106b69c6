#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer configurations, runs all tests in
# both, prints one summary line per configuration (with the reason of every skipped test), and
# finally checks that the tree follows .clang-format.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=${ZRX_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The reason GTEST_SKIP gave: the line after "Skipped" in the test's own output.
skip_reason() {
  ctest --test-dir "build/$1" -R "^$2\$" -V 2>/dev/null |
    sed -n '/: Skipped$/{n;s/^[0-9]*: //;p;q}'
}

status=0
summaries=()
for kind in release asan; do
  echo "== $kind build"
  if ! scripts/build.sh "$kind"; then
    summaries+=("$kind: build failed")
    status=1
    continue
  fi
  echo "== $kind tests"
  log="build/$kind/ctest.log"
  ctest --test-dir "build/$kind" -j "$jobs" --output-on-failure 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
  summary="$kind: ${total:-0} tests, ${failed:-?} failed, ${#skipped[@]} skipped"
  for t in "${skipped[@]}"; do
    summary+=$'\n'"  skipped $t: $(skip_reason "$kind" "$t")"
  done
  summaries+=("$summary")
done
echo "== fuzz"
scripts/fuzz.sh || { status=1; summaries+=("fuzz: failed"); }
echo "== summary"
printf '%s\n' "${summaries[@]}"

# Last, so that drift never hides a test result.
echo "== formatting"
if ! scripts/format.sh --check; then
  status=1
fi
exit $status
