#!/usr/bin/env bash
# runinterrupt.sh <source tree> <build folder> <work dir>
# SIGINT and SIGTERM reaching scripts/run.sh (on the given build) without a display in the middle
# of a long run: sent to its process group as a terminal's Ctrl-C is, to run.sh alone as kill or a
# service manager send it, by timeout, a hangup (passed on as SIGTERM), a double Ctrl-C (two
# signals 0.3 s apart) and a service manager's control-group kill (SIGTERM to run.sh and zorvane
# in one command, and to its virtual X server as well). zorvane stops the run and says where in one line on standard error, naming the
# first signal it got, its vector file holds whole lines only, it ends by itself (signals within a
# second of each other are one request), the virtual X server lives until zorvane has ended (no X
# error) and is gone afterwards with every file it used, and run.sh ends with zorvane's status,
# 128 + the signal's number. A second Ctrl-C more than a second after the first, while an event
# takes its time, ends zorvane at once, and run.sh with 130 as well.
set -u
root=$1 build=$2 work=$3
rm -rf "$work"
source "$root/tests/gui/interrupted.sh"
# The test finds the X server's display number in run.sh's temporary files.
use_run_sh "$build" "$work"

# send_signals <how> <pid of zorvane> <pid of the X server> <signal or pause in seconds>...
send_signals() {
  local how=$1 zpid=$2 xpid=$3 signal
  shift 3
  for signal; do
    case $signal:$how in
      [0-9]*) sleep "$signal" ;;
      *:cgroup) kill -s "$signal" "$pid" "$zpid" ;;
      *:cgroupx) kill -s "$signal" "$pid" "$zpid" "$xpid" ;;
      *) signal_run "$how" "$signal" ;;
    esac
  done
}
cp "$root/tests/gui/models/mynet.ned" .
# Far longer than the test waits.
sed -e 's/^sim-time-limit = .*/sim-time-limit = 1000000000s/' "$root/tests/gui/models/my.ini" >long.ini

# Each case: how the signals are sent (see signal_run; cgroup: to run.sh and zorvane in one
# command, cgroupx: to the X server too), the signals with the pauses between them.
for case in "group INT" "group TERM" "alone TERM" "alone INT" "timeout TERM" "alone HUP" "group INT 0.3 INT" \
  "cgroup TERM" "cgroupx TERM"; do
  read -r how signals <<<"$case"
  name=$how-${signals// /-}
  # What zorvane is told: run.sh passes a hangup on as SIGTERM.
  sig=${signals%% *}
  [ "$sig" != HUP ] || sig=TERM
  echo "--- $signals ($how)"
  expected=$((128 + $(kill -l "$sig")))
  rm -f zorvane.vec
  start_detached "$how" out-$name.log err-$name.log env -u DISPLAY "$root/scripts/run.sh" -f long.ini
  if ! wait_for 120 vec_big; then
    fail "the run did not get going ($name)"
    ended_within 0
    echo "exit status $?"
    cat out-$name.log err-$name.log
    continue
  fi
  # The X server that run.sh started, its display and the socket it listens on. Other X servers
  # come and go on the machine: one may take the display once it is free, and its socket the
  # same inode; the inode's change time tells them apart.
  xvfb=$(pgrep -f -- "-auth $TMPDIR/")
  display=$(cat "$TMPDIR"/*/display 2>/dev/null)
  socket=/tmp/.X11-unix/X$display
  inode=$(stat -c '%i %z' "$socket" 2>/dev/null)
  zorvane=$(pgrep -P "$pid" -x zorvane)
  send_signals "$how" "$zorvane" "$xvfb" $signals
  ended_within 60
  rc=$?
  echo "exit status $rc"
  cat out-$name.log
  echo "standard error:"
  cat err-$name.log

  [ $rc -ne 255 ] || fail "run.sh still ran a minute after $signals ($how)"
  [ "$rc" -eq "$expected" ] || fail "exit status $rc after $signals ($how), expected $expected"
  check_interrupted "$sig" err-$name.log
  # Without its X server zorvane cannot go on to its usual end, but ends as the signal asked.
  if [ "$how" != cgroupx ]; then
    grep -qxF "End run of Zorvane" out-$name.log || fail "zorvane did not end by itself after $signals ($how)"
    grep -qxF "  $work/model/zorvane.vec" out-$name.log || fail "the vector file is not listed after $signals ($how)"
  fi
  grep -qiE 'X connection|XIO|fatal IO error|X protocol error|X server' out-$name.log err-$name.log &&
    fail "an X server error after $signals ($how)"

  # The X server is gone, with its socket (another server may have taken the display since), and
  # nothing of run.sh is left.
  [ -n "$xvfb" ] && [ -n "$display" ] && [ -n "$inode" ] || fail "no X server of run.sh found while it ran ($name)"
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then
    fail "the X server (process $xvfb) still runs after $signals ($how)"
    kill -TERM "$xvfb"
  fi
  [ -z "$inode" ] || [ "$(stat -c '%i %z' "$socket" 2>/dev/null)" != "$inode" ] ||
    fail "the socket of display :$display is left ($name)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") ($name)"
  rm -rf "${TMPDIR:?}"/*
done

# A network whose one event takes a minute (a module of the environment's tests): the first Ctrl-C
# waits for the event to end, a second one 1.5 s later ends zorvane by the signal at once. bash
# reports that as 128 + the signal's number too: run.sh ends with 130 as after a stop.
echo "--- INT 1.5 INT (group), during an event"
cat >stallnet.ned <<'EOF'
simple Stall
endsimple

module StallNet
    submodules:
        stall: Stall;
endmodule

network stallnet : StallNet
endnetwork
EOF
printf '[General]\npreload-ned-files = stallnet.ned\nnetwork = stallnet\n' >stall.ini
start_detached group out-stall.log err-stall.log env -u DISPLAY "$root/scripts/run.sh" -f stall.ini \
  -l "$build/tests/environment/libzrx_testmodules"
zorvane=''
# The event is under way once zorvane sleeps in it.
stalling() {
  zorvane=$(pgrep -P "$pid" -x zorvane) && [ "$(cat "/proc/$zorvane/wchan" 2>/dev/null)" = hrtimer_nanosleep ]
}
if wait_for 120 stalling; then
  signal_run group INT
  sleep 1.5
  kill -0 "$zorvane" 2>/dev/null || fail "zorvane ended during the event after the first SIGINT"
  signal_run group INT
  ended_within 10
  rc=$?
else
  fail "the event did not get going"
  ended_within 0
  rc=$?
fi
echo "exit status $rc"
cat out-stall.log
echo "standard error:"
cat err-stall.log
[ $rc -eq 130 ] || fail "exit status $rc after a second SIGINT 1.5 s after the first, expected 130"
grep -qxF "End run of Zorvane" out-stall.log && fail "zorvane ended by itself after a second SIGINT 1.5 s after the first"
[ ! -s err-stall.log ] || fail "standard error is not empty after zorvane ended by the signal"
[ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") (stall)"
exit $status
