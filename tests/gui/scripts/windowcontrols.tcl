# Every tool bar button of every kind of inspector window, pressed in every state of the
# simulation (set up, paused, in the middle of a normal run, finished). The test fails on a Tcl
# background error or an error out of the button; windows and dialogs that a button opens are
# closed again through their close request. The main window's own controls are gui.controls'.
source [file join [file dirname [info script]] guitest.tcl]

record_bgerrors

proc toplevels {} {
    set list {}
    foreach w [winfo children .] {
        if {[winfo toplevel $w] eq $w && [winfo class $w] ne "Menu" && [winfo ismapped $w]} {
            lappend list $w
        }
    }
    return $list
}

# The enabled buttons of a window's tool bar.
proc toolbuttons {w} {
    set list {}
    foreach b [winfo children $w.toolbar] {
        if {[winfo class $b] eq "TButton" && ![$b instate disabled]} {
            lappend list $b
        }
    }
    return $list
}

# Closes the windows that were not open before, as their close button would.
proc close_new {before} {
    foreach t [toplevels] {
        if {$t in $before || ![winfo exists $t]} {
            continue
        }
        close_window $t
        update
        check_true "$t closes through its close request" {![winfo exists $t] || ![winfo ismapped $t]}
    }
}

# One window of each kind, for the example's objects.
proc open_windows {} {
    set sys [zrx_object_systemmodule]
    set objs [zrx_getsubobjects [zrx_object_simulation] 10000]
    proc first {objs class} {
        foreach o $objs {
            if {[zrx_getobjectclassname $o] eq $class} {
                return $o
            }
        }
        return ""
    }
    set source [zrx_modulebypath ppnet.source]
    set sink [zrx_modulebypath ppnet.sink]
    set windows [list [zrx_inspect $sys 2] [zrx_inspect $sys 1] [zrx_inspect $source 1] [zrx_inspect $sink 3] \
                     [zrx_inspect [zrx_object_messagequeue] 1] [zrx_inspect [first $objs cQueue] 1] \
                     [zrx_inspect [first $objs cStdDev] 1] [zrx_inspect [first $objs cOutVector] 2] \
                     [zrx_inspect [first $objs cModulePar] 1]]
    foreach g [lsearch -all -inline -regexp [lmap o $objs {list $o [zrx_getobjectclassname $o]}] cGate] {
        set gate [lindex $g 0]
        if {[zrx_getobjectfullname $gate] eq "lineOut"} {
            lappend windows [zrx_inspect $gate 2] [zrx_inspect $gate 1]
        }
    }
    set msg [lindex [zrx_fesmsgs 1] 0]
    if {$msg ne ""} {
        lappend windows [zrx_inspect $msg 1]
    }
    return $windows
}

proc press_all {st} {
    foreach w [open_windows] {
        if {![winfo exists $w]} {
            continue
        }
        foreach b [toolbuttons $w] {
            if {![winfo exists $b]} {
                continue
            }
            set before [toplevels]
            set ::bgerrors {}
            set code [catch {$b invoke} err]
            update
            check "$st: [zrx_getobjectfullpath [lindex [split [string range $w 1 end] -] 0]] [winfo name $b]" \
                {0 {}} [list $code $::bgerrors]
            close_new $before
        }
    }
}

run_tests {
    zrx_setsimoption animation_speed 3
    press_all SIM_NEW
    check "set up" SIM_NEW [state]
    zrx_onestep
    zrx_onestep
    press_all SIM_READY
    # the buttons used while a run goes on, from inside the run loop
    set ::pressed 0
    after idle {press_all SIM_RUNNING; set ::pressed 1}
    zrx_run normal 0 [expr {[eventnum] + 4}]
    check "pressed during the run" 1 $::pressed
    zrx_run express
    check "finished" SIM_FINISHCALLED [state]
    press_all SIM_FINISHCALLED
}
