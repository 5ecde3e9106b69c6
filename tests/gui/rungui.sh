#!/usr/bin/env bash
# rungui.sh [--wm] [--screen WxH] <zorvane> <examples dir> <work dir> <artefacts dir> <start-up commands>
#           [arguments...]
# Runs the GUI under a virtual X server in a fresh work folder holding the point-to-point example
# and the tests' ini and NED files, with the start-up commands file that drives and checks it.
# Passes when the program ends normally, reports no failed Tcl evaluation of its own, and the
# commands report no failed check.
# --wm runs a window manager on the virtual display (scripts/withwm.sh), as users have one;
# --screen sets the display's size (1366x768 unless given).
set -u
wm=() screen=1366x768
while [ $# -gt 0 ]; do
  case $1 in
    --wm) wm=("$(cd "$(dirname "$0")/../../scripts" && pwd)/withwm.sh"); shift ;;
    --screen) screen=$2; shift 2 ;;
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
timeout 240 xvfb-run -a -s "-screen 0 ${screen}x24" "${wm[@]}" "$zorvane" "$@" >output.log 2>&1
rc=$?
cat output.log
if [ $rc -ne 0 ]; then
  echo "FAILED: zorvane exited with status $rc"
  exit 1
fi
# A Tcl evaluation of the program that failed is reported as "<source>#<line>:<message>".
if grep -Eq '^[A-Za-z0-9_]+#[0-9]+:' output.log; then
  echo "FAILED: a Tcl evaluation of the program failed"
  exit 1
fi
if ! grep -Eq '^gui: [0-9]+ passed, 0 failed$' output.log; then
  echo "FAILED: the start-up commands did not report success"
  exit 1
fi
