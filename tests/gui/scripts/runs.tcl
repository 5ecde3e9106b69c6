# The point-to-point example set up from its NED and ini files: stepped, run in each mode
# against each stop condition, stopped, switched to express mode, run to its end and finished.
source [file join [file dirname [info script]] guitest.tcl]

run_tests {
    check "state after start-up" SIM_NEW [state]
    check "network label" "Run #?: ppnet" [labeltext .statusbar.networklabel]
    check "window title" "Zorvane/Ridud - ppnet" [wm title .]
    check "next module" "Next: ppnet.source (id=2)" [labeltext .statusbar.nextlabel]
    check "event label" "Event #0" [labeltext .statusbar.eventlabel]
    shot ppnet-before.png

    zrx_onestep
    check "state after a step" SIM_READY [state]
    check "event after a step" 1 [eventnum]
    check_true "the step printed its banner" {[string first "** Event #0.  T=0" [maintext]] >= 0}

    zrx_setsimoption stepdelay 10ms
    check "step delay" "10 ms" [zrx_getsimoption stepdelay]

    foreach mode {slow normal fast express} {
        # Until an event number: exactly that many events.
        set n [eventnum]
        zrx_run $mode 0 [expr {$n + 4}]
        check "$mode until event" [expr {$n + 4}] [eventnum]
        check "$mode until event: state" SIM_READY [state]

        # Until a time: the same event count as stepping there, the event at the limit not executed.
        zrx_rebuild
        check "$mode: rebuilt" SIM_NEW [state]
        zrx_run $mode 2 0
        set ran [eventnum]
        check_true "$mode until time: next event at or after it" {[nexttime] >= 2}
        zrx_rebuild
        check "$mode until time: as many events as stepping" [step_until_time 2] $ran
    }

    # A stop request ends a normal run after the event during which it came.
    set n [eventnum]
    after idle zrx_stopsimulation
    zrx_run normal
    check "stopped after one event" [expr {$n + 1}] [eventnum]
    check "state after stop" SIM_READY [state]
    check "stop flag cleared" 0 [zrx_simulationisstopping]

    # A mode change during a run switches loops and keeps the limits.
    set n [eventnum]
    set express [regexp -all {running in Express mode} [maintext]]
    after idle {zrx_set_run_mode express}
    zrx_run normal 0 [expr {$n + 6}]
    check "switched run ends at its limit" [expr {$n + 6}] [eventnum]
    check "switched to the express loop" [expr {$express + 1}] [regexp -all {running in Express mode} [maintext]]

    # Commands that would delete or finish the network are refused during a run.
    after idle {
        set ::nested [catch {zrx_newnetwork ppnet} ::nestedmsg]
        set ::nestedfinish [catch zrx_finish_simulation]
    }
    zrx_run normal 0 [expr {[eventnum] + 2}]
    check "nested new network refused" 1 $::nested
    check "nested refusal text" "The simulation is busy: wait until the current event, run or dialog is over" $::nestedmsg
    check "nested finish refused" 1 $::nestedfinish
    check "network survived" ppnet [zrx_getnetworktype]

    # Express to the end: the time limit terminates the run and finish is called.
    set ::messages {}
    zrx_run express
    check "state at the end" SIM_FINISHCALLED [state]
    check "termination message" {{Simulation time limit reached -- simulation stopped.}} $::messages
    check_true "finish announced" {[string first "** Calling finish() methods of modules" [maintext]] >= 0}
    check "next module at the end" "Next: n/a" [labeltext .statusbar.nextlabel]
    check "result files" {zorvane.vec zorvane.sca} [list [zrx_getfilename outvector] [zrx_getfilename outscalar]]
    check_true "vectors written" {[file size zorvane.vec] > 0}
    shot ppnet-after.png
}
