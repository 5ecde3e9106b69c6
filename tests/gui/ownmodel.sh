#!/usr/bin/env bash
# ownmodel.sh <source tree> <build folder> <work dir> <artefacts dir>
# Models of one's own as the README's "Your own model" section describes them: its two networks'
# NED and ini files, taken from the README as they stand there, in a folder outside the tree, run
# with the README's two scripts/run.sh commands (on the given build): without a display each runs
# to its time limit, writes its results and screenshots into that folder and says so; with one (a
# virtual X server here, and start-up commands standing in for the person who closes the window)
# it lists the files the run wrote, and the second network's submodules stand where its display
# strings place them. Without a value for a parameter the run without a display ends, naming it,
# with a failure status.
set -u
root=$1 build=$2 work=$3 artefacts=$4
rm -rf "$work"
mkdir -p "$work/mymodel" "$artefacts"
model=$work/mymodel
status=0
fail() { echo "FAILED: $*"; status=1; }

# The section's n-th block (the first unless given) of the given kind.
block() {
  awk -v kind="$1" -v n="${2:-1}" '/^## Your own model/ { on = 1; next } on && /^## / { exit }
    on && !inblock && $0 == "```" kind { inblock = 1; seen++; next }
    inblock && /^```/ { if (seen == n) exit; inblock = 0; next }
    inblock && seen == n { print }' "$root/README.md"
}
# Writes the n-th block of the kind into the model's folder under the name that its first line,
# a comment, gives it ("// mynet.ned: ..."); prints that name (nothing without one).
save() {
  local text name
  text=$(block "$1" "$2")
  name=$(sed -n '1s,^\(//\|#\) \([A-Za-z0-9_.-]*\.'"$1"'\):.*,\2,p' <<<"$text")
  [ -n "$name" ] || return
  printf '%s\n' "$text" >"$model/$name"
  echo "$name"
}
nedfiles=() inifiles=()
for n in 1 2; do
  nedfiles+=("$(save ned $n)")
  inifiles+=("$(save ini $n)")
done
[ "${nedfiles[*]} ${inifiles[*]}" = "mynet.ned lines.ned my.ini lines.ini" ] ||
  fail "the README's files are ${nedfiles[*]} ${inifiles[*]}"
# The README's command lines, with this tree in place of /path/to/zorvane.
command() { block sh | grep -e "$1" | sed -e 's/ *#.*//' -e "s|/path/to/zorvane|$root|"; }
gui=$(command '# the GUI')
nodisplay=$(command '# no display')
for f in mynet.ned my.ini lines.ned lines.ini; do [ -s "$model/$f" ] || fail "no $f in the README's section"; done
[ -n "$gui" ] && [ -n "$nodisplay" ] || fail "the README's section lacks its two commands"
grep -qF -- '-f my.ini' <<<"$gui $nodisplay" || fail "the commands do not name my.ini"
[ $status -eq 0 ] || exit 1
export ZRX_RUN_BUILD=$build

# run_nodisplay <ini file> <NED file> <network> <sink...>: the README's command without a display,
# with the ini file in place of my.ini; checks what it says and writes.
run_nodisplay() {
  local ini=$1 ned=$2 net=$3 cmd=${nodisplay//my.ini/$1} out rc
  shift 3
  echo "--- $cmd"
  rm -f "$model/zorvane.vec"
  out=$(cd "$model" && timeout 240 bash -c "$cmd" 2>&1)
  rc=$?
  echo "$out"
  [ $rc -eq 0 ] || fail "$ini: exit status $rc"
  for line in "Running $ini in $model: result files go there" "Loading NED file: $model/$ned" "Result files:" \
    "  $model/zorvane.vec" "Screenshot of the main window: $model/$net-gui.png"; do
    grep -qxF -- "$line" <<<"$out" || fail "$ini: no line \"$line\""
  done
  grep -qF 'Confirm: Simulation time limit reached -- simulation stopped.' <<<"$out" ||
    fail "$ini: the run did not reach its time limit"
  grep -qiE 'error|ppnet' <<<"$out" && fail "$ini: errors or the bundled example in the output"
  for sink in "$@"; do
    grep -qE "^vector [0-9]+  \"${sink//[/\\[}\"  \"queueing time vector\"  1\$" "$model/zorvane.vec" 2>/dev/null ||
      fail "$ini: no queueing times of $sink in zorvane.vec"
  done
  if [ -s "$model/$net-gui.png" ]; then cp "$model/$net-gui.png" "$artefacts/ownmodel-$net-nodisplay.png"; else fail "$ini: no screenshot"; fi
  # The main window is captured whole: no part that another window covered is left black.
  for shot in $net-gui.png $net-network.png; do
    black=$(convert "$model/$shot" -colorspace gray -threshold 0 -format '%[fx:round(100 * (1 - mean))]' info: 2>&1)
    [ "$black" = 0 ] || fail "$shot: ${black}% of it is black"
  done
}

# run_gui <ini file> <start-up commands>: the README's command with a display, with the ini file
# in place of my.ini; the start-up commands run the network and close the window.
run_gui() {
  local ini=$1 cmd=${gui//my.ini/$1} out rc
  echo "--- $cmd"
  rm -f "$model/zorvane.vec"
  out=$(cd "$model" && ZORVANE_STARTUP_COMMANDS=$2 timeout 240 xvfb-run -a -s "-screen 0 1366x768x24" \
    bash -c "$cmd" 2>&1)
  rc=$?
  echo "$out"
  [ $rc -eq 0 ] || fail "$ini: exit status $rc with a display"
  grep -qxF "Files written by the run in $model:" <<<"$out" || fail "$ini: no list of the files written"
  grep -qxF "  zorvane.vec" <<<"$out" || fail "$ini: zorvane.vec not listed"
  [ -s "$model/zorvane.vec" ] || fail "$ini: no zorvane.vec with a display"
}

run_nodisplay my.ini mynet.ned mynet mynet.sink

cat >"$work/close.tcl" <<'EOF'
set ridud::batch 1
zrx_run express
zrx_exitzorvane
EOF
run_gui my.ini "$work/close.tcl"

# The second network: vectors whose elements the display strings put in columns.
run_nodisplay lines.ini lines.ned lines 'lines.sink[0]' 'lines.sink[1]' 'lines.sink[2]'
# Where the network window draws each submodule's icon, before the run.
cat >"$work/positions.tcl" <<'EOF'
set ridud::batch 1
set c .[zrx_object_systemmodule]-2.c
set f [open $env(ZRX_POSITIONS) w]
foreach m [zrx_getchildobjects [zrx_object_systemmodule]] {
    if {[zrx_getobjectclassname $m] in {PPSource PointToPointIF PPSink}} {
        puts $f "[zrx_getobjectfullname $m] [lmap v [$c coords "mod&&$m"] {expr {round($v)}}]"
    }
}
close $f
zrx_run express
zrx_exitzorvane
EOF
export ZRX_POSITIONS=$work/positions.txt
run_gui lines.ini "$work/positions.tcl"
# The README's display strings, "p=x,y,col,dy" on each vector: element i at x, y + i * dy.
expected=$(awk '/^ *[a-z]+: [A-Za-z]+\[[0-9]+\];/ { name = $1; sub(":", "", name); size = $2; gsub(/.*\[|\].*/, "", size) }
  /display: "p=/ { split($0, a, /p=|[;"]/); split(a[3], p, ","); if (p[3] != "col") next
    for (i = 0; i < size; i++) print name "[" i "] " p[1] " " p[2] + i * p[4] }' "$model/lines.ned" | sort)
[ "$(wc -l <<<"$expected")" = 9 ] || fail "lines.ned: not three vectors of three placed in columns: $expected"
actual=$(sort "$ZRX_POSITIONS" 2>/dev/null)
[ "$actual" = "$expected" ] || fail "lines.ned: the icons are at
$actual
instead of
$expected"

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
