#!/usr/bin/env bash
# sameresults.sh <zorvane> <headless ui library> <examples dir> <work dir>
# The GUI's headless run of the example (express to the end, finish, screenshot) writes the same
# result files as the headless user interface does for the same run.
set -u
zorvane=$1 headless=$2 examples=$3 work=$4
rm -rf "$work"
mkdir -p "$work/headless" "$work/gui"
status=0
(cd "$work/headless" && "$zorvane" -f "$examples/ppnet.ini" -l "$headless" -u Headless -r 1) >"$work/headless.log" 2>&1 ||
  { echo "FAILED: the headless run"; cat "$work/headless.log"; exit 1; }
(cd "$work/gui" && ZORVANE_STARTUP_COMMANDS="$examples/ppnet-gui-headless.tcl" \
  timeout 240 xvfb-run -a -s "-screen 0 1366x768x24" "$zorvane" -f "$examples/ppnet.ini" -u Ridud -r 1) \
  >"$work/gui.log" 2>&1 || { echo "FAILED: the GUI run"; cat "$work/gui.log"; exit 1; }
cat "$work/gui.log"
for f in zorvane.vec zorvane.sca; do
  if [ -e "$work/headless/$f" ] || [ -e "$work/gui/$f" ]; then
    if ! cmp "$work/headless/$f" "$work/gui/$f"; then
      echo "FAILED: $f differs"
      status=1
    fi
  fi
done
[ -s "$work/gui/zorvane.vec" ] || { echo "FAILED: no output vectors"; status=1; }
grep -qF "Screenshot of the main window: $work/gui/ppnet-gui.png" "$work/gui.log" || { echo "FAILED: no screenshot line"; status=1; }
[ -s "$work/gui/ppnet-gui.png" ] || { echo "FAILED: no screenshot"; status=1; }
grep -qF "Result files:" "$work/gui.log" || { echo "FAILED: no result file lines"; status=1; }
exit $status
