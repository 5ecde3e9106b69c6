# Message names and bubbles in the network window: where each goes, and a bubble's life from its
# showing to its fading out.
#
# Where texts go: message names beside their dots and bubbles beside their modules, each at the
# first of its candidate places that covers nothing and lies inside the visible part of the
# enclosing module. A text with no such place is left out (hidden) until a later placement finds
# one: drawn over other texts and icons it would be no easier to read, and would hide them.

namespace eval ridud::mw {
    # bubbles shown so far, for their tags
    variable bubbles 0
}

# The region texts may take near the point x,y: the enclosing module's frame (the scroll region
# of a canvas without one, or no bounds before either exists), cut to the part of the canvas on
# the screen while that part holds the point.
proc ridud::mw::textarea {c x y} {
    variable frame
    if {[info exists frame($c)]} {
        set area $frame($c)
    } else {
        set area [$c cget -scrollregion]
    }
    if {[llength $area] != 4} {
        set area {-1e9 -1e9 1e9 1e9}
    }
    if {![winfo ismapped $c] || [winfo width $c] <= 1} {
        return $area
    }
    lassign $area ax1 ay1 ax2 ay2
    set vx1 [expr {max($ax1, [$c canvasx 0])}]
    set vy1 [expr {max($ay1, [$c canvasy 0])}]
    set vx2 [expr {min($ax2, [$c canvasx [winfo width $c]])}]
    set vy2 [expr {min($ay2, [$c canvasy [winfo height $c]])}]
    if {$x < $vx1 || $x > $vx2 || $y < $vy1 || $y > $vy2} {
        return $area
    }
    return [list $vx1 $vy1 $vx2 $vy2]
}

# The boxes (x1 y1 x2 y2 ... in one list) of the items in region that a text of kind "name" (a
# message name) or "bubble" must not cover, leaving out the items in skip. Module drawings and
# texts, bubbles, connection texts and the enclosing module's name hold for both; names also keep
# clear of other messages. Texts left out are not found, so they hold for nothing.
proc ridud::mw::obstacles {c region skip kind} {
    set boxes {}
    foreach i [$c find overlapping {*}$region] {
        if {$i in $skip} {
            continue
        }
        set type [$c type $i]
        set blocks 0
        foreach tag [$c gettags $i] {
            switch -- $tag {
                mod - modname - modtext - qlen - bubble {set blocks 1}
                msg - msgname - anim {set blocks [expr {$kind eq "name"}]}
                conn - encl {set blocks [expr {$type eq "text"}]}
            }
            if {$blocks} {
                break
            }
        }
        if {$blocks && ($type ne "text" || [$c itemcget $i -text] ne "")} {
            lappend boxes {*}[$c bbox $i]
        }
    }
    return $boxes
}

# Whether the box x1 y1 x2 y2 lies inside area and clear of the boxes (touching is not covering).
proc ridud::mw::free {x1 y1 x2 y2 boxes area} {
    lassign $area ax1 ay1 ax2 ay2
    if {$x1 < $ax1 || $y1 < $ay1 || $x2 > $ax2 || $y2 > $ay2} {
        return 0
    }
    foreach {bx1 by1 bx2 by2} $boxes {
        if {$x1 < $bx2 && $bx1 < $x2 && $y1 < $by2 && $by1 < $y2} {
            return 0
        }
    }
    return 1
}

# Puts the name item t of a message beside its dot (item dot), or leaves it out while there is no
# free place near the dot. A name still free where it is stays there, so that a moving name does
# not jump from side to side.
proc ridud::mw::placename {c t dot} {
    set db [$c bbox $dot]
    if {$db eq ""} {
        return
    }
    # a name left out so far is measured as it would show
    $c itemconfigure $t -state normal
    set tb [$c bbox $t]
    if {$tb eq ""} {
        return
    }
    lassign $db dx1 dy1 dx2 dy2
    lassign $tb tx1 ty1 tx2 ty2
    set w [expr {$tx2 - $tx1}]
    set h [expr {$ty2 - $ty1}]
    set g 1
    set cx [expr {($dx1 + $dx2) / 2.0}]
    set cy [expr {($dy1 + $dy2) / 2.0}]
    set area [textarea $c $cx $cy]
    # rings of places around the dot, the nearest first, up to two and a half lines away
    set reach [expr {$w + $g + 3 * $h}]
    set region [list [expr {$dx1 - $reach}] [expr {$dy1 - $reach}] [expr {$dx2 + $reach}] [expr {$dy2 + $reach}]]
    set boxes [obstacles $c $region [list $t $dot] name]
    set candidates [list $tx1 $ty1]
    set right [expr {$dx2 + $g}]
    set left [expr {$dx1 - $g - $w}]
    set middle [expr {$cx - $w / 2.0}]
    set below [expr {$dy2 + $g}]
    set above [expr {$dy1 - $g - $h}]
    lappend candidates $right $below $right [expr {$cy - $h / 2.0}] $right $above \
        $left $below $left [expr {$cy - $h / 2.0}] $left $above $middle $below $middle $above
    for {set k 1} {$k <= 5} {incr k} {
        set off [expr {$k * $h / 2.0}]
        foreach x [list $middle $right [expr {$dx2 - $w}] $left $dx1 [expr {$middle - $w / 4.0}] \
                       [expr {$middle + $w / 4.0}]] {
            lappend candidates $x [expr {$below + $off}] $x [expr {$above - $off}]
        }
    }
    foreach {x y} $candidates {
        # whole pixels, where the text's box will be
        set x [expr {round($x)}]
        set y [expr {round($y)}]
        if {[free $x $y [expr {$x + $w}] [expr {$y + $h}] $boxes $area]} {
            $c move $t [expr {$x - $tx1}] [expr {$y - $ty1}]
            return
        }
    }
    $c itemconfigure $t -state hidden
}

# The dot of the message whose name is the item t.
proc ridud::mw::dotof {c t} {
    set ref [itemref $c $t]
    foreach i [$c find withtag $ref] {
        if {[$c type $i] eq "oval"} {
            return $i
        }
    }
    return ""
}

# Places anew the message names that cover the box, except the items in skip.
proc ridud::mw::clearnames {c box skip} {
    if {$box eq ""} {
        return
    }
    lassign $box bx1 by1 bx2 by2
    foreach i [$c find overlapping {*}$box] {
        if {$i in $skip || [$c type $i] ne "text"} {
            continue
        }
        set tags [$c gettags $i]
        if {"msgname" ni $tags && "anim" ni $tags} {
            continue
        }
        # touching is not covering
        lassign [$c bbox $i] x1 y1 x2 y2
        if {$x1 < $bx2 && $bx1 < $x2 && $y1 < $by2 && $by1 < $y2} {
            set dot [dotof $c $i]
            if {$dot ne ""} {
                placename $c $i $dot
            }
        }
    }
}

# A bubble that fades out by itself, above the module's icon and texts, or below or beside them
# where there is no room above; its tail points at the module.
proc graphmodwin_bubble {c mod text} {
    if {![info exists ::ridud::mw::box($c,$mod)]} {
        return
    }
    # a new bubble of the module replaces the one still showing
    $c delete bubble-$mod
    # a tag of its own: a later window of the same name has items of the same numbers
    set uid bubbleid[incr ::ridud::mw::bubbles]
    set tags [list bubble bubble-$mod $uid]
    $c create rectangle 1 1 1 1 -fill #fffbe0 -outline #8a7a20 -tags $tags
    $c create polygon 0 0 0 0 0 0 -fill #fffbe0 -outline #8a7a20 -tags $tags
    $c create text 0 0 -text $text -anchor nw -fill #1f2a36 -font TkDefaultFont -tags $tags
    ridud::mw::placebubble $c $mod $uid
    ridud::mw::fade $c $uid 0
}

# Puts the bubble with tag uid beside the module mod, or leaves it out while there is no room
# near the module; the message names under it make way. A bubble still free where it is stays.
proc ridud::mw::placebubble {c mod uid} {
    variable box
    if {![info exists box($c,$mod)]} {
        return
    }
    foreach i [$c find withtag $uid] {
        set item([$c type $i]) $i
    }
    # a bubble left out so far is measured as it would show
    $c itemconfigure $uid -state normal
    lassign $box($c,$mod) x1 y1 x2 y2
    set x [expr {($x1 + $x2) / 2.0}]
    set y [expr {($y1 + $y2) / 2.0}]
    lassign [$c bbox $item(text)] tx1 ty1 tx2 ty2
    set w [expr {$tx2 - $tx1 + 10}]
    set h [expr {$ty2 - $ty1 + 6}]
    # the module's own drawing and texts, which the bubble leaves readable
    set own [$c bbox "mod&&$mod" "modname&&$mod" "modtext&&$mod" "qlen-$mod"]
    if {$own eq ""} {
        set own $box($c,$mod)
    }
    lassign $own ox1 oy1 ox2 oy2
    set tail 7
    set above [expr {$oy1 - $tail - $h}]
    set below [expr {$oy2 + $tail}]
    # candidates as left, top and the side of the module the bubble stands on: where it is now,
    # then rows above and below, beside, and further above and below
    set side [string range [lsearch -inline -glob [$c gettags $item(rectangle)] at-*] 3 end]
    set candidates {}
    if {$side ne ""} {
        lassign [$c coords $item(rectangle)] bx1 by1
        lappend candidates [expr {$bx1 - 1}] [expr {$by1 - 1}] $side
    }
    set mid [expr {$y - $h / 2.0}]
    foreach {row rowside} [list $above above $below below side side [expr {$above - $h}] above \
                               [expr {$below + $h}] below] {
        if {$row eq "side"} {
            foreach by [list $mid [expr {$mid - $h / 2.0}] [expr {$mid + $h / 2.0}]] {
                lappend candidates [expr {$ox2 + $tail}] $by right [expr {$ox1 - $tail - $w}] $by left
            }
            continue
        }
        foreach bx [list [expr {$x - $w / 2.0}] [expr {$x - $w + 12}] [expr {$x - 12}]] {
            lappend candidates $bx $row $rowside
        }
    }
    set area [textarea $c $x $y]
    set reach [expr {$w + 2 * $h + $tail}]
    set region [list [expr {$ox1 - $reach}] [expr {$oy1 - $reach}] [expr {$ox2 + $reach}] [expr {$oy2 + $reach}]]
    set boxes [obstacles $c $region [$c find withtag $uid] bubble]
    foreach {bx1 by1 side} $candidates {
        set bx1 [expr {round($bx1)}]
        set by1 [expr {round($by1)}]
        set bx2 [expr {$bx1 + $w}]
        set by2 [expr {$by1 + $h}]
        set points [bubbletail $side $bx1 $by1 $bx2 $by2 $x $y $own]
        if {$points eq "" || ![free $bx1 $by1 $bx2 $by2 $boxes $area]} {
            continue
        }
        set xs [lmap {px py} $points {set px}]
        set ys [lmap {px py} $points {set py}]
        if {![free [tcl::mathfunc::min {*}$xs] [tcl::mathfunc::min {*}$ys] [tcl::mathfunc::max {*}$xs] \
                  [tcl::mathfunc::max {*}$ys] $boxes $area]} {
            continue
        }
        $c move $item(text) [expr {$bx1 + 5 - $tx1}] [expr {$by1 + 3 - $ty1}]
        # inset: an outline reaches a pixel beyond its coordinates
        $c coords $item(rectangle) [expr {$bx1 + 1}] [expr {$by1 + 1}] [expr {$bx2 - 1}] [expr {$by2 - 1}]
        $c coords $item(polygon) $points
        foreach old {above below right left} {
            $c dtag $item(rectangle) at-$old
        }
        $c addtag at-$side withtag $item(rectangle)
        clearnames $c [$c bbox $uid] ""
        return
    }
    $c itemconfigure $uid -state hidden
}

# The points of the tail of a bubble at bx1 by1 bx2 by2 on the given side of the module's own box,
# from the bubble's side facing the module to just short of the module's texts, pointing at x,y;
# "" when the bubble does not stand on that side.
proc ridud::mw::bubbletail {side bx1 by1 bx2 by2 x y own} {
    lassign $own ox1 oy1 ox2 oy2
    set tx [expr {min(max($x, $bx1 + 6), $bx2 - 6)}]
    set ty [expr {min(max($y, $by1 + 6), $by2 - 6)}]
    switch -- $side {
        above {
            if {$by2 > $oy1 - 3} {return ""}
            return [list [expr {$tx - 4}] [expr {$by2 - 1}] [expr {$tx + 4}] [expr {$by2 - 1}] $x [expr {$oy1 - 3}]]
        }
        below {
            if {$by1 < $oy2 + 3} {return ""}
            return [list [expr {$tx - 4}] [expr {$by1 + 1}] [expr {$tx + 4}] [expr {$by1 + 1}] $x [expr {$oy2 + 3}]]
        }
        right {
            if {$bx1 < $ox2 + 3} {return ""}
            return [list [expr {$bx1 + 1}] [expr {$ty - 4}] [expr {$bx1 + 1}] [expr {$ty + 4}] [expr {$ox2 + 3}] $y]
        }
        left {
            if {$bx2 > $ox1 - 3} {return ""}
            return [list [expr {$bx2 - 1}] [expr {$ty - 4}] [expr {$bx2 - 1}] [expr {$ty + 4}] [expr {$ox1 - 3}] $y]
        }
    }
    return ""
}

# Places anew the bubbles that cover the box.
proc ridud::mw::clearbubbles {c box} {
    if {$box ne ""} {
        placebubbles $c [$c find overlapping {*}$box]
    }
}

# Places anew the bubbles that the items belong to.
proc ridud::mw::placebubbles {c items} {
    set done {}
    foreach i $items {
        set tags [$c gettags $i]
        set uid [lsearch -inline -glob $tags bubbleid*]
        if {$uid eq "" || $uid in $done} {
            continue
        }
        lappend done $uid
        placebubble $c [string range [lsearch -inline -glob $tags bubble-*] 7 end] $uid
    }
}

proc ridud::mw::fade {c uid step} {
    # gone with its window, or replaced by a newer bubble
    if {![winfo exists $c] || [$c find withtag $uid] eq ""} {
        return
    }
    # stays for 2.5 s, then fades to the background in 10 steps
    if {$step == 0} {
        after 2500 [list ridud::mw::fade $c $uid 1]
        return
    }
    if {$step > 10} {
        $c delete $uid
        return
    }
    set f [expr {$step / 10.0}]
    foreach item [$c find withtag $uid] {
        if {[$c type $item] eq "text"} {
            $c itemconfigure $item -fill [mix #1f2a36 [bgcolor] $f]
        } else {
            $c itemconfigure $item -fill [mix #fffbe0 [bgcolor] $f] -outline [mix #8a7a20 [bgcolor] $f]
        }
    }
    after 60 [list ridud::mw::fade $c $uid [expr {$step + 1}]]
}

proc ridud::mw::mix {a b f} {
    lassign [ridud::icons::hex $a] r1 g1 b1
    lassign [ridud::icons::hex $b] r2 g2 b2
    return [format #%02x%02x%02x [expr {int($r1 + ($r2 - $r1) * $f)}] [expr {int($g1 + ($g2 - $g1) * $f)}] \
                [expr {int($b1 + ($b2 - $b1) * $f)}]]
}
