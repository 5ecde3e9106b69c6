# Animation in the network window: messages that move along connections or are sent directly,
# and method calls. A message moves at a speed that "animation-speed" sets, at 50 frames a
# second; the Tk event loop runs between frames, and a stop request ends the movement at once.

proc ridud::mw::speed {} {
    set s 1.5
    catch {set s [zrx_getsimoption animation_speed]}
    if {![string is double -strict $s] || $s <= 0} {
        set s 1.5
    }
    return $s
}

# Moves the items of tag along the straight line from (x1,y1) to (x2,y2).
proc ridud::mw::move {c tag x1 y1 x2 y2} {
    set len [expr {hypot($x2 - $x1, $y2 - $y1)}]
    # 200 pixels a second at speed 1
    set ms [expr {1000.0 * $len / (200.0 * [speed])}]
    set frames [expr {max(2, int(ceil($ms / 20.0)))}]
    set start [clock milliseconds]
    set px $x1
    set py $y1
    for {set i 1} {$i <= $frames} {incr i} {
        if {![winfo exists $c]} {
            return
        }
        set f [expr {double($i) / $frames}]
        set nx [expr {$x1 + ($x2 - $x1) * $f}]
        set ny [expr {$y1 + ($y2 - $y1) * $f}]
        $c move $tag [expr {$nx - $px}] [expr {$ny - $py}]
        set px $nx
        set py $ny
        movednames $c $tag
        update
        if {[stopping]} {
            return
        }
        set wait [expr {$start + int($i * 20) - [clock milliseconds]}]
        if {$wait > 0} {
            after $wait
        }
    }
}

# The names among the moved items find a free place again beside their dots.
proc ridud::mw::movednames {c tag} {
    set dot ""
    set names {}
    foreach i [$c find withtag $tag] {
        switch -- [$c type $i] {
            oval {set dot $i}
            text {lappend names $i}
        }
    }
    if {$dot ne ""} {
        foreach t $names {
            placename $c $t $dot
        }
        # the names the dot now moves over make way
        clearnames $c [$c bbox $dot] [concat $dot $names]
    }
}

proc ridud::mw::stopping {} {
    set s 0
    catch {set s [zrx_simulationisstopping]}
    return [expr {$s eq "1"}]
}

# The message moves along the connection that starts at gate: "thru" the whole line, "beg"
# up to where it waits for its arrival, "end" from there into the destination.
proc graphmodwin_animate_on_conn {c gate msg mode} {
    switch -- $mode {
        thru {set f0 0.0; set f1 1.0}
        beg {set f0 0.0; set f1 0.75}
        default {set f0 0.75; set f1 1.0}
    }
    set p0 [ridud::mw::onconn $c $gate $f0]
    set p1 [ridud::mw::onconn $c $gate $f1]
    if {$p0 eq "" || $p1 eq ""} {
        return
    }
    $c delete $msg
    ridud::mw::drawmsg $c $msg {*}$p0 {anim anim}
    ridud::mw::move $c anim {*}$p0 {*}$p1
    # the window may have been closed during the movement
    catch {$c delete anim}
}

# sendDirect: from the box of one module to another, with a dashed arrow if wanted.
proc graphmodwin_animate_senddirect_horiz {c from to msg mode} {
    set p0 [ridud::mw::center $c $from]
    set p1 [ridud::mw::center $c $to]
    ridud::mw::animate_direct $c $p0 $p1 $msg
}

proc graphmodwin_animate_senddirect_ascent {c parent mod msg mode} {
    set p0 [ridud::mw::center $c $mod]
    ridud::mw::animate_direct $c $p0 [ridud::mw::bordertop $c $p0] $msg
}

proc graphmodwin_animate_senddirect_descent {c parent mod msg mode} {
    set p1 [ridud::mw::center $c $mod]
    ridud::mw::animate_direct $c [ridud::mw::bordertop $c $p1] $p1 $msg
}

proc ridud::mw::bordertop {c p} {
    set top 0
    set bb [$c bbox encl]
    if {$bb ne ""} {
        set top [lindex $bb 1]
    }
    return [list [lindex $p 0] $top]
}

proc ridud::mw::animate_direct {c p0 p1 msg} {
    if {$p0 eq "" || $p1 eq ""} {
        return
    }
    if {[zrx_getsimoption senddirect_arrows]} {
        $c create line {*}$p0 {*}$p1 -arrow last -fill #3d6fb0 -dash {4 4} -width 1 -tags senddirect
    }
    ridud::mw::drawmsg $c $msg {*}$p0 {anim anim}
    ridud::mw::move $c anim {*}$p0 {*}$p1
    # the window may have been closed during the movement
    catch {$c delete anim}
}

proc graphmodwin_animate_senddirect_cleanup {c} {
    $c delete senddirect
}

# Delivery of a sendDirect: the message sinks into the module.
proc graphmodwin_animate_senddirect_delivery {c mod msg} {
    set p [ridud::mw::center $c $mod]
    if {$p eq ""} {
        return
    }
    lassign $p x y
    set r [ridud::px 12]
    $c create oval [expr {$x - $r}] [expr {$y - $r}] [expr {$x + $r}] [expr {$y + $r}] \
        -outline red -width 2 -tags anim
    for {set i 0} {$i < 8 && [winfo exists $c]} {incr i} {
        $c scale anim $x $y 0.85 0.85
        update
        after 20
    }
    catch {$c delete anim}
}

# Method calls: an arrow with the call's text, left standing until the cleanup.
proc graphmodwin_animate_methodcall_horiz {c from to text} {
    ridud::mw::methodcall $c [ridud::mw::center $c $from] [ridud::mw::center $c $to] $text
}

proc graphmodwin_animate_methodcall_ascent {c parent mod text} {
    set p0 [ridud::mw::center $c $mod]
    ridud::mw::methodcall $c $p0 [ridud::mw::bordertop $c $p0] $text
}

proc graphmodwin_animate_methodcall_descent {c parent mod text} {
    set p1 [ridud::mw::center $c $mod]
    ridud::mw::methodcall $c [ridud::mw::bordertop $c $p1] $p1 $text
}

proc ridud::mw::methodcall {c p0 p1 text} {
    if {$p0 eq "" || $p1 eq ""} {
        return
    }
    lassign $p0 x1 y1
    lassign $p1 x2 y2
    $c create line $x1 $y1 $x2 $y2 -arrow last -fill #d0651a -width 2 -dash {6 3} -tags methodcall
    set t [$c create text [expr {($x1 + $x2) / 2.0}] [expr {($y1 + $y2) / 2.0}] -text $text \
               -fill #7a3300 -anchor s -tags methodcall]
    set bb [$c bbox $t]
    if {$bb ne ""} {
        lassign $bb a b cc d
        $c lower [$c create rectangle $a $b $cc $d -fill #fff1e0 -outline "" -tags methodcall] $t
    }
}

proc graphmodwin_animate_methodcall_wait {} {
    set ms 200
    catch {set ms [zrx_getsimoption methodcalls_delay]}
    if {![string is integer -strict $ms] || $ms < 0} {
        set ms 200
    }
    set end [expr {[clock milliseconds] + $ms}]
    while {[clock milliseconds] < $end && ![ridud::mw::stopping]} {
        update
        after 10
    }
}

proc graphmodwin_animate_methodcall_cleanup {c} {
    $c delete methodcall
}
