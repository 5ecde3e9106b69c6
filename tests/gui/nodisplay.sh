#!/usr/bin/env bash
# nodisplay.sh <zorvane> <examples dir> <work dir>
# Without a display the GUI reports why Tk could not start and the program fails; its help
# needs no display.
set -u
zorvane=$1 examples=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$examples"/ppnet.ned "$examples"/ppnet.ini "$work"/
cd "$work" || exit 1
status=0
out=$(env -u DISPLAY "$zorvane" -f ppnet.ini 2>&1)
rc=$?
echo "$out"
if [ $rc -ne 1 ]; then
  echo "FAILED: exit status $rc without a display, expected 1"
  status=1
fi
if ! grep -qxF 'Tk_Init failed: no display name and no $DISPLAY environment variable' <<<"$out"; then
  echo "FAILED: no Tk_Init failure text"
  status=1
fi
help=$(env -u DISPLAY "$zorvane" -f ppnet.ini -h 2>&1)
echo "$help"
expected=$'Ridud-specific options:\n  -r <run>      Set up the given run, specified in a [Run n] section of\n                the ini file.\n'
if [[ "$help" != *"Setting up Ridud..."* || "$help" != *"$expected"* ]]; then
  echo "FAILED: the help lacks the GUI's options"
  status=1
fi
exit $status
