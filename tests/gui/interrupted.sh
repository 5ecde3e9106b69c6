# Sourced by the tests that run zorvane or scripts/run.sh in the background, most of them to
# interrupt a long run of the example's vector with a signal; they define fail() and set $pid to
# the process they wait on (start_detached sets it).

# use_run_sh <build folder> <work dir>: scripts/run.sh of that build, with a model folder
# <work dir>/model, which becomes the current folder, and <work dir>/tmp for its temporary files,
# so that what it leaves behind shows. Defines fail(), which records a failure in $status.
use_run_sh() {
  status=0
  fail() { echo "FAILED: $*"; status=1; }
  mkdir -p "$2/model" "$2/tmp"
  export ZRX_RUN_BUILD=$1 TMPDIR=$2/tmp
  cd "$2/model" || exit 1
}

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

# check_whole_lines <what> <vector file>: every line of the file is a declaration or a record,
# and the last one ends with its line end.
check_whole_lines() {
  local bad
  [ "$(tail -c 1 "$2" | od -An -c | tr -d ' ')" = '\n' ] || fail "$2 ends in the middle of a line ($1)"
  bad=$(grep -Evc $'^(vector [0-9]+  "[^"]*"  "[^"]*"  [12]|[0-9]+(\t[-+.0-9eE]+){2,3})$' "$2")
  [ "$bad" -eq 0 ] || fail "$bad lines of $2 are not whole ($1)"
}

# check_interrupted <signal name> <standard error file>: zorvane.vec holds whole lines only, and
# standard error the one line that says where the run stopped.
check_interrupted() {
  check_whole_lines "$1" zorvane.vec
  check_stopped_line "$1" "$2"
}

# check_stopped_line <signal name> <standard error file>: standard error holds the one line that
# says where the run stopped.
check_stopped_line() {
  grep -Eqx "Interrupted by SIG$1: the run stopped before event #[0-9]+, at T=[0-9.e+]+s" "$2" &&
    [ "$(wc -l <"$2")" -eq 1 ] || fail "not the one line on standard error after SIG$1"
}

# start_detached <how> <out> <err> <command...>: starts the command in a session of its own, as a
# terminal starts a job, with its output in the two files; with how "timeout" through timeout (with
# a time far beyond the test's), which passes a signal sent to it on to the command and to its
# process group. Sets $pid. A job that this script starts in the background ignores SIGINT, which
# a shell cannot undo: as from a terminal, the command starts with SIGINT and SIGQUIT at their
# default.
start_detached() {
  local how=$1 out=$2 err=$3
  shift 3
  if [ "$how" = timeout ]; then
    setsid env --default-signal=INT,QUIT timeout 3600 "$@" >"$out" 2>"$err" &
  else
    setsid env --default-signal=INT,QUIT "$@" >"$out" 2>"$err" &
  fi
  pid=$!
}

# signal_run <how> <signal>: to the process group of $pid as the terminal's Ctrl-C does ("group"),
# or to $pid alone as kill, a service manager or timeout do ("alone", "timeout").
signal_run() {
  if [ "$1" = group ]; then
    kill -s "$2" -- -"$pid"
  else
    kill -s "$2" "$pid"
  fi
}

# signal_again <pid> <signal>: sends the signal as soon as no stop signal (SIGINT, SIGTERM,
# SIGHUP) waits to be delivered to the process any more: one still pending would merge with it
# into one signal. The status file is read by the shell itself, so that little time passes in
# between.
signal_again() {
  local tries=100000 key value
  while [ $tries -gt 0 ]; do
    value=0
    while read -r key value; do
      [ "$key" != ShdPnd: ] || break
    done <"/proc/$1/status" 2>/dev/null
    [ $((0x$value & 0x4003)) -ne 0 ] || break
    tries=$((tries - 1))
  done
  kill -s "$2" "$1"
}

# kill_tree <pid>: kills the process and every process that descends from it, whatever session
# it started.
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    kill_tree "$child"
  done
  kill -KILL "$1" 2>/dev/null
}

# ended_within <seconds>: the exit status of $pid once it ended; 255 when it did not, after killing
# it and what it started.
ended_within() {
  local tries=$(($1 * 20))
  while kill -0 "$pid" 2>/dev/null && [ $tries -gt 0 ]; do
    tries=$((tries - 1))
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill_tree "$pid"
    wait "$pid"
    return 255
  fi
  wait "$pid"
}
