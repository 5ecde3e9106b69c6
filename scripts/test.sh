#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer configurations, runs all tests in
# both, runs the fuzz targets briefly and checks that the tree follows .clang-format.
# Prints one line per stage; the full output of each stage goes to a log file under build/, and
# what failed (the failing tests' whole output, a build's errors) is printed in full. The last
# line is "<n> passed, <m> failed": tests passed, and tests plus stages (build, fuzz, format)
# failed. The exit status is 0 only when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=${ZRX_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

passed=0
failed=0
started=0

# stage <text>: the start of a stage's line; its end comes from done_stage.
stage() {
  printf '== %-14s ' "$1"
  started=$SECONDS
}

done_stage() {
  echo "$1 ($((SECONDS - started)) s)"
}

# The reason GTEST_SKIP gave: the line after "Skipped" in the test's own output.
skip_reason() {
  ctest --test-dir "build/$1" -R "^$2\$" -V 2>/dev/null |
    sed -n '/: Skipped$/{n;s/^[0-9]*: //;p;q}'
}

# The output of every test that did not pass, as ctest's --output-on-failure wrote it: from the
# test's status line to the next test's.
failing_output() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ { show = !/ Passed +[0-9.]+ sec$/ && !/Skipped/ }
       /^[0-9]+% tests passed/ { show = 0 }
       show && !/^ +Start +[0-9]+: /' "$1"
  sed -n '/^The following tests FAILED:/,$p' "$1"
}

for kind in release asan; do
  mkdir -p "build/$kind"
  stage "$kind build"
  log="build/$kind/build.log"
  if ! scripts/build.sh "$kind" >"$log" 2>&1; then
    done_stage "FAILED (log: $log)"
    # Ninja's report of the failed steps, or the whole log when configuring failed.
    if grep -q '^FAILED: ' "$log"; then
      sed -n '/^FAILED: /,$p' "$log"
    else
      cat "$log"
    fi
    failed=$((failed + 1))
    continue
  fi
  done_stage "ok (log: $log)"

  stage "$kind tests"
  log="build/$kind/ctest.log"
  ctest --test-dir "build/$kind" -j "$jobs" --output-on-failure >"$log" 2>&1
  rc=$?
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log")
  mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
  if [ -z "$total" ] || [ -z "$bad" ]; then
    # ctest itself failed (no tests found, a broken build tree): say so with its own words.
    done_stage "FAILED: ctest gave no summary (log: $log)"
    tail -n 40 "$log"
    failed=$((failed + 1))
    continue
  fi
  passed=$((passed + total - bad - ${#skipped[@]}))
  failed=$((failed + bad))
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then
    failed=$((failed + 1)) # ctest failed without a failing test
  fi
  done_stage "$((total - bad - ${#skipped[@]})) passed, $bad failed, ${#skipped[@]} skipped (log: $log)"
  for t in "${skipped[@]}"; do
    echo "   skipped $t: $(skip_reason "$kind" "$t")"
  done
  if [ "$rc" -ne 0 ]; then
    failing_output "$log"
  fi
done

stage "fuzz"
log=build/fuzz/fuzz.log
mkdir -p build/fuzz
if scripts/fuzz.sh >"$log" 2>&1; then
  done_stage "ok, $(grep -c 'stat::number_of_executed_units' "$log") targets (log: $log)"
  grep -q 'clang++ not found' "$log" && echo "   $(cat "$log")"
else
  done_stage "FAILED (log: $log)"
  cat "$log"
  failed=$((failed + 1))
fi

# Last, so that drift never hides a test result.
stage "formatting"
if out=$(scripts/format.sh --check 2>&1); then
  done_stage "ok: $out"
else
  done_stage "FAILED"
  echo "$out"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
