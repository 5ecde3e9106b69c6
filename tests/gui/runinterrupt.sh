#!/usr/bin/env bash
# runinterrupt.sh <source tree> <build folder> <work dir>
# Ctrl-C (SIGINT) and SIGTERM sent to the process group of scripts/run.sh (on the given build)
# without a display, as a terminal sends them, in the middle of a long run: zorvane stops the
# run and says where in one line on standard error, its vector file holds whole lines only, the
# virtual X server lives until zorvane has ended (no X error) and is gone afterwards with every
# file it used, and run.sh ends with zorvane's status, 128 + the signal's number.
set -u
root=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/model" "$work/tmp"
status=0
fail() { echo "FAILED: $*"; status=1; }
export ZRX_RUN_BUILD=$build
# run.sh keeps its temporary files here, where the test finds the X server's display number.
export TMPDIR=$work/tmp
cd "$work/model" || exit 1
cp "$root/tests/gui/models/mynet.ned" .
# Far longer than the test waits.
sed -e 's/^sim-time-limit = .*/sim-time-limit = 1000000s/' "$root/tests/gui/models/my.ini" >long.ini

source "$root/tests/gui/interrupted.sh"

for sig in INT TERM; do
  echo "--- SIG$sig"
  expected=$((128 + $(kill -l "$sig")))
  rm -f zorvane.vec
  # In a process group of its own, led by run.sh: setsid does not fork for a process that does
  # not lead its group, as a job started with & in a script does not.
  setsid env -u DISPLAY "$root/scripts/run.sh" -f long.ini >out-$sig.log 2>err-$sig.log &
  pid=$!
  if ! wait_for 120 vec_big; then
    fail "the run did not get going ($sig)"
    cat out-$sig.log err-$sig.log
    kill -KILL -- -"$pid" 2>/dev/null
    wait "$pid"
    continue
  fi
  # The X server that run.sh started, and its display.
  xvfb=$(pgrep -f -- "-auth $TMPDIR/")
  display=$(cat "$TMPDIR"/*/display 2>/dev/null)
  kill -"$sig" -- -"$pid"
  tries=1200
  while kill -0 "$pid" 2>/dev/null && [ $tries -gt 0 ]; do
    tries=$((tries - 1))
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "run.sh still runs a minute after SIG$sig"
    kill -KILL -- -"$pid"
  fi
  wait "$pid"
  rc=$?
  echo "exit status $rc"
  cat out-$sig.log
  echo "standard error:"
  cat err-$sig.log

  [ "$rc" -eq "$expected" ] || fail "exit status $rc after SIG$sig, expected $expected"
  check_interrupted "$sig" err-$sig.log
  grep -qxF "  $work/model/zorvane.vec" out-$sig.log || fail "the vector file is not listed after SIG$sig"
  grep -qiE 'X connection|XIO|fatal IO error|X protocol error|X server' out-$sig.log err-$sig.log &&
    fail "an X server error after SIG$sig"

  # The X server is gone, with its socket, and nothing of run.sh is left.
  [ -n "$xvfb" ] && [ -n "$display" ] || fail "no X server of run.sh found while it ran ($sig)"
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then
    fail "the X server (process $xvfb) still runs after SIG$sig"
    kill -TERM "$xvfb"
  fi
  [ -z "$display" ] || [ ! -e "/tmp/.X11-unix/X$display" ] || fail "the socket of display :$display is left ($sig)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") ($sig)"
done
exit $status
