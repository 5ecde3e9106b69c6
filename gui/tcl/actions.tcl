# What the menus, the toolbar and the keyboard shortcuts do.
#
# A run command while a run is in progress only changes the mode or the
# limits of that run: runs are never nested.

namespace eval ridud::act {
    # key -> list of widgets and menu entries to enable or disable
    variable controls
    variable lastState ""
    # the label last given to a snapshot
    variable label snapshot
}

proc ridud::act::state {} {
    if {[catch {zrx_getsimulationstate} st]} {
        return SIM_NONET
    }
    return $st
}

proc ridud::act::busy {} {
    return [expr {[state] in {SIM_RUNNING SIM_BUSY}}]
}

proc ridud::act::notice {text} {
    messagebox "Confirm" $text info ok
}

# Whether a step or run may start now; says why not.
proc ridud::act::canrun {} {
    switch -- [state] {
        SIM_NONET {
            notice "No network has been set up yet. Choose File|New Network or File|New Run."
            return 0
        }
        SIM_TERMINATED - SIM_FINISHCALLED {
            notice "The simulation has ended. Choose Simulate|Rebuild to run it again."
            return 0
        }
        SIM_ERROR {
            notice "The simulation stopped with an error. Choose Simulate|Rebuild to run it again."
            return 0
        }
        SIM_RUNNING - SIM_BUSY {
            return 0
        }
    }
    return 1
}

proc ridud::act::refuse_busy {} {
    if {[busy]} {
        notice "The simulation is running. Stop it first."
        return 1
    }
    return 0
}

proc ridud::act::after_command {} {
    ridud::ui::refresh
}

proc ridud::act::step {} {
    if {[busy] || ![canrun]} {
        return
    }
    zrx_onestep
    after_command
}

proc ridud::act::run {mode} {
    set ridud::mode $mode
    if {[busy]} {
        zrx_set_run_mode $mode
        ridud::ui::refresh
        return
    }
    if {![canrun]} {
        return
    }
    ridud::ui::refresh SIM_RUNNING
    zrx_run $mode
    after_command
}

proc ridud::act::rununtil {} {
    set answer [ridud::dlg::rununtil]
    if {$answer eq ""} {
        return
    }
    lassign $answer mode t n
    set ridud::mode $mode
    if {[busy]} {
        zrx_set_run_mode $mode
        zrx_set_run_until $t $n
        ridud::ui::refresh
        return
    }
    if {![canrun]} {
        return
    }
    ridud::ui::refresh SIM_RUNNING
    zrx_run $mode $t $n
    after_command
}

proc ridud::act::stop {} {
    if {[busy]} {
        zrx_stopsimulation
    }
}

proc ridud::act::finish {} {
    if {[refuse_busy]} {
        return
    }
    switch -- [state] {
        SIM_NONET {
            notice "No network has been set up yet."
            return
        }
        SIM_FINISHCALLED {
            notice "finish() has already been called for this run."
            return
        }
    }
    zrx_finish_simulation
    after_command
}

proc ridud::act::rebuild {} {
    if {[refuse_busy]} {
        return
    }
    zrx_rebuild
    after_command
}

proc ridud::act::newnetwork {} {
    if {[refuse_busy]} {
        return
    }
    set names {}
    foreach ref [zrx_getchildobjects [zrx_object_networks]] {
        lappend names [zrx_getobjectfullname $ref]
    }
    set names [lsort -dictionary -unique $names]
    if {[llength $names] == 0} {
        notice "No networks are loaded. Load a NED file first (File|Load NED File)."
        return
    }
    set current [lsearch -exact $names [zrx_getnetworktype]]
    set rows {}
    foreach n $names {
        lappend rows [list $n]
    }
    set i [ridud::dlg::choose "New Network" "Set up this network:" {Network} $rows \
               [expr {max($current, 0)}]]
    if {$i < 0} {
        return
    }
    zrx_newnetwork [lindex $names $i]
    ridud::mw::open_network
    after_command
}

proc ridud::act::newrun {} {
    if {[refuse_busy]} {
        return
    }
    set runs {}
    foreach section [zrx_getinisectionnames] {
        if {[regexp {^Run ([0-9]+)$} $section -> n]} {
            lappend runs [scan $n %d]
        }
    }
    set runs [lsort -integer -unique $runs]
    if {[llength $runs] == 0} {
        notice "The ini file has no \[Run n\] sections."
        return
    }
    set default [zrx_getinientryasstring General network]
    set rows {}
    foreach n $runs {
        set net [zrx_getinientryasstring "Run $n" network]
        if {$net eq ""} {
            set net $default
        }
        lappend rows [list "Run $n" $net [zrx_getinientryasstring "Run $n" description]]
    }
    set current [lsearch -exact $runs [zrx_getrunnumber]]
    set i [ridud::dlg::choose "New Run" "Set up this run of the ini file:" {Run Network Description} \
               $rows [expr {max($current, 0)}]]
    if {$i < 0} {
        return
    }
    zrx_newrun [lindex $runs $i]
    ridud::mw::open_network
    after_command
}

# A file the user picks to load, or "" when the program is busy or the user cancelled.
proc ridud::act::choosefile {title filetypes} {
    if {[refuse_busy]} {
        return ""
    }
    return [tk_getOpenFile -parent . -title $title -filetypes $filetypes]
}

proc ridud::act::loadned {} {
    set file [choosefile "Load NED File" {{{NED files} {.ned}} {{All files} *}}]
    if {$file eq ""} {
        return
    }
    set before [registered]
    # The program shows a failure in a message box and still succeeds: its text is heard here.
    variable heard {}
    trace add execution messagebox enter ridud::act::hear
    try {
        if {[catch {zrx_loadnedfile $file} err]} {
            lappend heard $err
        }
    } finally {
        trace remove execution messagebox enter ridud::act::hear
    }
    set added [added $before [registered]]
    if {[llength $heard] == 0} {
        report_loaded "NED file" $file $added
    } else {
        # Where the NED source has errors, the box names each place and problem on a line of its
        # own, after an empty line.
        set why {}
        set details {}
        foreach text $heard {
            set cut [string first \n\n $text]
            if {$cut >= 0} {
                lappend details {*}[split [string range $text [expr {$cut + 2}] end] \n]
                set text [string range $text 0 [expr {$cut - 1}]]
            }
            lappend why [regsub {^Error: } [string trimright $text .] ""]
        }
        set text "Could not load NED file `$file': [join $why {; }]."
        if {$added ne ""} {
            append text " Loaded before the error: $added."
        }
        report $text $details
    }
    after_command
}

# Records the text of a message box while a file is loaded.
proc ridud::act::hear {command op} {
    variable heard
    lappend heard [lindex $command 2]
}

proc ridud::act::loadlib {} {
    set file [choosefile "Load Library" {{{Shared libraries} {.so}} {{All files} *}}]
    if {$file eq ""} {
        return
    }
    # the program names the library without its suffix and adds ".so" itself
    if {[file extension $file] ne ".so"} {
        set why "only libraries whose name ends in .so can be loaded"
    } else {
        set before [registered]
        if {![catch {zrx_loadlib [file rootname $file]} why]} {
            report_loaded library $file [added $before [registered]]
            after_command
            return
        }
    }
    messagebox "Error" "Could not load the library: $why" error ok
    report "Could not load library `$file': $why."
}

# The names registered as networks, module types and channel types: a dict by kind.
proc ridud::act::registered {} {
    set names [dict create]
    foreach {kind list} [list networks [zrx_object_networks] "module types" [zrx_object_moduletypes] \
                             "channel types" [zrx_object_channeltypes]] {
        set refs [zrx_getchildobjects $list]
        dict set names $kind [lsort -unique [lmap ref $refs {zrx_getobjectfullname $ref}]]
    }
    return $names
}

# The names that a later reading of registered has and an earlier one has not, as text, e.g.
# "networks ring; module types Ring, Node"; empty when none.
proc ridud::act::added {before after} {
    set parts {}
    dict for {kind names} $after {
        set new [lmap name $names {
            if {$name in [dict get $before $kind]} {
                continue
            }
            set name
        }]
        if {[llength $new] > 0} {
            lappend parts "$kind [join $new {, }]"
        }
    }
    return [join $parts "; "]
}

# What loading a file added, as a line in the main window.
proc ridud::act::report_loaded {what file added} {
    report "Loaded $what `$file': [expr {$added eq "" ? "no new networks or types" : $added}]."
}

# A line of the GUI's own in the main window, and indented below it the lines that detail it.
proc ridud::act::report {text {details {}}} {
    .main.text insert end "** $text\n" event
    foreach line $details {
        .main.text insert end "   $line\n" event
    }
    .main.text see end
}

proc ridud::act::snapshot {} {
    if {[state] eq "SIM_NONET"} {
        notice "No network has been set up yet."
        return
    }
    variable label
    if {![inputbox "Create Snapshot" "Label of the snapshot:" ::ridud::act::label]} {
        return
    }
    if {[catch {zrx_createsnapshot $label} err]} {
        messagebox "Error" "Could not create the snapshot: $err" error ok
        return
    }
    set file [zrx_getfilename snapshot]
    if {$file ne ""} {
        report "Snapshot written to $file"
    }
}

proc ridud::act::exit {} {
    if {[busy]} {
        # the run loop ends first, then the event loop
        zrx_stopsimulation
    }
    zrx_exitzorvane
}

# The enabled state of the controls follows the simulation state.
namespace eval ridud::ui {
    # key -> list of {kind widget ?index?}
    variable controls
    variable last ""
}

proc ridud::ui::register {key kind w {index ""}} {
    variable controls
    lappend controls($key) [list $kind $w $index]
}

proc ridud::ui::enabled {st} {
    set idle {newnetwork newrun loadned loadlib findobj options about exit messagewindow}
    switch -- $st {
        SIM_NONET {
            return $idle
        }
        SIM_NEW - SIM_READY {
            return [concat $idle snapshot step run fast express slow until finish rebuild]
        }
        SIM_TERMINATED - SIM_ERROR {
            return [concat $idle snapshot finish rebuild]
        }
        SIM_FINISHCALLED {
            return [concat $idle snapshot rebuild]
        }
        default {
            # running: mode changes and stop only
            return {run fast express slow until stop findobj options about exit messagewindow}
        }
    }
}

proc ridud::ui::refresh {{st ""}} {
    variable controls
    variable last
    if {$st eq ""} {
        set st [ridud::act::state]
    }
    set key "$st $ridud::mode"
    if {$key eq $last} {
        return
    }
    set last $key
    set on [enabled $st]
    foreach k [array names controls] {
        set s [expr {$k in $on ? "normal" : "disabled"}]
        foreach c $controls($k) {
            lassign $c kind w index
            if {![winfo exists $w]} {
                continue
            }
            if {$kind eq "menu"} {
                $w entryconfigure $index -state $s
            } else {
                $w state [expr {$s eq "normal" ? "!disabled" : "disabled"}]
            }
        }
    }
    if {[winfo exists .toolbar.state]} {
        switch -- $st {
            SIM_NONET {set text "No network"; set style Idle}
            SIM_NEW {set text "Ready"; set style Ready}
            SIM_READY {set text "Paused"; set style Ready}
            SIM_RUNNING {set text "Running: $ridud::mode"; set style Running}
            SIM_BUSY {set text "Busy"; set style Running}
            SIM_TERMINATED {set text "Ended"; set style Ended}
            SIM_FINISHCALLED {set text "Finished"; set style Ended}
            SIM_ERROR {set text "Error"; set style Error}
            default {set text $st; set style Idle}
        }
        .toolbar.state configure -text $text -style State$style.TLabel
    }
}
