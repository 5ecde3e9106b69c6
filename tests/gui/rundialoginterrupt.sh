#!/usr/bin/env bash
# rundialoginterrupt.sh <source tree> <build folder> <work dir>
# With a display, a signal reaching scripts/run.sh (on the given build) while zorvane waits in a
# dialog: sent to run.sh alone (kill, a service manager), by timeout, or to its process group as a
# terminal's Ctrl-C is. run.sh passes it on once, the dialog gets its cautious answer, and the
# program ends within seconds as it does on the signal otherwise: the run stops where it was, one
# line on standard error says where, the vector file holds whole lines, dialogs opened afterwards
# answer at once, zorvane ends by itself and run.sh with 128 + the signal's number. The dialogs:
# the program's own and Tk's, opened from an event handler during a run, the question the network
# window asks while a large network is set up, and a message box opened while the GUI is idle.
set -u
root=$1 build=$2 work=$3
if [ "${4:-}" != --inside ]; then
  rm -rf "$work"
  mkdir -p "$work"
  exec timeout 280 xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$root" "$build" "$work" --inside
fi
source "$root/tests/gui/interrupted.sh"
# The model's folder holds what the runs write, the logs are beside it.
log=$work
use_run_sh "$build" "$work"
cp "$root/tests/gui/models/mynet.ned" "$root/tests/gui/models/bignet.ned" .
# The own model without a time limit, and the large network to set up from the start-up commands.
sed -e 's/^sim-time-limit = .*/sim-time-limit = 1000000000s/' -e 's/^preload-ned-files = .*/& bignet.ned/' \
  "$root/tests/gui/models/my.ini" >long.ini
grep '^bignet\.' "$root/tests/gui/models/bignet.ini" >>long.ini

# Start-up commands shared by the cases: once a dialog shows, "dialog open: <title>" is printed;
# midrun opens a dialog once the run has recorded enough to be interrupted in the middle.
cat >common.tcl <<'EOF'
proc dialogs {w} {
    set found {}
    foreach c [winfo children $w] {
        if {[winfo toplevel $c] eq $c && [winfo ismapped $c] &&
            [winfo class $c] in {Dialog TkFDialog TkChooseDir TkColorDialog}} {
            lappend found $c
        }
        lappend found {*}[dialogs $c]
    }
    return $found
}
proc announce {} {
    set open [dialogs .]
    if {$open ne ""} {
        puts "dialog open: [wm title [lindex $open 0]]"
        flush stdout
        return
    }
    after 50 announce
}
proc midrun {script} {
    if {[catch {file size zorvane.vec} size] || $size < 20000} {
        after 50 [list midrun $script]
        return
    }
    uplevel #0 $script
}
after 50 announce
EOF

# Each case: a name, how the signal is sent, the signal, what opens the dialog and the line printed
# with its answer, whether the run recorded into the vector file before it stopped.
cases=(
  "tkbox alone TERM" 'midrun {puts "answer: [tk_messageBox -title Hold -message hold]"}; zrx_run express' "answer: ok" 1
  "question alone INT" 'midrun {puts "answer: [messagebox Warning {Go on?} question yesno]"}; zrx_run express' "answer: no" 1
  "input timeout TERM" 'midrun {puts "answer: [inputbox Input {A value:} ::value]"}; zrx_run express' "answer: 0" 1
  "file group INT" 'midrun {puts "answer: [tk_getOpenFile -title {Load NED File}]"}; zrx_run express' "answer: " 1
  "size timeout TERM" 'zrx_newnetwork bignet; ridud::mw::open_network
    puts "answer: [llength [.[zrx_object_systemmodule]-2.c find all]]"; zrx_run express' "answer: 0" 0
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  read -r name how sig <<<"${cases[i]}"
  opening=${cases[i + 1]} answer=${cases[i + 2]} recorded=${cases[i + 3]}
  echo "--- $name: SIG$sig ($how)"
  expected=$((128 + $(kill -l "$sig")))
  rm -f zorvane.vec
  { cat common.tcl; echo "$opening"; echo 'puts "later: [messagebox Later {Still there?} question yesno]"'; } >$name.tcl
  ZORVANE_STARTUP_COMMANDS=$PWD/$name.tcl start_detached "$how" "$log/out-$name.log" "$log/err-$name.log" \
    "$root/scripts/run.sh" -f long.ini
  if wait_for 120 grep -q '^dialog open: ' "$log/out-$name.log"; then
    signal_run "$how" "$sig"
    ended_within 30
    rc=$?
  else
    fail "no dialog opened ($name)"
    ended_within 0
    rc=$?
  fi
  echo "exit status $rc"
  cat "$log/out-$name.log"
  echo "standard error:"
  cat "$log/err-$name.log"

  [ $rc -ne 255 ] || fail "run.sh still ran half a minute after SIG$sig ($name)"
  [ "$rc" -eq "$expected" ] || fail "exit status $rc after SIG$sig ($name), expected $expected"
  grep -qxF -- "$answer" "$log/out-$name.log" || fail "no line \"$answer\": the dialog's cautious answer ($name)"
  grep -qxF "Later: Still there? (no)" "$log/out-$name.log" && grep -qxF "later: no" "$log/out-$name.log" ||
    fail "a dialog opened after the signal did not answer at once ($name)"
  grep -qxF "End run of Zorvane" "$log/out-$name.log" || fail "zorvane did not end by itself after SIG$sig ($name)"
  if [ "$recorded" = 1 ]; then
    check_interrupted "$sig" "$log/err-$name.log"
  else
    check_stopped_line "$sig" "$log/err-$name.log"
  fi
  [ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") ($name)"
  rm -rf "${TMPDIR:?}"/*
done

# The issue as users met it: a message box opened while the GUI waits, and timeout's signal.
echo "--- idle: SIGTERM (timeout)"
echo 'after 300 {tk_messageBox -message hold}' >idle.tcl
cat common.tcl >>idle.tcl
ZORVANE_STARTUP_COMMANDS=$PWD/idle.tcl start_detached timeout "$log/out-idle.log" "$log/err-idle.log" "$root/scripts/run.sh" -f long.ini
if wait_for 120 grep -q '^dialog open: ' "$log/out-idle.log"; then
  signal_run timeout TERM
  ended_within 30
  rc=$?
else
  fail "no dialog opened (idle)"
  ended_within 0
  rc=$?
fi
echo "exit status $rc"
cat "$log/out-idle.log"
echo "standard error:"
cat "$log/err-idle.log"
[ $rc -eq 143 ] || fail "exit status $rc after SIGTERM with a message box open while idle, expected 143"
grep -qxF "End run of Zorvane" "$log/out-idle.log" || fail "zorvane did not end by itself after SIGTERM (idle)"
[ ! -s "$log/err-idle.log" ] || fail "standard error is not empty (idle)"
[ -z "$(ls -A "$TMPDIR")" ] || fail "run.sh left $(ls -A "$TMPDIR") (idle)"
exit $status
