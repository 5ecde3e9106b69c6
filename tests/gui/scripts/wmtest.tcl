# Helpers for the GUI tests that run under a window manager (rungui.sh --wm): where the window
# manager put and stacked the program's windows, waiting for it to be done, and which window it
# made the active one. Sourced after guitest.tcl.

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

# Waits until the condition (evaluated in the caller) holds, handling events meanwhile; returns
# whether it held within the time given in milliseconds.
proc waitfor {cond {ms 30000}} {
    set end [expr {[clock milliseconds] + $ms}]
    while {![uplevel 1 [list expr $cond]]} {
        if {[clock milliseconds] > $end} {
            return 0
        }
        update
        after 20
    }
    update
    return 1
}

# Where the mapped toplevels are, in stacking order.
proc places {} {
    set places {}
    foreach w [wm stackorder .] {
        lappend places $w [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]
    }
    return $places
}

# Lets the window manager map, place and stack what was opened: waits until no window is on its
# way to its place and the windows have kept still for a while.
proc settle {} {
    waitfor {![ridud::place::pending]}
    set last [places]
    set still 0
    set end [expr {[clock milliseconds] + 30000}]
    while {$still < 4 && [clock milliseconds] < $end} {
        update
        after 50
        set now [places]
        if {$now eq $last} {
            incr still
        } else {
            set still 0
            set last $now
        }
    }
    update
}

proc netwin {} {
    return .[zrx_object_systemmodule]-2
}

# The window that the window manager manages for the toplevel $w: Tk's wrapper around it.
proc wrapper {w} {
    regexp {Parent window id: (0x[0-9a-f]+)} [exec xwininfo -tree -id [winfo id $w]] -> id
    return [format 0x%x $id]
}

# The window that the window manager made the active one.
proc activewindow {} {
    set id 0
    regexp {window id # (0x[0-9a-f]+)} [exec xprop -root _NET_ACTIVE_WINDOW] -> id
    return [format 0x%x $id]
}

# The screen position of the middle of a widget.
proc middle {w} {
    return [list [expr {[winfo rootx $w] + [winfo width $w] / 2}] [expr {[winfo rooty $w] + [winfo height $w] / 2}]]
}
