#!/usr/bin/env bash
# Installs what is missing, builds zorvane (release) and opens the GUI with the bundled example,
# the point-to-point network ppnet set up from examples/ppnet.ned and examples/ppnet.ini. Result
# files go to build/release/run. Further arguments go to zorvane (for example "-r 1").
# Without a display it runs the same under a virtual X server with start-up commands that run
# the example in express mode to its end, call finish, save a screenshot of the main window and
# print where the result files and the screenshot are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
scripts/build.sh release zorvane
mkdir -p build/release/run
cd build/release/run
args=(-f "$root/examples/ppnet.ini" -u Ridud "$@")
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/release/zorvane" "${args[@]}"
fi
export ZORVANE_STARTUP_COMMANDS="$root/examples/ppnet-gui-headless.tcl"
exec xvfb-run -a -s "-screen 0 1366x768x24" "$root/build/release/zorvane" "${args[@]}"
