# Message names and bubbles on the network window overprint nothing. During animated runs (normal
# mode) and between steps, at many moments, on networks with fixed positions (two close chains of
# modules in twochains.ned, the example, two sources squeezed between modules in squeezed.ned) and
# on networks laid out by the spring embedder (laidout.ned: plain boxes, submodule vectors, a dense
# ring whose links run in every direction): every message name shown keeps clear of the module
# icons, module names, the modules' texts and queue lengths, connection texts, bubbles, the other
# message names and dots, stays beside its own dot and inside the visible part of the enclosing
# module; a name left out for want of room still has its dot shown; every bubble keeps clear of
# every module's icon and texts, of the other bubbles and of the names, and stays inside too, also
# when every module bubbles at once among waiting names; a bubble with room beside its module only
# stands there; queue lengths stand clear of module names. Boxes are the canvas items' bounding
# boxes.
set here [file dirname [info script]]
source [file join $here guitest.tcl]

# An error in an event handler fails the test instead of waiting in a dialog.
proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

# Whether two boxes x1 y1 x2 y2 share more than an edge.
proc overlaps {a b} {
    lassign $a ax1 ay1 ax2 ay2
    lassign $b bx1 by1 bx2 by2
    return [expr {$ax1 < $bx2 && $bx1 < $ax2 && $ay1 < $by2 && $by1 < $ay2}]
}

proc inside {a b} {
    lassign $a ax1 ay1 ax2 ay2
    lassign $b bx1 by1 bx2 by2
    return [expr {$ax1 >= $bx1 && $ay1 >= $by1 && $ax2 <= $bx2 && $ay2 <= $by2}]
}

# The gap between two boxes (0 when they touch or overlap).
proc gap {a b} {
    lassign $a ax1 ay1 ax2 ay2
    lassign $b bx1 by1 bx2 by2
    set dx [expr {max(0, $bx1 - $ax2, $ax1 - $bx2)}]
    set dy [expr {max(0, $by1 - $ay2, $ay1 - $by2)}]
    return [expr {hypot($dx, $dy)}]
}

proc ref {c item} {
    foreach t [$c gettags $item] {
        if {[string match ptr* $t]} {
            return $t
        }
    }
    return ""
}

proc hastag {c item tag} {
    return [expr {[lsearch -exact [$c gettags $item] $tag] >= 0}]
}

# The part of the enclosing module that is on the screen.
proc visiblearea {c} {
    set encl {}
    foreach i [$c find withtag encl] {
        if {[$c type $i] eq "rectangle"} {
            set encl [$c coords $i]
        }
    }
    lassign $encl ex1 ey1 ex2 ey2
    set vx1 [$c canvasx 0]
    set vy1 [$c canvasy 0]
    set vx2 [$c canvasx [winfo width $c]]
    set vy2 [$c canvasy [winfo height $c]]
    return [list [expr {max($ex1, $vx1)}] [expr {max($ey1, $vy1)}] [expr {min($ex2, $vx2)}] \
                [expr {min($ey2, $vy2)}]]
}

# Where box b stands against box own: "above", "below", "left", "right" or "on".
proc side {b own} {
    lassign $b x1 y1 x2 y2
    lassign $own ox1 oy1 ox2 oy2
    if {$y2 <= $oy1} {return above}
    if {$y1 >= $oy2} {return below}
    if {$x1 >= $ox2} {return right}
    if {$x2 <= $ox1} {return left}
    return on
}

proc union {boxes} {
    lassign [lindex $boxes 0] x1 y1 x2 y2
    foreach b $boxes {
        lassign $b bx1 by1 bx2 by2
        set x1 [expr {min($x1, $bx1)}]
        set y1 [expr {min($y1, $by1)}]
        set x2 [expr {max($x2, $bx2)}]
        set y2 [expr {max($y2, $by2)}]
    }
    return [list $x1 $y1 $x2 $y2]
}

# Records a fault once, with the first message name it was seen with ("%s" in what) and where.
proc note {what {name ""} {where ""}} {
    set key [string map {%s "a message name"} $what]
    if {![dict exists $::problems $key]} {
        dict set ::problems $key [string trim "[string map [list %s '$name'] $what] $where"]
    }
}

# The items on canvas c by what they are, as a dict: "stuff" the drawings and texts of every
# module (description box ...), "marks" the connection texts and the enclosing module's name (the
# same), "own" module reference -> the boxes of its drawing and texts, "names" the message names
# shown (item, box, message reference, box of its dot), "dots" the message dots, moving or
# waiting, "bubbles" bubble tag -> its items shown, "qlens" the queue lengths shown, "modnames"
# the items a queue length keeps clear of. A name is left out when hidden; one whose dot does not
# show is noted.
proc survey {c} {
    set s [dict create stuff {} marks {} own {} names {} dots {} bubbles {} qlens {} modnames {}]
    set own {}
    set bubbles {}
    set dotshown {}
    set candidates {}
    foreach i [$c find all] {
        set tags [$c gettags $i]
        set type [$c type $i]
        set hidden [expr {[$c itemcget $i -state] eq "hidden"}]
        set text [expr {$type eq "text" ? [$c itemcget $i -text] : ""}]
        set shown [expr {!$hidden && ($type ne "text" || $text ne "")}]
        set ref [lsearch -inline -glob $tags ptr*]
        if {"bubble" in $tags} {
            if {$shown} {
                dict lappend bubbles [lsearch -inline -glob $tags bubbleid*] $i
            }
        } elseif {"msgname" in $tags || ("anim" in $tags && $type eq "text")} {
            lappend candidates $i $ref $shown
        } elseif {$type eq "oval" && ("msg" in $tags || "anim" in $tags)} {
            dict lappend s dots $i
            if {$shown} {
                dict set dotshown $ref [$c bbox $i]
            }
        } elseif {"mod" in $tags} {
            dict lappend s stuff "the drawing of [zrx_getobjectfullname $ref]" [$c bbox $i]
            dict lappend s modnames $i
            dict lappend own $ref [$c bbox $i]
        } elseif {$type eq "text" && $shown && ("modname" in $tags || "modtext" in $tags || "qlen" in $tags)} {
            dict lappend s stuff "the text '$text'" [$c bbox $i]
            if {"qlen" in $tags} {
                dict lappend s qlens $i
                set ref [string range [lsearch -inline -glob $tags qlen-*] 5 end]
            }
            if {"modname" in $tags} {
                dict lappend s modnames $i
            }
            dict lappend own $ref [$c bbox $i]
        } elseif {$type eq "text" && $shown && ("conn" in $tags || "encl" in $tags)} {
            dict lappend s marks "the text '$text'" [$c bbox $i]
        }
    }
    dict set s own $own
    dict set s bubbles $bubbles
    foreach {i ref shown} $candidates {
        if {![dict exists $dotshown $ref]} {
            note "%s has no dot shown" [$c itemcget $i -text]
        } elseif {$shown} {
            dict lappend s names [list $i [$c bbox $i] $ref [dict get $dotshown $ref]]
        } else {
            incr ::leftout
        }
    }
    return $s
}

# Checks the message names and bubbles on canvas c as they are now.
proc check_moment {c} {
    incr ::moments
    set area [visiblearea $c]
    set s [survey $c]
    set stuff [dict get $s stuff]
    set bubbleboxes {}
    dict for {b items} [dict get $s bubbles] {
        foreach i $items {
            lappend bubbleboxes $b [$c bbox $i]
        }
    }
    set fixed [concat $stuff [dict get $s marks] [concat {*}[lmap {b box} $bubbleboxes {list "a bubble" $box}]]]
    set names [dict get $s names]
    if {[llength $names] >= 2} {
        incr ::crowded
    }
    incr ::namesseen [llength $names]
    foreach entry $names {
        lassign $entry n box r own
        set text [$c itemcget $n -text]
        set how [expr {[hastag $c $n anim] ? "moving" : "waiting"}]
        lassign $box x1 y1 x2 y2
        if {[gap $box $own] > 3 * ($y2 - $y1)} {
            note "%s is not beside its dot" $text
        }
        if {![inside $box $area]} {
            note "%s is not inside the visible part of the enclosing module" $text
        }
        foreach {what b} $fixed {
            if {[overlaps $box $b]} {
                note "%s covers $what" $text "($how) at $box, it at $b"
            }
        }
        foreach other $names {
            lassign $other m mbox
            if {$m > $n && [overlaps $box $mbox]} {
                note "%s and another message name overprint each other" $text \
                    "'[$c itemcget $m -text]' ($how) at $box and $mbox"
            }
        }
        foreach d [dict get $s dots] {
            if {[ref $c $d] ne $r && [overlaps $box [$c bbox $d]]} {
                note "%s covers the dot of another message" $text
            }
        }
    }
    # A queue length stands clear of the module names and drawings around it; on a laid-out
    # network of its own module's, as the layout alone keeps the others apart.
    foreach q [dict get $s qlens] {
        set mod [string range [lsearch -inline -glob [$c gettags $q] qlen-*] 5 end]
        foreach i [dict get $s modnames] {
            if {$::laidout && [ref $c $i] ne $mod} {
                continue
            }
            if {[overlaps [$c bbox $q] [$c bbox $i]]} {
                note "the queue length of [zrx_getobjectfullname $mod] runs into\
                    [expr {[hastag $c $i mod] ? "a module's drawing" : "the name '[$c itemcget $i -text]'"}]"
            }
        }
    }
    # The bubbles shown keep clear of every module's drawing and texts, of each other and of the
    # names; some must stand on a given side of their module.
    dict for {b items} [dict get $s bubbles] {
        incr ::bubbles
        set mod [string range [lsearch -inline -glob [$c gettags [lindex $items 0]] bubble-*] 7 end]
        set name [zrx_getobjectfullname $mod]
        foreach i $items {
            set box [$c bbox $i]
            if {![inside $box $area]} {
                note "a bubble of $name is not inside the visible part"
            }
            foreach {what m} $stuff {
                if {[overlaps $box $m]} {
                    note "a bubble of $name covers $what" "" "([$c type $i] at $box, it at $m)"
                }
            }
            foreach {other obox} $bubbleboxes {
                if {$other ne $b && [overlaps $box $obox]} {
                    note "a bubble of $name and another bubble overprint each other" "" "at $box and $obox"
                }
            }
            foreach entry $names {
                lassign $entry n nbox
                if {[overlaps $box $nbox]} {
                    note "a bubble of $name and a message name overprint each other" "" \
                        "'[$c itemcget $n -text]' at $nbox, the bubble at $box"
                }
            }
            if {[dict exists $::sides $name] && [$c type $i] eq "rectangle"} {
                set where [side $box [union [dict get $s own $mod]]]
                if {$where ne [dict get $::sides $name]} {
                    note "a bubble of $name stands $where its module, not [dict get $::sides $name] it"
                } else {
                    dict incr ::besides $name
                }
            }
        }
    }
    if {!$::busyshot && [dict size [dict get $s bubbles]] > 0 && [llength $names] >= 2} {
        set ::busyshot 1
        bgshot [winfo toplevel $c] $::label-busy.png
    }
}

proc watch {c} {
    if {[winfo exists $c]} {
        check_moment $c
    }
    set ::watching [after 20 [list watch $c]]
}

proc watchshot {c w label} {
    if {!$::watchshot && [llength [$c find withtag anim]] > 0 && [llength [$c find withtag msgname]] > 0} {
        set ::watchshot 1
        bgshot $w $label-name-moving.png
    }
    set ::shotting [after 20 [list watchshot $c $w $label]]
}

# Runs the network now set up in its window w, animated for a number of events, then step by
# step, then animated again, checking all along. Options: "crowd" names waiting at once for the
# screenshot, "events" and "steps", "quicksteps" 1 to step without animating the moves (the names
# waiting between steps are checked either way), "sides" module full name -> the side of it on which its
# bubbles must stand, "laidout" 1 for a network laid out by the spring embedder, where other
# modules' drawings may come close to a queue length.
proc exercise {w label options} {
    set o [dict merge {crowd 2 events 30 steps 40 quicksteps 1 sides {} laidout 0} $options]
    set c $w.c
    set ::label $label
    set ::problems [dict create]
    set ::sides [dict get $o sides]
    set ::laidout [dict get $o laidout]
    set ::besides [dict create]
    set ::moments 0
    set ::crowded 0
    set ::namesseen 0
    set ::leftout 0
    set ::bubbles 0
    set ::busyshot 0
    update
    watch $c
    zrx_run normal 0 [expr {[eventnum] + [dict get $o events]}]
    after cancel $::watching
    if {[dict get $o quicksteps]} {
        zrx_setsimoption animation_enabled 0
    }
    set shot 0
    for {set i 0} {$i < [dict get $o steps]} {incr i} {
        zrx_onestep
        update
        check_moment $c
        if {!$shot && [llength [$c find withtag msgname]] >= [dict get $o crowd]} {
            bgshot $w $label-names-waiting.png
            set shot 1
        }
    }
    zrx_setsimoption animation_enabled 1
    # one moment of a name moving among waiting names is captured too
    set ::watchshot 0
    watchshot $c $w $label
    watch $c
    zrx_run normal 0 [expr {[eventnum] + [dict get $o events] / 3}]
    after cancel $::watching
    after cancel $::shotting
    # a bubble from every module in turn, among the names waiting: the names make way
    foreach mod [lsort -unique [lmap i [$c find withtag mod] {ref $c $i}]] {
        graphmodwin_bubble $c $mod "a word from [zrx_getobjectfullname $mod]"
        check_moment $c
    }
    puts "$label: $::moments moments, $::crowded with two names or more, $::namesseen names shown,\
        $::leftout left out, $::bubbles bubbles"
    check "$label: message names and bubbles overprint nothing" {} [dict values $::problems]
    check_true "$label: many moments checked ($::moments)" {$::moments >= 100}
    check_true "$label: two or more names at once at some moments ($::crowded)" {$::crowded >= 10}
    check_true "$label: bubbles checked ($::bubbles)" {$::bubbles >= 1}
    dict for {name where} $::sides {
        check_true "$label: bubbles of $name seen $where it" {[dict exists $::besides $name]}
    }
}

run_tests {
    foreach {key value} {animation_enabled 1 animation_msgnames 1 animation_msgclassnames 1 bubbles 1
        animation_speed 3} {
        zrx_setsimoption $key $value
    }

    # Two chains: the whole network on the screen.
    set w .[zrx_object_systemmodule]-2
    check_true "the network window is open" {[winfo exists $w]}
    wm geometry $w 640x460
    exercise $w twochains {crowd 3 events 90 steps 80 quicksteps 0}

    # network, window size, options
    foreach {net geometry options} {
        ppnet 560x330 {events 90 steps 80 quicksteps 0}
        squeezed 700x520 {events 24 steps 30 sides {srcL right srcR left}}
        chainslaidout 560x420 {crowd 3 laidout 1}
        fourlines 560x580 {crowd 3 laidout 1}
        densering 660x500 {crowd 3 laidout 1}
    } {
        zrx_newnetwork $net
        set w [zrx_inspect [zrx_object_systemmodule] 2]
        wm geometry $w $geometry
        exercise $w $net $options
    }
    bgshots_wait
}
