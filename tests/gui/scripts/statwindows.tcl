# The statistic windows during runs of the point-to-point example: the sink's statistic and
# output vector opened from their references, then the histogram windows of the variant whose
# sink also fills a k-split and a P-squared estimator. Screenshots of each window.
source [file join [file dirname [info script]] guitest.tcl]

# The first object below the module (itself excluded) of the class.
proc find_object {module class} {
    foreach obj [zrx_getsubobjects $module 1000] {
        if {$obj ne $module && [zrx_getobjectclassname $obj] eq $class} {
            return $obj
        }
    }
    return ""
}

# The items of the window's plot whose first tag matches the pattern.
proc tagged {w pattern} {
    set items {}
    foreach item [$w.main.canvas find all] {
        if {[regexp $pattern [lindex [$w.main.canvas gettags $item] 0]]} {
            lappend items $item
        }
    }
    return $items
}

proc number {w name} { return [$w.main.numbers.$name.e cget -text] }

# Points at the middle of a canvas item as the user would; returns what the window names.
proc point_at {w item} {
    set c $w.main.canvas
    lassign [$c bbox $item] x1 y1 x2 y2
    event generate $c <Motion> -x [expr {($x1 + $x2) / 2}] -y [expr {($y1 + $y2) / 2}]
    update
    return [$w.bot.cell cget -text]
}

# Every window is shown at the same place, raised above the others for its screenshot.
proc place {w} {
    wm geometry $w +20+20
    raise $w
    update
    return $w
}

# A PNG of one window, frame included.
proc shot_window {w name} {
    place $w
    update
    after 300
    update
    exec -ignorestderr import -window [wm frame $w] png:[file join $::env(ZRX_ARTEFACTS) $name]
}

# The texts shown in the window's plot area (the plot and any strip beside it): {canvas item}.
proc shown_texts {w} {
    set texts {}
    foreach c [winfo children $w.main] {
        if {[winfo class $c] ne "Canvas"} {
            continue
        }
        foreach item [$c find all] {
            if {[$c type $item] eq "text" && [$c itemcget $item -state] ne "hidden" && [$c bbox $item] ne ""} {
                lappend texts [list $c $item]
            }
        }
    }
    return $texts
}

# The shown texts that run into each other.
proc texts_overlapping {w} {
    set found {}
    set texts [shown_texts $w]
    foreach a $texts {
        foreach b $texts {
            lassign $a ca ia
            lassign $b cb ib
            if {$ca ne $cb || $ia >= $ib} {
                continue
            }
            lassign [$ca bbox $ia] x1 y1 x2 y2
            lassign [$cb bbox $ib] u1 v1 u2 v2
            if {$x1 < $u2 && $u1 < $x2 && $y1 < $v2 && $v1 < $y2} {
                lappend found "[$ca itemcget $ia -text] / [$cb itemcget $ib -text]"
            }
        }
    }
    return $found
}

# The x positions of the tick marks below a histogram, from left to right.
proc tick_marks {w} {
    set xs {}
    foreach item [$w.main.xaxis find all] {
        if {[$w.main.xaxis type $item] eq "line"} {
            lappend xs [lindex [$w.main.xaxis coords $item] 0]
        }
    }
    return [lsort -real $xs]
}

# The tick labels shown below a histogram.
proc tick_labels {w} {
    set labels {}
    foreach t [shown_texts $w] {
        lassign $t c item
        if {$c eq "$w.main.xaxis"} {
            lappend labels $item
        }
    }
    return $labels
}

# A vector plot's labels are the program's own (in the plot, not the script's layer): any other
# text that labels its axes.
proc foreign_labels {w} {
    set found {}
    foreach t [shown_texts $w] {
        lassign $t c item
        if {$c ne "$w.main.canvas" || "ridudlayer" in [$c gettags $item]} {
            lappend found [$c itemcget $item -text]
        }
    }
    return $found
}

# The program's labels of a vector plot, as numbers: the value axis at the right, from the
# bottom up (anchors se, e, and ne in the upper half), and the time axis below, from left to
# right (nw, n, and ne in the lower half).
proc vector_axis {w axis} {
    set c $w.main.canvas
    set half [expr {[winfo height $c] / 2}]
    set labels {}
    foreach t [shown_texts $w] {
        lassign $t cv item
        if {$cv ne $c} {
            continue
        }
        set anchor [$c itemcget $item -anchor]
        lassign [$c bbox $item] x1 y1
        set upper [expr {$y1 < $half}]
        set onvalue [expr {$anchor in {se e} || ($anchor eq "ne" && $upper)}]
        set ontime [expr {$anchor in {nw n} || ($anchor eq "ne" && !$upper)}]
        if {($axis eq "value" && $onvalue) || ($axis eq "time" && $ontime)} {
            lappend labels [list [expr {$axis eq "value" ? -$y1 : $x1}] [$c itemcget $item -text]]
        }
    }
    set values {}
    foreach l [lsort -integer -index 0 $labels] {
        lappend values [lindex $l 1]
    }
    return $values
}

# Whether the numbers are those expected, to the six digits that the window's config gives.
proc same_numbers {expected actual} {
    if {[llength $expected] != [llength $actual]} {
        return 0
    }
    foreach e $expected a $actual {
        if {![string is double -strict $a] || abs($a - $e) > 1e-5 * max(abs($e), 1e-9)} {
            return 0
        }
    }
    return 1
}

# Each axis of the vector window reads one way: only the program's labels, the value axis with
# the range's minimum, middle and maximum, the time axis rising to the right, nothing overlapping.
proc check_vector_axes {what w} {
    check "$what: no labels but the program's" {} [foreign_labels $w]
    lassign [zrx_inspectorcommand $w config] auto ts miny maxy
    set range [list $miny [expr {($miny + $maxy) / 2.0}] $maxy]
    set values [vector_axis $w value]
    check "$what: value axis $range" 1 [same_numbers $range $values]
    set times [vector_axis $w time]
    check_true "$what: time axis from the left edge to the present ($times)" {[llength $times] >= 2 &&
        [lsort -real $times] eq $times && [lindex $times 0] < [lindex $times end]}
    check "$what: no texts overlapping" {} [texts_overlapping $w]
    check "$what: no text cut off" {} [texts_cut $w]
}

# The shown texts that do not lie wholly inside their canvas.
proc texts_cut {w} {
    set cut {}
    foreach t [shown_texts $w] {
        lassign $t c item
        lassign [$c bbox $item] x1 y1 x2 y2
        if {$x1 < 0 || $y1 < 0 || $x2 > [winfo width $c] || $y2 > [winfo height $c]} {
            lappend cut "[$c itemcget $item -text] at [$c bbox $item] in $c"
            lappend cut [winfo width $c]x[winfo height $c]
        }
    }
    return $cut
}

run_tests {
    set sink [zrx_modulebypath ppnet.sink]
    set stat [find_object $sink cStdDev]
    set vec [find_object $sink cOutVector]
    check "sink's statistic" "queuing time stats" [zrx_getobjectfullname $stat]
    check "sink's vector" "queueing time vector" [zrx_getobjectfullname $vec]

    set sw [zrx_inspect $stat 0]
    set vw [zrx_inspect $vec 0]
    check "statistic inspector window" ".$stat-1" $sw
    check "vector window" ".$vec-2" $vw
    check "supported types of the vector" {{As Object} {As Graphics}} [zrx_supported_insp_types $vec]
    update
    check "vector before any value" "(no write since opening window)" [$vw.bot.info cget -text]
    check "statistic before any value" 0 [$sw.main.count.e cget -text]

    # A normal run: the windows follow while it runs. What they show is sampled as long as the
    # run goes on; the last sample taken while running is checked, whatever the machine's speed.
    # Messages are not animated on the network window, which would only make the run longer.
    zrx_setsimoption animation_enabled 0
    set ::during {}
    proc sample_while_running {sw vw} {
        if {[zrx_getsimulationstate] ne "SIM_RUNNING"} {
            return
        }
        set ::during [list [$sw.main.count.e cget -text] [$vw.bot.info cget -text]]
        after 50 [list sample_while_running $sw $vw]
    }
    after 50 [list sample_while_running $sw $vw]
    zrx_run normal 0 400
    check "state after the normal run" SIM_READY [state]
    check_true "statistic refreshed during the run" {[lindex $::during 0] > 0}
    check_true "vector refreshed during the run" {[string match "Last value: t=*" [lindex $::during 1]]}
    set count [$sw.main.count.e cget -text]
    check_true "statistic count" {$count > 10}
    check_true "statistic mean" {[$sw.main.mean.e cget -text] > 0}
    check_true "vector last value" {[string match "Last value: t=*  value=*" [$vw.bot.info cget -text]]}
    check_true "vector pieces drawn" {[llength [tagged $vw {^value\d+$}]] > 5}
    check "samples shown" [expr {min($count, 100)}] [number $vw count]
    check "recorded" $count [number $vw received]
    check_vector_axes "vector after a normal run" $vw
    # a sample in the middle of the plot becomes the marker, labelled between the two ends
    set pieces [tagged $vw {^value\d+$}]
    set piece [lindex $pieces [expr {[llength $pieces] / 2}]]
    place $vw
    check_true "pointing at a sample names it" {[string match "t=*value=*" [point_at $vw $piece]]}
    zrx_updateinspectors
    check_true "marker labelled between the ends" {[llength [vector_axis $vw time]] == 3}
    check_vector_axes "vector with a marker" $vw
    shot_window $vw statwindows-vector-lines.png
    shot_window $sw statwindows-statistic.png

    # Drawing mode and autoscale from the window's controls.
    $vw.toolbar.mode set dots
    event generate $vw.toolbar.mode <<ComboboxSelected>>
    update
    check "dots chosen" dots [lindex [zrx_inspectorcommand $vw config] 4]
    check "dots drawn" rectangle [$vw.main.canvas type [lindex [tagged $vw {^value\d+$}] 0]]
    $vw.toolbar.auto invoke
    check "autoscale off" 0 [lindex [zrx_inspectorcommand $vw config] 0]
    check "range fields editable" normal [$vw.toolbar.max cget -state]
    focus -force $vw.toolbar.max
    $vw.toolbar.max delete 0 end
    $vw.toolbar.max insert 0 5
    event generate $vw.toolbar.max <Return>
    update
    check "maximum from the field" 5 [lindex [zrx_inspectorcommand $vw config] 3]
    check_vector_axes "vector drawn as dots up to 5" $vw
    shot_window $vw statwindows-vector-dots.png
    $vw.toolbar.auto invoke
    $vw.toolbar.mode set lines
    event generate $vw.toolbar.mode <<ComboboxSelected>>

    # A fast run refreshes them too.
    set before [$vw.bot.info cget -text]
    zrx_run fast 0 1200
    check_true "vector moved on in a fast run" {[$vw.bot.info cget -text] ne $before}
    check_true "statistic moved on in a fast run" {[$sw.main.count.e cget -text] > $count}
    check_vector_axes "vector after a fast run" $vw
    shot_window $vw statwindows-vector-fast.png

    # The variant with histograms: setting it up closes the windows of the old network.
    zrx_newnetwork histnet
    update
    check "windows of the old network closed" {0 0} [list [winfo exists $sw] [winfo exists $vw]]
    set sink [zrx_modulebypath histnet.sink]
    set ksplit [find_object $sink cKSplit]
    set psquare [find_object $sink cPSquare]
    set hw [zrx_inspect $ksplit 0]
    set pw [zrx_inspect $psquare 0]
    check "histogram window" ".$ksplit-2" $hw
    update
    check "histogram before its range" "(collecting initial values, N=0)" [$hw.bot.info cget -text]
    zrx_run normal 0 150
    check_true "k-split histogram drawn" {[string match "Histogram: (*)  N=*  #cells=*" [$hw.bot.info cget -text]]}
    check_true "k-split bars" {[llength [tagged $hw {^cell\d+$}]] >= 2}
    check_true "P-squared bars" {[llength [tagged $pw {^cell\d+$}]] >= 2}
    check_true "histogram count" {[number $hw count] >= 10}
    check_true "histogram axis labels" {[llength [$hw.main.xaxis find all]] >= 4}
    check "no text cut off in the histogram" {} [texts_cut $hw]
    check "no texts overlapping in the histogram" {} [texts_overlapping $hw]
    # the tallest bar: the one whose top is highest
    set tallest ""
    foreach item [tagged $hw {^cell\d+$}] {
        if {$tallest eq "" || [lindex [$hw.main.canvas coords $item] 3] < [lindex [$hw.main.canvas coords $tallest] 3]} {
            set tallest $item
        }
    }
    place $hw
    set k [string range [lindex [$hw.main.canvas gettags $tallest] 0] 4 end]
    check_true "pointing at a bar names its cell" {[string match "Cell #$k:*PDF=*" [point_at $hw $tallest]]}
    shot_window $hw statwindows-histogram-ksplit.png
    shot_window $pw statwindows-histogram-psquare.png
    zrx_run normal 0 400
    check "no text cut off later" {} [texts_cut $hw]
    check "no texts overlapping later" {} [texts_overlapping $hw]
    shot_window $hw statwindows-histogram-ksplit-later.png

    # Values that differ only in their last digits: tick labels longer than the ticks are apart,
    # of which only as many are shown as fit side by side.
    zrx_newnetwork jitternet
    update
    set hw [zrx_inspect [find_object [zrx_modulebypath jitternet.sink] cKSplit] 0]
    zrx_run normal 0 150
    check_true "long labels: histogram drawn" {[string match "Histogram: (*)  N=*  #cells=*" [$hw.bot.info cget -text]]}
    set marks [tick_marks $hw]
    set labels [tick_labels $hw]
    set widest 0
    foreach item $labels {
        lassign [$hw.main.xaxis bbox $item] x1 y1 x2 y2
        set widest [expr {max($widest, $x2 - $x1)}]
    }
    check_true "long labels: ticks ([llength $marks]) and labels ([llength $labels]) shown" \
        {[llength $marks] >= 3 && [llength $labels] >= 2}
    set apart [expr {[lindex $marks 1] - [lindex $marks 0]}]
    check_true "long labels: wider ($widest px) than the ticks are apart ($apart px)" {$widest > $apart}
    check_true "long labels: some left out" {[llength $labels] < [llength $marks]}
    check "long labels: no texts overlapping" {} [texts_overlapping $hw]
    check "long labels: no text cut off" {} [texts_cut $hw]
    shot_window $hw statwindows-histogram-longlabels.png
}
