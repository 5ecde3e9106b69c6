#!/usr/bin/env bash
# ownmodel.sh <source tree> <build folder> <work dir> <artefacts dir>
# A model of one's own as the README's "Your own model" section describes it: its NED and ini
# files, taken from the README, in a folder outside the tree, run with the README's two
# scripts/run.sh commands (on the given build): without a display it runs to its time limit,
# writes its results and a screenshot into that folder and says so; with one (a virtual X server
# here, and start-up commands standing in for the person who closes the window) it lists the files
# the run wrote. Without a value for a parameter the run without a display ends, naming it, with
# a failure status.
set -u
root=$1 build=$2 work=$3 artefacts=$4
rm -rf "$work"
mkdir -p "$work/mymodel" "$artefacts"
model=$work/mymodel
status=0
fail() { echo "FAILED: $*"; status=1; }

# The section's first block of the given kind.
block() {
  awk -v kind="$1" '/^## Your own model/ { on = 1; next } on && /^## / { exit }
    on && !inblock && $0 == "```" kind { inblock = 1; next }
    inblock && /^```/ { exit }
    inblock { print }' "$root/README.md"
}
block ned >"$model/mynet.ned"
block ini >"$model/my.ini"
# The README's command lines, with this tree in place of /path/to/zorvane.
command() { block sh | grep -e "$1" | sed -e 's/ *#.*//' -e "s|/path/to/zorvane|$root|"; }
gui=$(command '# the GUI')
nodisplay=$(command '# no display')
for f in mynet.ned my.ini; do [ -s "$model/$f" ] || fail "no $f in the README's section"; done
[ -n "$gui" ] && [ -n "$nodisplay" ] || fail "the README's section lacks its two commands"
[ $status -eq 0 ] || exit 1
export ZRX_RUN_BUILD=$build

echo "--- $nodisplay"
out=$(cd "$model" && timeout 240 bash -c "$nodisplay" 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "exit status $rc"
for line in "Running my.ini in $model: result files go there" "Loading NED file: $model/mynet.ned" \
  "Result files:" "  $model/zorvane.vec" "Screenshot of the main window: $model/mynet-gui.png"; do
  grep -qxF -- "$line" <<<"$out" || fail "no line \"$line\""
done
grep -qF 'Confirm: Simulation time limit reached -- simulation stopped.' <<<"$out" || fail "the run did not reach its time limit"
grep -qiE 'error|ppnet' <<<"$out" && fail "errors or the bundled example in the output"
grep -qF 'vector 0  "mynet.sink"  "queueing time vector"  1' "$model/zorvane.vec" 2>/dev/null ||
  fail "no queueing times of mynet.sink in zorvane.vec"
if [ -s "$model/mynet-gui.png" ]; then cp "$model/mynet-gui.png" "$artefacts/ownmodel-nodisplay.png"; else fail "no screenshot"; fi
# The main window is captured whole: no part that another window covered is left black.
for shot in mynet-gui.png mynet-network.png; do
  black=$(convert "$model/$shot" -colorspace gray -threshold 0 -format '%[fx:round(100 * (1 - mean))]' info: 2>&1)
  [ "$black" = 0 ] || fail "$shot: ${black}% of it is black"
done

# With a display: the start-up commands run the network and close the window.
echo "--- $gui"
rm -f "$model/zorvane.vec"
cat >"$work/close.tcl" <<'EOF'
set ridud::batch 1
zrx_run express
zrx_exitzorvane
EOF
out=$(cd "$model" && ZORVANE_STARTUP_COMMANDS=$work/close.tcl timeout 240 xvfb-run -a -s "-screen 0 1366x768x24" \
  bash -c "$gui" 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "exit status $rc with a display"
grep -qxF "Files written by the run in $model:" <<<"$out" || fail "no list of the files written"
grep -qxF "  zorvane.vec" <<<"$out" || fail "zorvane.vec not listed"
[ -s "$model/zorvane.vec" ] || fail "no zorvane.vec with a display"

# A parameter without a value: no question can be answered without a display.
echo "--- without a value for msgLength"
mkdir -p "$work/unset"
cp "$model/mynet.ned" "$work/unset/"
grep -v msgLength "$model/my.ini" >"$work/unset/my.ini"
out=$(cd "$work/unset" && timeout 120 bash -c "$nodisplay" 2>&1)
rc=$?
echo "$out"
[ $rc -ne 124 ] || fail "the run waited for an answer"
[ $rc -ne 0 ] || fail "exit status 0 without a value for msgLength"
grep -qF 'Enter parameter `mynet.source.msgLength'"'" <<<"$out" || fail "the parameter is not named"
grep -qxF "Nothing was run: the network could not be set up." <<<"$out" || fail "no word that nothing was run"
[ -e "$work/unset/zorvane.vec" ] && fail "a vector file without a run"
exit $status
