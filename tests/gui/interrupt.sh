#!/usr/bin/env bash
# interrupt.sh <zorvane> <examples dir> <work dir>
# SIGINT, SIGTERM and SIGHUP sent to the GUI under a virtual X server: during an express run the run stops
# at an event without finish, says so in one line on standard error, and the program ends by
# itself with status 128 + the signal's number, its vector file holding whole lines only; so it
# does when a second signal follows the first at once (a control-group kill, which reaches the
# program directly and through scripts/run.sh: "kill -TERM z; kill -TERM z"), the first naming the
# signal. A hangup (the terminal closed) is such a request too. While the GUI waits for its user,
# or the run for the reader of a FIFO named as its vector file, it ends the same way.
set -u
zorvane=$1 examples=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ "${4:-}" != --inside ]; then
  rm -rf "$work"
  mkdir -p "$work"
  exec timeout 240 xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$zorvane" "$examples" "$work" --inside
fi

cd "$work" || exit 1
cp "$examples"/ppnet.ned .
grep -v '^sim-time-limit' "$examples"/ppnet.ini >long.ini
status=0
pid=

fail() {
  echo "FAILED: $*"
  status=1
}

source "$here/interrupted.sh"

said() { grep -qxF "$1" "$2"; }

for signals in INT TERM HUP "TERM TERM" "INT TERM" "HUP TERM"; do
  read -r sig second <<<"$signals"
  name=${signals// /-}
  expected=$((128 + $(kill -l "$sig")))
  rm -f zorvane.vec zorvane.sca
  ZORVANE_STARTUP_COMMANDS=$here/scripts/interrupt.tcl "$zorvane" -f long.ini -u Ridud >run-$name.log 2>run-$name.err &
  pid=$!
  if ! wait_for 120 vec_big; then
    fail "no vector records from the express run ($name)"
    tail -n 20 run-$name.log
    ended_within 0
    continue
  fi
  kill -"$sig" "$pid"
  [ -z "$second" ] || signal_again "$pid" "$second"
  ended_within 60
  rc=$?
  [ $rc -eq "$expected" ] || fail "exit status $rc after $signals during a run, expected $expected"
  said "after the run: SIM_READY" run-$name.log || fail "the run did not stop as on a user's stop ($name)"
  said "after finish: SIM_READY" run-$name.log || fail "finish was called after $signals"
  said "End run of Zorvane" run-$name.log || fail "the program did not end by itself after $signals"
  [ ! -e zorvane.sca ] || [ -z "$(tail -c 1 zorvane.sca)" ] || fail "zorvane.sca ends in the middle of a line ($name)"
  cat run-$name.err
  check_interrupted "$sig" run-$name.err
  tail -n 3 run-$name.log
done

# The vector file a FIFO that nobody reads: the run waits at the first record for a reader, and
# the signal ends the wait and the run as it ends any run.
mkfifo nobody.vec
printf '[General]\noutput-vector-file = nobody.vec\ninclude long.ini\n' >fifo.ini
waiting_at_fifo() { grep -qxE 'wait_for_partner|hrtimer_nanosleep' "/proc/$pid/wchan" 2>/dev/null; }
for sig in INT TERM HUP; do
  expected=$((128 + $(kill -l "$sig")))
  ZORVANE_STARTUP_COMMANDS=$here/scripts/interrupt.tcl "$zorvane" -f fifo.ini -u Ridud >fifo-$sig.log 2>fifo-$sig.err &
  pid=$!
  wait_for 60 said running fifo-$sig.log || fail "the GUI did not start (FIFO, SIG$sig)"
  # where the kernel does not say what the process waits for, a few seconds are taken as enough
  wait_for 3 waiting_at_fifo
  kill -"$sig" "$pid"
  ended_within 30
  rc=$?
  [ $rc -eq "$expected" ] || fail "exit status $rc after SIG$sig at a FIFO nobody reads, expected $expected"
  said "after the run: SIM_READY" fifo-$sig.log || fail "the run did not stop as on a user's stop (FIFO, SIG$sig)"
  cat fifo-$sig.err
  check_stopped_line "$sig" fifo-$sig.err
  [ -p nobody.vec ] || fail "the FIFO is gone (SIG$sig)"
done

# Dialogs of every kind open, each inside the one before: on the signal each gets its cautious
# answer, innermost first, and a dialog opened afterwards answers at once. Tk's dialogs that wait
# on the same variable (its message box and tk_dialog) do not work inside each other: they are in
# different chains. Each chain: the signal, then the dialogs with their answers.
chains=(
  INT "tk_messageBox -type yesno -title Tk -message Proceed?" no "messagebox Ours Continue? question yesnocancel" cancel
  "inputbox Input Value: ::value" 0 ridud::dlg::rununtil "" "tk_getOpenFile -title Open" ""
  "tk_chooseColor -title Colour" "" "bgerror {failed in the background}" ""
  --
  TERM "tk_dialog .choice Choice Which? {} 0 First Second" -1 "tk_chooseDirectory -title Folder" ""
  ridud::dlg::options "" "messagebox Ours Retry? error retrycancel" cancel
  --
)
i=0
while [ $i -lt ${#chains[@]} ]; do
  sig=${chains[i]}
  dialogs=() answers=()
  i=$((i + 1))
  while [ "${chains[i]}" != -- ]; do
    dialogs+=("${chains[i]}")
    answers+=("answer of ${chains[i]%% *}: ${chains[i + 1]}")
    i=$((i + 2))
  done
  i=$((i + 1))
  expected=$((128 + $(kill -l "$sig")))
  log=dialogs-$sig
  ZRX_DIALOGS=$(printf '{%s} ' "${dialogs[@]}") ZORVANE_STARTUP_COMMANDS=$here/scripts/interruptdialogs.tcl \
    "$zorvane" -f long.ini -u Ridud >$log.log 2>$log.err &
  pid=$!
  if wait_for 60 said "all open" $log.log; then
    kill -"$sig" "$pid"
    ended_within 20
    rc=$?
    [ $rc -eq "$expected" ] || fail "exit status $rc after SIG$sig with dialogs open, expected $expected"
    for line in "${answers[@]}" "later: no"; do
      said "$line" $log.log || fail "no line \"$line\" after SIG$sig with dialogs open"
    done
    [ ! -s $log.err ] || fail "standard error is not empty after SIG$sig with dialogs open"
  else
    fail "the dialogs did not open (SIG$sig)"
    ended_within 0
  fi
  cat $log.log $log.err
done

ZORVANE_STARTUP_COMMANDS=$here/scripts/idle.tcl "$zorvane" -f long.ini -u Ridud >idle.log 2>&1 &
pid=$!
if wait_for 60 said idle idle.log; then
  sleep 0.5
  kill -TERM "$pid"
  ended_within 10
  rc=$?
  [ $rc -eq 143 ] || fail "exit status $rc after SIGTERM while idle, expected 143"
  tail -n 2 idle.log
else
  fail "the GUI did not start"
  cat idle.log
  ended_within 0
fi
exit $status
