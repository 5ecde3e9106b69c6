#!/usr/bin/env bash
# rungui.sh [--wm] [--screen WxH] [--fsize BLOCKS] <zorvane> <examples dir> <work dir> <artefacts dir> <start-up commands>
#           [arguments...]
# Runs the GUI under a virtual X server in a fresh work folder holding the point-to-point example
# and the tests' ini and NED files, with the start-up commands file that drives and checks it.
# Passes when the program ends normally, reports no failed Tcl evaluation of its own, and the
# commands report no failed check. Prints the program's output; on failure also the X server's
# and the window manager's.
# --wm runs a window manager on the virtual display (scripts/withwm.sh), as users have one;
# --screen sets the display's size (1366x768 unless given); --fsize runs zorvane under a file-size
# limit (ulimit -f, 512-byte blocks), as a batch system may.
set -u
wm=() screen=1366x768 fsize=unlimited
while [ $# -gt 0 ]; do
  case $1 in
    --wm) wm=("$(cd "$(dirname "$0")/../../scripts" && pwd)/withwm.sh"); shift ;;
    --screen) screen=$2; shift 2 ;;
    --fsize) fsize=$2; shift 2 ;;
    *) break ;;
  esac
done
zorvane=$1 examples=$2 work=$3 artefacts=$4 startup=$5
shift 5
rm -rf "$work"
mkdir -p "$work" "$artefacts"
cp "$examples"/ppnet.ned "$examples"/ppnet.ini "$(dirname "$startup")"/*.ini "$(dirname "$startup")"/*.ned "$work"/
cd "$work" || exit 1
export ZORVANE_STARTUP_COMMANDS=$startup ZRX_ARTEFACTS=$artefacts
# The X server's and the window manager's own output are kept, and shown when the test fails.
export ZRX_WM_LOG=$work/wm.log

failed() {
  echo "FAILED: $*"
  for log in xvfb.log wm.log; do
    if [ -s "$log" ]; then
      echo "--- $log"
      cat "$log"
    fi
  done
  exit 1
}
# A virtual X server of our own, on a display that no other X server has (a lock file) or had
# (a socket left behind): two servers that take the same number in turn break each other, as one
# ending removes the socket the other one made. It says on a descriptor when it takes
# connections, and it is ended, and waited for, when this script ends, so that no server of ours
# is still going away when the next test starts. Its cookie is valid on whichever display.
xdir=$(mktemp -d)
xvfb=
stop_xvfb() {
  if [ -n "$xvfb" ]; then
    kill -TERM "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
  fi
}
trap 'stop_xvfb; rm -rf "$xdir"' EXIT
cookie=$(mcookie)
: >"$xdir/auth"
xauth -q -f "$xdir/auth" add :0 . "$cookie" 2>>xvfb.log
display=
n=99
for _ in $(seq 20); do
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
  done
  : >"$xdir/display"
  Xvfb ":$n" -displayfd 3 -auth "$xdir/auth" -nolisten tcp -screen 0 "${screen}x24" 3>"$xdir/display" \
    </dev/null >>xvfb.log 2>&1 &
  xvfb=$!
  for _ in $(seq 1200); do
    display=$(cat "$xdir/display")
    [ -z "$display" ] || break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -z "$display" ] || break
  # another server took the number meanwhile
  stop_xvfb
  n=$((n + 1))
done
if [ -z "$display" ]; then
  failed "the virtual X server did not start"
fi
xauth -q -f "$xdir/auth" add ":$display" . "$cookie" 2>>xvfb.log

(ulimit -f "$fsize" && DISPLAY=:$display XAUTHORITY=$xdir/auth exec timeout 240 "${wm[@]}" "$zorvane" "$@") \
  >output.log 2>&1
rc=$?
cat output.log
if [ $rc -eq 124 ]; then
  failed "zorvane did not end within 240 s"
elif [ $rc -gt 128 ]; then
  # what it printed may have been lost with it
  failed "zorvane was killed by SIG$(kill -l $((rc - 128)))"
elif [ $rc -ne 0 ]; then
  failed "zorvane exited with status $rc"
fi
# A Tcl evaluation of the program that failed is reported as "<source>#<line>:<message>".
if grep -Eq '^[A-Za-z0-9_]+#[0-9]+:' output.log; then
  failed "a Tcl evaluation of the program failed"
fi
if ! grep -Eq '^gui: [0-9]+ passed, 0 failed$' output.log; then
  failed "the start-up commands did not report success"
fi
