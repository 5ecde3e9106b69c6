#!/usr/bin/env bash
# Refreshes docs/ridud.png, the README's picture of the GUI: the bundled example in the middle of
# a run, with its network window and the sink's vector beside the main window, under a virtual
# X server with a window manager, as users have one. Installs and builds what is missing, like run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
scripts/build.sh release zorvane
work=$root/build/release/screenshot
rm -rf "$work"
mkdir -p "$work" "$root/docs"
cd "$work"
export ZORVANE_STARTUP_COMMANDS=$root/scripts/screenshot.tcl ZRX_SCREENSHOT=$root/docs/ridud.png
xvfb-run -a -s "-screen 0 1720x900x24" "$root/scripts/withwm.sh" "$root/build/release/zorvane" -u Ridud -f "$root/examples/ppnet.ini" \
  >"$work/output.log" 2>&1
echo "Wrote docs/ridud.png"
