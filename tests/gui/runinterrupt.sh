#!/usr/bin/env bash
# runinterrupt.sh <source tree> <build folder> <work dir>
# SIGINT and SIGTERM reaching scripts/run.sh (on the given build) without a display in the middle
# of a long run: sent to its process group as a terminal's Ctrl-C is, to run.sh alone as kill or a
# service manager send it, and by timeout. run.sh passes the signal on to zorvane once: zorvane
# stops the run and says where in one line on standard error, its vector file holds whole lines
# only, it ends normally (a second signal would have killed it), the virtual X server lives until
# zorvane has ended (no X error) and is gone afterwards with every file it used, and run.sh ends
# with zorvane's status, 128 + the signal's number.
set -u
root=$1 build=$2 work=$3
rm -rf "$work"
source "$root/tests/gui/interrupted.sh"
# The test finds the X server's display number in run.sh's temporary files.
use_run_sh "$build" "$work"
cp "$root/tests/gui/models/mynet.ned" .
# Far longer than the test waits.
sed -e 's/^sim-time-limit = .*/sim-time-limit = 1000000000s/' "$root/tests/gui/models/my.ini" >long.ini

for case in "group INT" "group TERM" "alone TERM" "alone INT" "timeout TERM"; do
  read -r how sig <<<"$case"
  name=$how-$sig
  echo "--- SIG$sig ($how)"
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
  signal_run "$how" "$sig"
  ended_within 60
  rc=$?
  echo "exit status $rc"
  cat out-$name.log
  echo "standard error:"
  cat err-$name.log

  [ $rc -ne 255 ] || fail "run.sh still ran a minute after SIG$sig ($how)"
  [ "$rc" -eq "$expected" ] || fail "exit status $rc after SIG$sig ($how), expected $expected"
  check_interrupted "$sig" err-$name.log
  grep -qxF "End run of Zorvane" out-$name.log || fail "zorvane did not end by itself after SIG$sig ($how)"
  grep -qxF "  $work/model/zorvane.vec" out-$name.log || fail "the vector file is not listed after SIG$sig ($how)"
  grep -qiE 'X connection|XIO|fatal IO error|X protocol error|X server' out-$name.log err-$name.log &&
    fail "an X server error after SIG$sig ($how)"

  # The X server is gone, with its socket (another server may have taken the display since), and
  # nothing of run.sh is left.
  [ -n "$xvfb" ] && [ -n "$display" ] && [ -n "$inode" ] || fail "no X server of run.sh found while it ran ($name)"
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then
    fail "the X server (process $xvfb) still runs after SIG$sig ($how)"
    kill -TERM "$xvfb"
  fi
  [ -z "$inode" ] || [ "$(stat -c '%i %z' "$socket" 2>/dev/null)" != "$inode" ] ||
    fail "the socket of display :$display is left ($name)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") ($name)"
  rm -rf "${TMPDIR:?}"/*
done
exit $status
