# Snapshots as a user makes them (rungui.sh --wm --fsize, run 1 of dispstrtext.ini): on a
# laptop-sized screen under a window manager, on a model that the spring embedder lays out, with
# a module inspector and a gate inspector dragged over the main window. File > Create Snapshot...
# and the tool bar button, in every state a user reaches (set up, stopped in the middle of an
# animated run, finished at the time limit, after a run ended in an error; while the run goes on
# they are disabled), ask for the label over the inspectors and add one whole snapshot with that
# label to the file. The program runs
# under a file-size limit: once the snapshot file has reached it, the snapshot asked for says in a
# box over the inspectors that it could not be written, and the file ends with the last whole
# snapshot; a new set-up starts a new file. Screenshots of the whole screen, each taken while a
# dialog waits, go to the artefacts.
set here [file dirname [info script]]
# The program's own message box opens for the snapshot that fails; the others (how a run ended)
# are answered at once and recorded, as in every GUI test.
rename messagebox ridud_messagebox
source [file join $here guitest.tcl]
source [file join $here wmtest.tcl]
set ::shotprefix snapshotwm
source [file join $here overmain.tcl]
proc messagebox {title text icon type} {
    lappend ::messages $text
    if {[string match "Could not create the snapshot*" $text]} {
        return [ridud_messagebox $title $text $icon $type]
    }
    return [expr {$type eq "yesno" ? "yes" : "ok"}]
}

# Types the label into the dialog and presses OK.
proc give_label {label w} {
    $w.f.entry delete 0 end
    $w.f.entry insert 0 $label
    [button_labelled $w OK] invoke
}

proc sna {} {
    return [zrx_getfilename snapshot]
}
proc snasize {} {
    return [expr {[file exists [sna]] ? [file size [sna]] : 0}]
}
proc tail_of {from} {
    set f [open [sna] rb]
    seek $f $from
    set text [read $f]
    close $f
    return $text
}

# A snapshot asked for with the control ("menu" or "toolbar") in the state the program is in: the
# file gains one whole snapshot with the label, and the main window says where it went.
proc snapshot_by {how what} {
    set before [snasize]
    set label "$what by the $how"
    answer "Create Snapshot" $what [list give_label $label]
    if {$how eq "menu"} {
        menu_invoke file "Create Snapshot..."
    } else {
        .toolbar.snapshot invoke
    }
    check "$what: the dialog showed" 1 $::answered($what)
    set added [tail_of $before]
    check_true "$what: one snapshot added" {[regexp -all {\|\|\s+SNAPSHOT\s+\|\|} $added] == 1}
    check_true "$what: with its label" {[string first "| Label:        `$label'\n" $added] >= 0}
    check_true "$what: whole" {[string range $added end-1 end] eq "\n\n"}
    check_true "$what: said" {[string first "Snapshot written to [sna]" [maintext]] >= 0}
}

# Mid-run the controls are disabled: the run is stopped first.
proc midrun {} {
    check "mid-run: running" SIM_RUNNING [state]
    set before [snasize]
    check "mid-run: the tool bar button disabled" 1 [.toolbar.snapshot instate disabled]
    check "mid-run: the menu entry disabled" disabled \
        [.menubar.file entrycget [.menubar.file index "Create Snapshot..."] -state]
    .toolbar.snapshot invoke
    menu_invoke file "Create Snapshot..."
    check "mid-run: nothing asked or written" [list {} $before] [list [grab current .] [snasize]]
    screenshot midrun
    zrx_stopsimulation
}

run_tests {
    check_setting
    inspectors_over_main

    check "set up" SIM_NEW [state]
    snapshot_by menu setup

    after 1500 midrun
    zrx_run normal 0 100000
    check "stopped mid-run" SIM_READY [state]
    snapshot_by toolbar stopped

    zrx_run express
    check "finished at the time limit" SIM_FINISHCALLED [state]
    snapshot_by menu finished

    # Run 2 ends in the ticker's error; its set-up starts a new snapshot file.
    zrx_newrun 2
    ridud::mw::open_network
    settle
    inspectors_over_main
    check "the new run's file is new" 0 [snasize]
    zrx_run express
    check "ended in the error" SIM_ERROR [state]
    snapshot_by toolbar error

    # Snapshots until the file-size limit: the one that did not fit is taken away again.
    set whole [snasize]
    set made 0
    while {$made < 1000 && ![catch {zrx_createsnapshot filling} err]} {
        set whole [snasize]
        incr made
    }
    check "filled up to the limit" "Could not write snapshot" $err
    check "the file ends with the last whole snapshot" $whole [snasize]
    # The next one asked for says so in a box over the inspectors; nothing more goes into the file.
    set ::messages {}
    answer "Create Snapshot" full [list apply {{w} {
        answer Error fullbox [list apply {{w} {[button_labelled $w OK] invoke}}]
        give_label "when full" $w
    }}]
    menu_invoke file "Create Snapshot..."
    check "full: the dialog showed" 1 $::answered(full)
    check "full: the box showed" 1 $::answered(fullbox)
    check "full: what the box said" {{Could not create the snapshot: Could not write snapshot}} $::messages
    check "full: the file as it was" $whole [snasize]

    # Set up anew, as Rebuild Network does: a new file, written again.
    ridud::act::rebuild
    settle
    inspectors_over_main
    check "set up again" SIM_NEW [state]
    check "the rebuilt run's file is new" 0 [snasize]
    snapshot_by menu setupagain
}
