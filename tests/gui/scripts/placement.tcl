# Where windows open under a window manager (run with rungui.sh --wm, on screens of several
# sizes): the network's window is on the screen and not hidden by the main window after start-up,
# New Network, New Run and Rebuild, beside the main window when the screen has room for it;
# inspector windows lie wholly on the screen, also when the caller asks for a place or a size
# the screen does not have. Screenshots of the whole screen go to the artefacts.
set here [file dirname [info script]]
source [file join $here guitest.tcl]

proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

set sw [winfo screenwidth .]
set sh [winfo screenheight .]
set screen ${sw}x$sh

# The choosers of New Network and New Run take the row whose first column is ::choice.
proc ridud::dlg::choose {title prompt columns rows {selected 0}} {
    return [lsearch -exact -index 0 $rows $::choice]
}

# The frame of a toplevel as the X server has it, decorations included: {x0 y0 x1 y1}.
proc framerect {w} {
    set out [exec xwininfo -id [wm frame $w]]
    regexp {Absolute upper-left X:\s+(-?\d+)} $out -> x
    regexp {Absolute upper-left Y:\s+(-?\d+)} $out -> y
    regexp {Width:\s+(\d+)} $out -> fw
    regexp {Height:\s+(\d+)} $out -> fh
    return [list $x $y [expr {$x + $fw}] [expr {$y + $fh}]]
}

proc overlap {a b} {
    lassign $a ax0 ay0 ax1 ay1
    lassign $b bx0 by0 bx1 by1
    return [expr {$ax0 < $bx1 && $bx0 < $ax1 && $ay0 < $by1 && $by0 < $ay1}]
}

# Lets the window manager map, place and stack what was opened.
proc settle {} {
    for {set i 0} {$i < 10} {incr i} {
        update
        after 50
    }
    update
}

proc netwin {} {
    return .[zrx_object_systemmodule]-2
}

proc check_onscreen {what w} {
    lassign [framerect $w] x0 y0 x1 y1
    check "$what: on the $::screen screen" 1 [expr {$x0 >= 0 && $y0 >= 0 && $x1 <= $::sw && $y1 <= $::sh}]
}

# The network's window is shown, wholly on the screen, and where it meets the main window it
# lies above it.
proc check_network {what} {
    settle
    set w [netwin]
    check "$what: network window open" 1 [expr {[winfo exists $w] && [winfo ismapped $w]}]
    if {![winfo exists $w]} {
        return
    }
    check_onscreen "$what: network window" $w
    set covered [overlap [framerect $w] [framerect .]]
    set order [wm stackorder .]
    set above [expr {[lsearch -exact $order $w] > [lsearch -exact $order .]}]
    check "$what: network window not under the main window" 1 [expr {!$covered || $above}]
    # a screen with room beside the main window has the network's window there
    lassign [framerect .] mx0 my0 mx1 my1
    lassign [framerect $w] nx0 ny0 nx1 ny1
    if {$mx1 + ($nx1 - $nx0) <= $::sw} {
        check "$what: network window beside the main window" 0 $covered
    }
}

proc screenshot {name} {
    settle
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) placement-$::screen-$name]
}

run_tests {
    # the checks mean something only with a window manager that frames and stacks the windows
    check "a window manager runs" 1 [regexp {window id} [exec xprop -root _NET_SUPPORTING_WM_CHECK]]
    settle
    lassign [framerect .] mx0 my0
    check "the main window is framed" 1 [expr {[winfo rooty .] > $my0}]
    check_onscreen "main window" .

    check_network "start-up"
    screenshot startup.png

    # Each time after the user was busy in the main window, which brought it to the front.
    set ::choice ppnet
    raise .
    ridud::act::newnetwork
    check_network "New Network"
    set ::choice "Run 1"
    raise .
    ridud::act::newrun
    check_network "New Run"
    check "New Run: run set up" "Run #1: ppnet" [label .statusbar.networklabel]
    raise .
    ridud::act::rebuild
    check_network "Rebuild"

    # A place and size that a start-up command gives a window as soon as it opened are kept,
    # also when the window would ask for more room there: the vector window narrower than it asks
    # for, at the screen's right edge.
    set sink [zrx_modulebypath ppnet.sink]
    foreach o [zrx_getsubobjects $sink 100] {
        if {[zrx_getobjectclassname $o] eq "cOutVector"} {
            set vw [zrx_inspect $o 2]
            set gx [expr {$sw - 630 - 20}]
            wm geometry $vw 630x360+$gx+100
            settle
            lassign [framerect $vw] x0 y0
            check "vector window given its place: where it was put" "$gx 100 630 360" \
                [list $x0 $y0 [winfo width $vw] [winfo height $vw]]
        }
    }

    # Inspector windows of each kind, opened where their kind opens them.
    set wins [list [zrx_inspect $sink 1] [zrx_inspect [zrx_modulebypath ppnet.source] 3]]
    foreach o [zrx_getsubobjects $sink 100] {
        switch -- [zrx_getobjectclassname $o] {
            cOutVector { lappend wins [zrx_inspect $o 2] }
            cStdDev { lappend wins [zrx_inspect $o 1] }
        }
    }
    check "inspectors opened" 4 [llength $wins]
    settle
    foreach w $wins {
        check_onscreen "inspector [wm title $w]" $w
    }
    # a place near the screen's far corner and a size larger than the screen
    zrx_inspectbyname ppnet.source PPSource 1 [format +%d+%d [expr {$sw - 60}] [expr {$sh - 40}]]
    zrx_inspectbyname ppnet.ppif PointToPointIF 1 [format %dx%d+10+10 [expr {$sw + 300}] [expr {$sh + 200}]]
    settle
    foreach {path type} {ppnet.source 1 ppnet.ppif 1} {
        set w .[zrx_modulebypath $path]-$type
        check "$path inspector open" 1 [winfo exists $w]
        if {[winfo exists $w]} {
            check_onscreen "$path inspector at the asked place" $w
        }
        lappend wins $w
    }
    screenshot inspectors.png

    # A dialog centred over a main window that the user moved to the screen's far corner.
    wm geometry . +[expr {$sw - 400}]+[expr {$sh - 150}]
    settle
    set ::dialogrect ""
    after 500 {
        set d [lindex [lsort [lsearch -all -inline [winfo children .] .ridud_dlg*]] end]
        set ::dialogrect [framerect $d]
        ridud::dlg::close $d cancel
    }
    set ::answer ""
    inputbox "Placement" "A dialog over the moved main window" ::answer
    lassign $::dialogrect x0 y0 x1 y1
    check "dialog: on the $::screen screen" 1 [expr {$::dialogrect ne "" && $x0 >= 0 && $y0 >= 0 && $x1 <= $sw && $y1 <= $sh}]
    wm geometry . +0+0
    settle

    # the example in the middle of a run, its windows as they opened
    foreach w $wins {
        catch {zrx_deleteinspector $w}
        catch {destroy $w}
    }
    zrx_run fast 1.2 0
    set ::captured 0
    after 600 {screenshot midrun.png; set ::captured 1}
    zrx_run normal 0 [expr {[eventnum] + 6}]
    if {!$::captured} {
        after cancel {screenshot midrun.png; set ::captured 1}
        screenshot midrun.png
    }
    check_network "after a run"
}
