# Helpers for the tests on the model of dispstrtext.ned that the spring embedder lays out, run
# under a window manager with inspectors dragged over the main window (dispstrwm.tcl,
# snapshotwm.tcl). Sourced after guitest.tcl and wmtest.tcl; set ::shotprefix first.

# A background error is a failed check.
proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

# A PNG of the whole screen in the artefacts, named <prefix>-<name>.png.
proc screenshot {name} {
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) $::shotprefix-$name.png]
}

# What the test is meant to meet: a window manager, a laptop-sized screen, the laid-out model;
# then lets the window manager place what opened at the start.
proc check_setting {} {
    check "a window manager runs" 1 [regexp {window id} [exec xprop -root _NET_SUPPORTING_WM_CHECK]]
    check "the screen" 1366x768 "[winfo screenwidth .]x[winfo screenheight .]"
    check "the model laid out by the spring embedder" dispstrlaidout [zrx_getnetworktype]
    settle
}

# Opens the inspector of the ticker (::insp) and the gate inspector of the first source's output
# (::gate) and drags them over the main window.
proc inspectors_over_main {} {
    set net [zrx_getobjectfullname [zrx_object_systemmodule]]
    set ::insp [ridud::insp::open [zrx_modulebypath $net.uhr]]
    set ::gate [zrx_inspect [object_named [zrx_modulebypath $net.quelle\[0\]] c *.out] 1]
    settle
    wm geometry $::insp 460x300+40+360
    wm geometry $::gate 460x300+560+330
    raise $::insp
    raise $::gate
    settle
    check_true "the inspectors lie over the main window" \
        {[overlap [framerect $::insp] [framerect .]] && [overlap [framerect $::gate] [framerect .]]}
}

# Answers the next dialog titled so, once it waits for its answer: checks that it lies over the
# inspectors, takes a screenshot and runs the script with the dialog's toplevel appended. A dialog
# that does not come within half a minute is cancelled, and missed.
proc answer {title what script} {
    set ::answered($what) 0
    after 50 [list probe $title $what $script [expr {[clock milliseconds] + 30000}]]
}
proc probe {title what script deadline} {
    set g [grab current .]
    set w [expr {$g eq "" ? "" : [winfo toplevel $g]}]
    if {$w eq "" || ![winfo ismapped $w] || [wm title $w] ne $title} {
        if {[clock milliseconds] < $deadline} {
            after 50 [list probe $title $what $script $deadline]
        } elseif {[llength $ridud::dlg::waiting] > 0} {
            uplevel #0 [lindex $ridud::dlg::waiting end]
        }
        return
    }
    set ::answered($what) 1
    # an error in the checks still answers the dialog, so that the test goes on
    if {[catch {
        settle
        check_true "$what: the dialog over the inspectors" {[overlap [framerect $w] [framerect $::insp]]}
        screenshot $what
        uplevel #0 [linsert $script end $w]
    }]} {
        incr ::failed
        puts "ERROR while the dialog waited ($what): $::errorInfo"
        uplevel #0 [lindex $ridud::dlg::waiting end]
    }
}
