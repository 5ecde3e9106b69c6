#!/usr/bin/env bash
# runfailures.sh <source tree> <build folder> <work dir>
# scripts/run.sh (on the given build) on a model of one's own whose set-up fails or whose run ends
# in an error, without a display and with one (a virtual X server here, and start-up commands in
# place of the person at it): the exit status is not 0, the reason is printed once and no heading
# stands without lines under it. A time in the ini file that does not parse, the GUI's own times
# among them, is named with its file, line, key and value. A folder in place of the vector file is
# refused before the run and kept. A run that writes no result file says so. The virtual X server
# that run.sh starts is gone when it ends, with every file it used.
set -u
root=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/tmp"
status=0
fail() { echo "FAILED: $*"; status=1; }
export ZRX_RUN_BUILD=$build
# run.sh keeps its temporary files here, so that what it leaves behind shows.
export TMPDIR=$work/tmp

# The model of one's own that the cases change.
ned=$(<"$root/tests/gui/models/mynet.ned")
ini=$(<"$root/tests/gui/models/my.ini")
units='(a time is a number of seconds or a sum such as 1h 30m 10.5s, with the units d, h, m, s, ms, us and ns).'

# model <name> <sed script for the ini file> [sed script for the NED file]: a folder with the
# model, changed by the scripts.
model() {
  mkdir -p "$work/$1"
  sed -e "$2" <<<"$ini" >"$work/$1/my.ini"
  sed -e "${3:-}" <<<"$ned" >"$work/$1/mynet.ned"
}

# check_run <name> <expected status: 0 or "fail"> <output>: the status, headings, X server and
# temporary files after a run.
check_run() {
  local name=$1 expected=$2 rc=$3 out=$4
  if [ "$expected" = fail ]; then
    [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "$name: exit status $rc, expected a failure"
  else
    [ "$rc" -eq "$expected" ] || fail "$name: exit status $rc, expected $expected"
  fi
  # A heading is followed by the indented lines it announces.
  awk '/^(Result files|Files written by the run in .*):$/ { heading = $0; next }
    heading != "" && !/^  / { print "empty heading: " heading; bad = 1 } { heading = "" }
    END { if (heading != "") print "empty heading: " heading; exit bad }' <<<"$out" || fail "$name: an empty heading"
  if pgrep -f -- "$TMPDIR" >/dev/null; then
    fail "$name: a process of run.sh still runs"
    pgrep -af -- "$TMPDIR"
  fi
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$name: run.sh left $(ls -A "$TMPDIR")"
}

# once <name> <text> <output>: the text is on exactly one line.
once() {
  local n
  n=$(grep -cF -- "$2" <<<"$3")
  [ "$n" -eq 1 ] || fail "$1: \"$2\" printed $n times, expected once"
}

# Without a display. Each case: a folder name, what it shows, sed scripts for the ini file and for
# the NED file, the reason as printed, and the name of an empty folder made in the model's folder
# first, which must still be there afterwards ('' for none).
cases=(
  nonet "unknown network" 's/^network = mynet/network = nonet/' ''
  "Confirm: Network 'nonet' not found." ''
  unset "parameter without a value" '/msgLength/d' ''
  "mynet.source: Enter parameter \`mynet.source.msgLength': (no answer without a person at the display)" ''
  badvalue "value that does not parse" 's/msgLength = 1200/msgLength = 12x00/' ''
  "Confirm: Error in module (PPSource) mynet.source: Wrong value \`12x00' for parameter \`mynet.source.msgLength'." ''
  badgate "gate that does not exist" '' 's/sink\.in;/sink.nosuch;/'
  "Confirm: Error in module (MyNet) mynet: dynamic module builder: module (PPSink)mynet.sink has no gate \`nosuch'." ''
  timelimit "time limit that does not parse" 's/^sim-time-limit = 10s/sim-time-limit = 10x/' ''
  "Confirm: Error: Invalid time in \`$work/timelimit/my.ini' line 4: sim-time-limit=10x $units" ''
  runtimelimit "run's time limit that does not parse" '$a [Ridud]\ndefault-run = 1\n[Run 1]\ncpu-time-limit = 1 minute' ''
  "Confirm: Error: Invalid time in \`$work/runtimelimit/my.ini' line 15: cpu-time-limit=1 minute $units" ''
  stepdelay "GUI's step delay that does not parse" '$a [Ridud]\nslowexec-delay = 0.3x' ''
  "<!> Error: Invalid time in \`$work/stepdelay/my.ini' line 13: slowexec-delay=0.3x $units" ''
  calldelay "GUI's method call delay that does not parse" '$a [Ridud]\nmethodcalls-delay = 200 ms later' ''
  "<!> Error: Invalid time in \`$work/calldelay/my.ini' line 13: methodcalls-delay=200 ms later $units" ''
  runerror "run that ends in an error" 's/msgLength = 1200/msgLength = -1200/' ''
  "Confirm: Error in module (PPSource) mynet.source: (cMessage)frame-1: setLength(): negative length -1200." ''
  vecfolder "folder in place of the vector file" 's/^\[General\]/&\noutput-vector-file = results.vec/' ''
  "Confirm: Error: Cannot remove old output vector file \`$work/vecfolder/results.vec': is a folder." results.vec
)
for ((i = 0; i < ${#cases[@]}; i += 6)); do
  dir=${cases[i]} name=${cases[i + 1]} reason=${cases[i + 4]} folder=${cases[i + 5]}
  echo "--- without a display: $name"
  model "$dir" "${cases[i + 2]}" "${cases[i + 3]}"
  [ -z "$folder" ] || mkdir "$work/$dir/$folder"
  out=$(cd "$work/$dir" && timeout 120 env -u DISPLAY "$root/scripts/run.sh" -f my.ini 2>&1)
  rc=$?
  echo "$out"
  check_run "$name" fail "$rc" "$out"
  once "$name" "$reason" "$out"
  [ -z "$folder" ] || [ -d "$work/$dir/$folder" ] || fail "$name: the folder $folder is gone"
done

# No result file: a run too short for a frame to reach the sink.
echo "--- without a display: nothing written"
model short 's/^sim-time-limit = 10s/sim-time-limit = 10ms/'
out=$(cd "$work/short" && timeout 120 env -u DISPLAY "$root/scripts/run.sh" -f my.ini 2>&1)
rc=$?
echo "$out"
check_run "nothing written" 0 "$rc" "$out"
grep -qxF "No result file was written." <<<"$out" || fail "nothing written: no word that no result file was written"

# With a display: the start-up commands run what could be set up and close the window. The set-up
# happens before they run, so its questions must not wait for an answer either.
cat >"$work/close.tcl" <<'EOF'
set ridud::batch 1
if {[zrx_getsimulationstate] ni {SIM_NONET SIM_ERROR}} {
    zrx_run express
}
zrx_exitzorvane
EOF
# xvfb-run keeps its own files elsewhere.
mkdir -p "$work/xvfb-run"
with_display() {
  (cd "$work/$1" && ZORVANE_BATCH=1 ZORVANE_STARTUP_COMMANDS=$work/close.tcl TMPDIR=$work/xvfb-run timeout 120 \
    xvfb-run -a -s "-screen 0 1366x768x24" env TMPDIR="$TMPDIR" "$root/scripts/run.sh" -f my.ini 2>&1)
}
for dir in nonet runerror; do
  echo "--- with a display: $dir"
  out=$(with_display "$dir")
  rc=$?
  echo "$out"
  check_run "$dir, with a display" fail "$rc" "$out"
done
echo "--- with a display: nothing written"
out=$(with_display short)
rc=$?
echo "$out"
check_run "nothing written, with a display" 0 "$rc" "$out"
grep -qxF "No result file was written in $work/short." <<<"$out" ||
  fail "nothing written, with a display: no word that no result file was written"
exit $status
