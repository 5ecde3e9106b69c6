# The timeline: the scheduled messages on a logarithmic axis of the time left
# until their arrival. Messages due now sit in a strip at the left end.

namespace eval ridud::timeline {
    variable c ""
    variable tips
    # drawing more than this many messages only hides the axis
    variable maxMessages 300
}

proc ridud::timeline::create {path} {
    variable c
    set c $path
    set lh [font metrics RidudSmallFont -linespace]
    canvas $c -height [expr {2 * $lh + [ridud::px 22]}] -background [ridud::color field] \
        -highlightthickness 0 -borderwidth 0
    bind $c <Configure> {redraw_timeline}
    $c bind msg <Enter> {ridud::timeline::hover %W}
    $c bind msg <Leave> {ridud::tip::hide}
    return $c
}

proc ridud::timeline::hover {c} {
    variable tips
    set id [$c find withtag current]
    if {$id ne "" && [info exists tips($id)]} {
        ridud::tip::show $c $tips($id)
    }
}

# Text of a power of ten of seconds after now, e.g. "+10ms"
proc ridud::timeline::label {e} {
    if {$e >= 3 || $e < -12} {
        return "+1e${e}s"
    }
    if {$e >= 0} {
        set u 0
    } else {
        set u [expr {(-$e + 2) / 3}]
    }
    set unit [lindex {s ms \u00b5s ns ps} $u]
    set digits [expr {$e + 3 * $u}]
    return "+1[string repeat 0 $digits]$unit"
}

proc redraw_timeline {} {
    variable ridud::timeline::c
    variable ridud::timeline::tips
    variable ridud::timeline::maxMessages
    if {$c eq "" || ![winfo exists $c]} {
        return
    }
    $c delete all
    array unset tips
    set width [winfo width $c]
    set height [winfo height $c]
    if {$width <= 1} {
        set width [winfo reqwidth $c]
        set height [winfo reqheight $c]
    }
    set lh [font metrics RidudSmallFont -linespace]
    set axisY [expr {$height - $lh - [ridud::px 8]}]
    set left [ridud::px 12]
    set right [expr {$width - [ridud::px 24]}]
    set nowWidth [ridud::px 34]
    set x0 [expr {$left + $nowWidth}]
    set axisColour [ridud::color muted]

    lassign [zrx_sortfesandgetrange] tmin tmax
    set msgs [zrx_fesmsgs $maxMessages]

    # decades shown: from the nearest future message to the last one
    if {$tmax <= 0} {
        set e0 -3
        set e1 1
    } else {
        if {$tmin <= 0} {
            set tmin $tmax
        }
        set e0 [expr {int(floor(log10($tmin)))}]
        # the last message stays clear of the arrow head
        set e1 [expr {int(floor(log10($tmax))) + 1}]
        if {$e1 <= $e0} {
            set e1 [expr {$e0 + 1}]
        }
        if {$e1 - $e0 < 3} {
            set e0 [expr {$e1 - 3}]
        }
        if {$e1 - $e0 > 12} {
            set e0 [expr {$e1 - 12}]
        }
    }
    set span [expr {double($right - $x0)}]

    # axis, the "now" strip and decade ticks
    $c create rectangle $left [ridud::px 4] $x0 $axisY -fill [ridud::color bg2] -outline ""
    $c create text [expr {($left + $x0) / 2}] [expr {$axisY + [ridud::px 3]}] -text "now" \
        -anchor n -font RidudSmallFont -fill $axisColour
    set nowRight [expr {($left + $x0) / 2 + [font measure RidudSmallFont now] / 2 + [ridud::px 10]}]
    $c create line $left $axisY $right $axisY -fill $axisColour -width [ridud::px 1]
    $c create line $right [expr {$axisY - [ridud::px 3]}] [expr {$right + [ridud::px 6]}] $axisY \
        $right [expr {$axisY + [ridud::px 3]}] -fill $axisColour
    for {set e $e0} {$e <= $e1} {incr e} {
        set x [expr {$x0 + ($e - $e0) / double($e1 - $e0) * $span}]
        $c create line $x [expr {$axisY - [ridud::px 4]}] $x [expr {$axisY + [ridud::px 3]}] \
            -fill $axisColour
        set text [ridud::timeline::label $e]
        # the first label must not run into "now"
        set tx [expr {max($x, $nowRight + [font measure RidudSmallFont $text] / 2.0)}]
        $c create text $tx [expr {$axisY + [ridud::px 3]}] -text $text \
            -anchor n -font RidudSmallFont -fill $axisColour
        if {$e < $e1} {
            foreach m {2 3 4 5 6 7 8 9} {
                set xm [expr {$x + log10($m) / double($e1 - $e0) * $span}]
                $c create line $xm [expr {$axisY - [ridud::px 2]}] $xm $axisY -fill [ridud::color border]
            }
        }
    }

    if {[llength $msgs] == 0} {
        $c create text [expr {($x0 + $right) / 2}] [expr {$axisY / 2 + [ridud::px 2]}] \
            -text "No scheduled events" -font RidudSmallFont -fill $axisColour
        return
    }

    # messages, nearest first; labels only where they do not overlap
    set r [ridud::px 4]
    set markY [expr {$axisY - $r - [ridud::px 3]}]
    set labelY [expr {$markY - $r - [ridud::px 2]}]
    set labelRight -1000000
    set nowCount 0
    foreach m $msgs {
        set dt [zrx_msgarrtimefromnow $m]
        if {$dt <= 0} {
            set x [expr {$left + $nowWidth / 2 + ($nowCount % 3 - 1) * $r}]
            incr nowCount
        } else {
            set pos [expr {(log10($dt) - $e0) / double($e1 - $e0)}]
            set x [expr {$x0 + max(0.0, min(1.0, $pos)) * $span}]
        }
        set name [zrx_getobjectfullname $m]
        set id [$c create oval [expr {$x - $r}] [expr {$markY - $r}] [expr {$x + $r}] [expr {$markY + $r}] \
                    -fill #e2493e -outline #a52a22 -tags msg]
        set tips($id) "$name ([zrx_getobjectclassname $m])\narrives in [format %g $dt] s"
        if {$name ne "" && $dt > 0} {
            set tw [font measure RidudSmallFont $name]
            set lx [expr {max($x - $tw / 2.0, $x0)}]
            if {$lx > $labelRight + [ridud::px 6] && $lx + $tw < $width} {
                $c create text $lx $labelY -text $name -anchor sw -font RidudSmallFont \
                    -fill [ridud::color fg]
                set labelRight [expr {$lx + $tw}]
            }
        }
    }
}
