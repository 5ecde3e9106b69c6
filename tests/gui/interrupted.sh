# Sourced by the tests that interrupt a long run of the example's vector with a signal; they
# define fail() and set $pid to the process they wait on.

# wait_for <seconds> <command...>: polls until the command succeeds; fails when $pid ended.
wait_for() {
  local tries=$(($1 * 20))
  shift
  while ! "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.05
  done
}

# The run has recorded enough to be interrupted in the middle.
vec_big() { [ "$(stat -c %s zorvane.vec 2>/dev/null || echo 0)" -gt 20000 ]; }

# check_interrupted <signal name> <standard error file>: zorvane.vec holds whole lines only, and
# standard error the one line that says where the run stopped.
check_interrupted() {
  local sig=$1 err=$2 bad
  [ "$(tail -c 1 zorvane.vec | od -An -c | tr -d ' ')" = '\n' ] || fail "zorvane.vec ends in the middle of a line ($sig)"
  bad=$(grep -Evc $'^(vector [0-9]+  "[^"]*"  "[^"]*"  [12]|[0-9]+(\t[-+.0-9eE]+){2,3})$' zorvane.vec)
  [ "$bad" -eq 0 ] || fail "$bad lines of zorvane.vec are not whole ($sig)"
  grep -Eqx "Interrupted by SIG$sig: the run stopped before event #[0-9]+, at T=[0-9.e+]+s" "$err" &&
    [ "$(wc -l <"$err")" -eq 1 ] || fail "not the one line on standard error after SIG$sig"
}
