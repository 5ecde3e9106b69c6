# The statistic windows: the statistic inspector (a collector's count, mean, deviation and
# extremes), the histogram window (a density estimator's cells as bars) and the output-vector
# window (the last recorded samples as a plot that scrolls with simulation time).
#
# The program draws the bars and the plot into "<window>.main.canvas" and writes the info line
# "<window>.bot.info". Around that, this file adds what makes the plots read well: light grid
# lines behind the program's items (tag "ridudlayer"), a panel with the numbers, the cell or
# sample under the pointer, and for vectors the drawing mode, autoscale and value range
# controls. The histogram's bars come without labels, so its axes get strips with tick labels;
# the vector's plot carries the program's own labels (range at the right, times below), and a
# second set of ticks would read differently, so it gets none. The layer is redrawn after every
# refresh of the program.

namespace eval ridud::stat {
    # window -> hist or vector, for the windows open now
    variable kind
    array set kind {}
    # window -> last pointer position over the plot
    variable pointer
    array set pointer {}
    # window,field -> values of the vector window's controls
    variable ctl
    array set ctl {}
}

#-----------------------------------------------------------------------------------------------
# Statistic inspector

proc create_statisticinspector {w geom} {
    set f [ridud::insp::create $w $geom]
    $f configure -padding [ridud::px 10]
    ttk::label $f.title -text "Summary" -font RidudStrongFont
    grid $f.title -row 0 -column 0 -columnspan 2 -sticky w -pady [list 0 [ridud::px 6]]
    set row 1
    foreach {name text} {count "Count" mean "Mean" stddev "Std. deviation" min "Minimum" max "Maximum"} {
        ridud::stat::numberrow $f $name $text $row
        incr row
    }
    grid columnconfigure $f 1 -weight 1
    wm minsize $w [ridud::px 300] [ridud::px 200]
}

# A row "<text>  [value]" of a numbers panel: the frame $f.$name holds the value label
# $f.$name.e, so that the program finds it under that name.
proc ridud::stat::numberrow {f name text row} {
    ttk::label $f.l$name -text "$text:"
    ttk::frame $f.$name
    ttk::label $f.$name.e -style Cell.TLabel -anchor e -width 14
    pack $f.$name.e -fill x
    grid $f.l$name -row $row -column 0 -sticky w -padx [list 0 [ridud::px 10]] -pady [ridud::px 2]
    grid $f.$name -row $row -column 1 -sticky ew -pady [ridud::px 2]
}

#-----------------------------------------------------------------------------------------------
# The frame both plot windows share

# Builds the plot area of window $w (created with geometry $geom) in its contents frame $f: the
# canvas the program draws into, with $axes an axis strip left of it and one below it, and a
# numbers panel on the right; the info line goes to $w.bot. $numbers lists the panel's rows as
# name/text pairs.
proc ridud::stat::plotframe {w geom f kindname numbers axes} {
    variable kind
    set kind($w) $kindname
    set bg [ridud::color field]
    canvas $f.canvas -width [ridud::px 460] -height [ridud::px 250] -background $bg \
        -highlightthickness 0 -borderwidth 0
    if {$axes} {
        canvas $f.yaxis -width [ridud::px 64] -height [ridud::px 250] -background $bg \
            -highlightthickness 0 -borderwidth 0
        set xh [expr {[font metrics TkDefaultFont -linespace] + [ridud::px 12]}]
        canvas $f.xaxis -width [ridud::px 460] -height $xh -background $bg -highlightthickness 0 -borderwidth 0
        canvas $f.corner -width [ridud::px 64] -height $xh -background $bg -highlightthickness 0 -borderwidth 0
        grid $f.yaxis -row 0 -column 0 -sticky ns
        grid $f.corner -row 1 -column 0
        grid $f.xaxis -row 1 -column 1 -sticky ew
    }

    ttk::frame $f.numbers -padding [list [ridud::px 10] [ridud::px 4]]
    set row 0
    foreach {name text} $numbers {
        ridud::stat::numberrow $f.numbers $name $text $row
        incr row
    }

    grid $f.canvas -row 0 -column 1 -sticky nsew
    grid $f.numbers -row 0 -column 2 -rowspan 2 -sticky n
    grid rowconfigure $f 0 -weight 1
    grid columnconfigure $f 1 -weight 1

    ttk::frame $w.bot -padding [list [ridud::px 6] [ridud::px 3]]
    # Texts that change with every refresh must not change the window's size: each line takes
    # half of the width that the plot gives it.
    ttk::label $w.bot.info -anchor w -width 1
    ttk::label $w.bot.cell -anchor e -width 1 -foreground [ridud::color accent]
    pack $w.bot.cell -side right -fill x -expand 1
    pack $w.bot.info -side left -fill x -expand 1
    pack $w.bot -side bottom -fill x -before $w.main
    ttk::separator $w.botsep -orient horizontal
    pack $w.botsep -side bottom -fill x -before $w.main

    bind $f.canvas <Configure> [list ridud::stat::resized $w]
    bind $f.canvas <Motion> [list ridud::stat::pointer_at $w %x %y]
    bind $f.canvas <Leave> [list ridud::stat::pointer_left $w]
    bind $f.canvas <Destroy> [list ridud::stat::forget $w]
    ridud::stat::hook
    wm minsize $w [ridud::px 520] [ridud::px 300]
    # A size of its own: whatever the texts and numbers become, the window keeps its size
    # instead of following them (and the plot with it).
    if {![regexp {^=?\d+x\d+} $geom]} {
        wm geometry $w [ridud::px 840]x[ridud::px 400]
    }
}

# The layer follows every refresh of the program's inspectors.
proc ridud::stat::hook {} {
    if {[lsearch -exact [trace info execution inspectorupdate_callback] {leave ridud::stat::refresh_all}] < 0} {
        catch {trace add execution inspectorupdate_callback leave ridud::stat::refresh_all}
    }
}

proc ridud::stat::refresh_all {args} {
    variable kind
    foreach w [array names kind] {
        # one window's failure must not keep the others stale
        if {[catch {ridud::stat::refresh $w} err]} {
            puts stderr "statwindows: $w: $err"
        }
    }
}

proc ridud::stat::forget {w} {
    variable kind
    variable pointer
    array unset kind $w
    array unset pointer $w
    array unset ridud::stat::ctl $w,*
}

# The program draws for the canvas size it finds: a new size needs a new drawing.
proc ridud::stat::resized {w} {
    after cancel [list ridud::stat::redraw $w]
    after idle [list ridud::stat::redraw $w]
}

proc ridud::stat::redraw {w} {
    if {![winfo exists $w]} {
        return
    }
    catch {zrx_updateinspector $w}
    ridud::stat::refresh $w
}

proc ridud::stat::refresh {w} {
    variable kind
    if {![winfo exists $w.main.canvas] || ![info exists kind($w)]} {
        return
    }
    if {$kind($w) eq "hist"} {
        ridud::stat::hist_layer $w
    } else {
        ridud::stat::vector_layer $w
    }
    # The program places the marker's time centred on its tick, which may be the right edge,
    # and on the present's time when the marker is that recent.
    set c $w.main.canvas
    set texts {}
    foreach item [$c find all] {
        if {[$c type $item] eq "text" && "ridudlayer" ni [$c gettags $item]} {
            ridud::stat::inside $c $item
            lappend texts $item
        }
    }
    foreach item $texts {
        if {[$c itemcget $item -anchor] eq "n" && [ridud::stat::overlaps $c $item $texts]} {
            $c itemconfigure $item -state hidden
        }
    }
    ridud::stat::show_pointed $w 0
}

# Whether the text item covers any other of the items.
proc ridud::stat::overlaps {c item others} {
    lassign [$c bbox $item] x1 y1 x2 y2
    foreach other $others {
        set box [$c bbox $other]
        if {$other == $item || $box eq ""} {
            continue
        }
        lassign $box ox1 oy1 ox2 oy2
        if {$x1 < $ox2 && $ox1 < $x2 && $y1 < $oy2 && $oy1 < $y2} {
            return 1
        }
    }
    return 0
}

proc ridud::stat::pointer_at {w x y} {
    variable pointer
    set pointer($w) [list $x $y]
    ridud::stat::show_pointed $w 1
}

proc ridud::stat::pointer_left {w} {
    variable pointer
    array unset pointer $w
    ridud::stat::show_pointed $w 1
}

# The reference of the inspected object, from the window name ".<reference>-<type>".
proc ridud::stat::objectref {w} {
    return [string range $w 1 [expr {[string last - $w] - 1}]]
}

proc ridud::stat::setnumber {w name value} {
    $w.main.numbers.$name.e configure -text $value
}

# Round values for axis ticks between lo and hi, at most about n of them.
proc ridud::stat::ticks {lo hi n} {
    # no ticks over an empty, infinite or undefined span
    if {[catch {expr {double($hi) - $lo}} span] || !($span > 0) || $span == Inf || $n < 1} {
        return {}
    }
    set raw [expr {$span / $n}]
    set mag [expr {10.0 ** floor(log10($raw))}]
    foreach m {1 2 5 10} {
        set step [expr {$m * $mag}]
        if {$span / $step <= $n} {
            break
        }
    }
    set ticks {}
    set v [expr {ceil($lo / $step) * $step}]
    while {$v <= $hi + $step * 1e-9 && [llength $ticks] <= 2 * $n} {
        # no "-0" and no "3.0000000000000004"
        if {abs($v) < $step * 1e-9} {
            set v 0.0
        }
        lappend ticks [format %.6g $v]
        set v [expr {$v + $step}]
    }
    return $ticks
}

# Clears the axis strips and the layer inside the plot.
proc ridud::stat::clear_layer {w} {
    set f $w.main
    $f.canvas delete ridudlayer
    foreach strip {xaxis yaxis} {
        if {[winfo exists $f.$strip]} {
            $f.$strip delete all
        }
    }
}

# A horizontal grid line with its label in the left strip, at canvas height y.
proc ridud::stat::ytick {w y label width} {
    set f $w.main
    $f.canvas create line 10 $y [expr {$width - 10}] $y -fill #e3e7ee -tags ridudlayer
    set sx [expr {[winfo width $f.yaxis] - [ridud::px 4]}]
    $f.yaxis create line $sx $y [expr {$sx + [ridud::px 4]}] $y -fill [ridud::color muted]
    ridud::stat::inside $f.yaxis [$f.yaxis create text [expr {$sx - [ridud::px 3]}] $y -text $label -anchor e \
        -fill [ridud::color fg]]
}

# A vertical grid line with its label in the strip below, at canvas x.
proc ridud::stat::xtick {w x label height} {
    set f $w.main
    $f.canvas create line $x 10 $x [expr {$height - 10}] -fill #e3e7ee -tags ridudlayer
    $f.xaxis create line $x 0 $x [ridud::px 4] -fill [ridud::color muted]
    set item [$f.xaxis create text $x [ridud::px 5] -text $label -anchor n -fill [ridud::color fg]]
    ridud::stat::inside $f.xaxis $item
}

# A text that would stick out of its canvas (a label at either end) is moved inwards.
proc ridud::stat::inside {c item} {
    lassign [$c bbox $item] x1 y1 x2 y2
    set width [winfo width $c]
    set height [winfo height $c]
    set dx [expr {$x1 < 0 ? -$x1 : ($x2 > $width ? $width - $x2 : 0)}]
    set dy [expr {$y1 < 0 ? -$y1 : ($y2 > $height ? $height - $y2 : 0)}]
    if {$dx != 0 || $dy != 0} {
        $c move $item $dx $dy
    }
}

# A line in the middle of an empty plot.
proc ridud::stat::hint {w text} {
    set c $w.main.canvas
    $c create text [expr {[winfo width $c] / 2}] [expr {[winfo height $c] / 2}] -text $text \
        -fill [ridud::color muted] -tags ridudlayer
}

#-----------------------------------------------------------------------------------------------
# Histogram window

proc create_histogramwindow {w geom} {
    set f [ridud::insp::create $w $geom]
    ridud::stat::plotframe $w $geom $f hist {
        count "Count" mean "Mean" stddev "Std. deviation" min "Minimum" max "Maximum" cells "Cells"
    } 1
}

proc ridud::stat::hist_layer {w} {
    set f $w.main
    set c $f.canvas
    ridud::stat::clear_layer $w
    set W [winfo width $c]
    set H [winfo height $c]

    # the numbers, from the estimator's one-line description
    set info ""
    catch {set info [zrx_getobjectinfostring [ridud::stat::objectref $w]]}
    foreach {name key} {count n mean mean stddev stddev min min max max} {
        set v ""
        regexp "(?:^| )$key=(\\S+)" $info -> v
        ridud::stat::setnumber $w $name $v
    }

    set general ""
    catch {set general [zrx_inspectorcommand $w cell]}
    if {![regexp {^Histogram: \((\S+)\.\.\.(\S+)\)  N=\d+  #cells=(\d+)$} $general -> lo hi cells]} {
        ridud::stat::setnumber $w cells "-"
        ridud::stat::hint $w "Collecting the first values to set the range up"
        return
    }
    ridud::stat::setnumber $w cells $cells
    set maxpdf 0.0
    for {set k 0} {$k < $cells} {incr k} {
        if {![catch {zrx_inspectorcommand $w cell $k} text] && [regexp {PDF=(\S+)$} $text -> pdf]} {
            if {[string is double -strict $pdf] && $pdf > $maxpdf} {
                set maxpdf $pdf
            }
        }
    }
    # The program's bars span x 10..W-10 over the range and y H-10 (0) to 10 (highest density).
    $f.yaxis create text [ridud::px 4] [ridud::px 2] -text "PDF" -anchor nw -fill [ridud::color muted] \
        -font RidudSmallFont
    if {$hi > $lo} {
        foreach v [ridud::stat::ticks $lo $hi [expr {max(2, $W / [ridud::px 70])}]] {
            set x [expr {round(($W - 20) * ($v - $lo) / ($hi - $lo) + 10)}]
            ridud::stat::xtick $w $x $v $H
        }
    }
    if {$maxpdf > 0} {
        foreach v [ridud::stat::ticks 0 $maxpdf [expr {max(2, $H / [ridud::px 40])}]] {
            set y [expr {round(($H - 10) - $v * ($H - 20) / $maxpdf)}]
            ridud::stat::ytick $w $y $v $W
        }
    }
    ridud::stat::uncrowd $f.yaxis
    ridud::stat::uncrowd $f.xaxis
    $c lower ridudlayer
}

# Leaves out each text that would run into one drawn before it (the caption first, then the
# tick labels in order), so that long labels never write over each other.
proc ridud::stat::uncrowd {c} {
    set kept {}
    foreach item [$c find all] {
        if {[$c type $item] ne "text"} {
            continue
        }
        if {[ridud::stat::overlaps $c $item $kept]} {
            $c delete $item
        } else {
            lappend kept $item
        }
    }
}

# The cell whose bar covers the pointer's x position, with its numbers; the bar is outlined.
proc ridud::stat::hist_pointed {w x} {
    set c $w.main.canvas
    foreach item [$c find overlapping $x 0 $x [winfo height $c]] {
        if {[regexp {^cell(\d+)$} [lindex [$c gettags $item] 0] -> k]} {
            if {![catch {zrx_inspectorcommand $w cell $k} text]} {
                lassign [$c bbox $item] x1 y1 x2 y2
                $c create rectangle $x1 $y1 $x2 $y2 -outline [ridud::color accent] -width 2 \
                    -tags {ridudlayer ridudhover}
                return $text
            }
        }
    }
    return ""
}

#-----------------------------------------------------------------------------------------------
# Output-vector window

proc create_outvectorwindow {w geom} {
    set f [ridud::insp::create $w $geom]
    set tb $w.toolbar
    ttk::separator $tb.sep -orient vertical
    pack $tb.sep -side left -fill y -padx [ridud::px 6]
    ttk::label $tb.model -text "Draw as"
    ttk::combobox $tb.mode -state readonly -width 11 -values {dots bars pins sample-hold lines} \
        -textvariable ridud::stat::ctl($w,mode)
    ttk::checkbutton $tb.auto -text "Autoscale" -variable ridud::stat::ctl($w,auto) \
        -command [list ridud::stat::apply_config $w]
    ttk::label $tb.tsl -text "s/pixel"
    ttk::entry $tb.ts -width 8 -textvariable ridud::stat::ctl($w,ts)
    ttk::label $tb.minl -text "Min"
    ttk::entry $tb.min -width 8 -textvariable ridud::stat::ctl($w,min)
    ttk::label $tb.maxl -text "Max"
    ttk::entry $tb.max -width 8 -textvariable ridud::stat::ctl($w,max)
    foreach name {model mode auto tsl ts minl min maxl max} {
        pack $tb.$name -side left -padx [list 0 [ridud::px 4]]
    }
    ridud::tip::add $tb.mode "How the samples are drawn"
    ridud::tip::add $tb.auto "Fit the time and value axes to the samples at every refresh"
    ridud::tip::add $tb.ts "Simulation seconds per pixel (Enter applies)"
    ridud::tip::add $tb.min "Lowest value shown (Enter applies)"
    ridud::tip::add $tb.max "Highest value shown (Enter applies)"
    bind $tb.mode <<ComboboxSelected>> [list ridud::stat::apply_config $w]
    foreach e {ts min max} {
        bind $tb.$e <Return> [list ridud::stat::apply_config $w]
    }

    ridud::stat::plotframe $w $geom $f vector {
        count "Recent samples" mean "Mean" stddev "Std. deviation" min "Minimum" max "Maximum" received "Recorded"
    } 0
    ridud::stat::read_config $w
}

# The window's settings as the program holds them, into the controls.
proc ridud::stat::read_config {w} {
    variable ctl
    if {[catch {zrx_inspectorcommand $w config} config]} {
        return
    }
    lassign $config auto ts min max mode
    set ctl($w,mode) $mode
    set ctl($w,auto) $auto
    # while the user edits a field it keeps what is typed
    set focus [focus]
    foreach {e value} [list ts $ts min $min max $max] {
        if {$focus ne "$w.toolbar.$e"} {
            set ctl($w,$e) $value
        }
    }
    set state [expr {$auto ? "disabled" : "normal"}]
    foreach e {ts min max} {
        $w.toolbar.$e configure -state $state
    }
}

proc ridud::stat::apply_config {w} {
    variable ctl
    set values {}
    foreach e {ts min max} {
        lappend values [string trim $ctl($w,$e)]
    }
    lassign $values ts min max
    if {![string is double -strict $ts] || ![string is double -strict $min] || ![string is double -strict $max]} {
        bell
        ridud::stat::read_config $w
        return
    }
    if {[catch {zrx_inspectorcommand $w config $ctl($w,auto) $ts $min $max $ctl($w,mode)}]} {
        bell
    }
    focus $w.main.canvas
    ridud::stat::redraw $w
}

proc ridud::stat::vector_layer {w} {
    set c $w.main.canvas
    ridud::stat::clear_layer $w
    ridud::stat::read_config $w

    set stats {0 {} {} {} {}}
    catch {set stats [zrx_inspectorcommand $w stats]}
    lassign $stats n mean sd min max
    foreach name {count mean stddev min max} value [list $n $mean $sd $min $max] {
        ridud::stat::setnumber $w $name [expr {$n > 0 || $name eq "count" ? $value : "-"}]
    }
    set received ""
    catch {regexp {received (\d+)} [zrx_getobjectinfostring [ridud::stat::objectref $w]] -> received}
    ridud::stat::setnumber $w received [expr {$received eq "" ? 0 : $received}]

    if {$n == 0} {
        ridud::stat::hint $w "No values recorded since this window was opened"
        return
    }
    # The program's value axis maps its range to y = H-20 (minimum) ... 10 (maximum) and labels
    # the minimum, the middle and the maximum at the right: the middle one gets a line across.
    set W [winfo width $c]
    set H [winfo height $c]
    set ym [expr {int(($H - 20) - ($H - 30) / 2.0)}]
    $c create line 10 $ym [expr {$W - 10}] $ym -fill #e3e7ee -tags ridudlayer
    $c lower ridudlayer
}

# The sample drawn nearest the pointer: its time and value (which also becomes the marker).
proc ridud::stat::vector_pointed {w x y} {
    set c $w.main.canvas
    set r [ridud::px 4]
    foreach item [$c find overlapping [expr {$x - $r}] [expr {$y - $r}] [expr {$x + $r}] [expr {$y + $r}]] {
        if {[regexp {^value(\d+)$} [lindex [$c gettags $item] 0] -> i]} {
            if {![catch {zrx_inspectorcommand $w value $i} text]} {
                return $text
            }
        }
    }
    return ""
}

# Names what the pointer is over in the info line's right part. A sample asked for becomes the
# vector's marker, so a vector's sample is asked for only when the pointer moved: while the plot
# scrolls under a still pointer, the text keeps the sample last pointed at.
proc ridud::stat::show_pointed {w moved} {
    variable pointer
    variable kind
    if {![winfo exists $w.bot.cell] || ![info exists kind($w)]} {
        return
    }
    $w.main.canvas delete ridudhover
    if {!$moved && $kind($w) eq "vector"} {
        return
    }
    set text ""
    if {[info exists pointer($w)]} {
        lassign $pointer($w) x y
        if {$kind($w) eq "hist"} {
            set text [ridud::stat::hist_pointed $w $x]
        } else {
            set text [ridud::stat::vector_pointed $w $x $y]
        }
    }
    $w.bot.cell configure -text $text
}
