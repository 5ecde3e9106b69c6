# Message names and bubbles on the network window overprint nothing. During animated runs of two
# close chains of modules (twochains.ned) and of the example, at many moments (while messages
# move, and between steps), every message name keeps clear of the module icons, module names,
# the modules' texts and queue lengths, connection texts, the other message names and dots, stays
# beside its own dot and inside the visible part of the enclosing module; every bubble keeps clear
# of its module's icon and texts and stays inside too; queue lengths stand clear of module names.
# Boxes are the canvas items' bounding boxes.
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

# What a message name must keep clear of: description -> box.
proc obstacles {c} {
    set out {}
    foreach i [$c find all] {
        set type [$c type $i]
        if {[hastag $c $i mod]} {
            lappend out "the drawing of [zrx_getobjectfullname [ref $c $i]]" [$c bbox $i]
        } elseif {$type eq "text" && [$c itemcget $i -text] ne ""
                  && ([hastag $c $i modname] || [hastag $c $i modtext] || [hastag $c $i qlen]
                      || [hastag $c $i conn] || [hastag $c $i encl])} {
            lappend out "the text '[$c itemcget $i -text]'" [$c bbox $i]
        }
    }
    return $out
}

# Records a fault once, with the first message name it was seen with ("%s" in what) and where.
proc note {what {name ""} {where ""}} {
    set key [string map {%s "a message name"} $what]
    if {![dict exists $::problems $key]} {
        dict set ::problems $key [string trim "[string map [list %s '$name'] $what] $where"]
    }
}

# Checks the message names and bubbles on canvas c as they are now.
proc check_moment {c} {
    incr ::moments
    set area [visiblearea $c]
    set fixed [obstacles $c]
    set names {}
    set dots {}
    foreach i [$c find all] {
        set type [$c type $i]
        if {$type eq "text" && ([hastag $c $i msgname] || [hastag $c $i anim])} {
            lappend names $i
        } elseif {$type eq "oval" && [hastag $c $i msg]} {
            lappend dots $i
        }
    }
    if {[llength $names] >= 2} {
        incr ::crowded
    }
    incr ::namesseen [llength $names]
    foreach n $names {
        set box [$c bbox $n]
        set text [$c itemcget $n -text]
        set r [ref $c $n]
        set own {}
        foreach d [$c find withtag $r] {
            if {[$c type $d] eq "oval"} {
                set own [$c bbox $d]
            }
        }
        if {$own eq ""} {
            note "%s has no dot" $text
            continue
        }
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
        foreach m $names {
            if {$m > $n && [overlaps $box [$c bbox $m]]} {
                note "%s and another message name overprint each other" $text \
                    "'[$c itemcget $m -text]' ($how) at $box and [$c bbox $m]"
            }
        }
        foreach d $dots {
            if {[ref $c $d] ne $r && [overlaps $box [$c bbox $d]]} {
                note "%s covers the dot of another message" $text
            }
        }
    }
    # A queue length stands clear of the module names and drawings around it.
    foreach q [$c find withtag qlen] {
        if {[$c itemcget $q -text] eq ""} {
            continue
        }
        foreach i [$c find all] {
            if {([hastag $c $i mod] || [hastag $c $i modname]) && [overlaps [$c bbox $q] [$c bbox $i]]} {
                set mod [string range [lsearch -inline -glob [$c gettags $q] qlen-*] 5 end]
                note "the queue length of [zrx_getobjectfullname $mod] runs into\
                    [expr {[hastag $c $i mod] ? "a module's drawing" : "the name '[$c itemcget $i -text]'"}]"
            }
        }
    }
    foreach b [lsort -unique [lmap i [$c find withtag bubble] {
        lsearch -inline -glob [$c gettags $i] bubble-*}]] {
        incr ::bubbles
        set mod [string range $b 7 end]
        set modbox {}
        foreach i [$c find withtag $mod] {
            if {[hastag $c $i mod] || ([$c type $i] eq "text" && [$c itemcget $i -text] ne "")} {
                lappend modbox [$c bbox $i]
            }
        }
        foreach i [$c find withtag "qlen-$mod"] {
            if {[$c itemcget $i -text] ne ""} {
                lappend modbox [$c bbox $i]
            }
        }
        foreach i [$c find withtag $b] {
            set box [$c bbox $i]
            if {![inside $box $area]} {
                note "a bubble of [zrx_getobjectfullname $mod] is not inside the visible part"
            }
            foreach m $modbox {
                if {[overlaps $box $m]} {
                    note "a bubble of [zrx_getobjectfullname $mod] covers the module's icon or texts" "" \
                        "[$c type $i] at $box, it at $m"
                }
            }
        }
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

# Runs the network now set up in its window w, animated, then step by step, checking all along.
proc exercise {w label crowd} {
    set c $w.c
    set ::problems [dict create]
    set ::moments 0
    set ::crowded 0
    set ::namesseen 0
    set ::bubbles 0
    update
    watch $c
    zrx_run normal 0 [expr {[eventnum] + 90}]
    after cancel $::watching
    set shot 0
    for {set i 0} {$i < 80} {incr i} {
        zrx_onestep
        update
        check_moment $c
        if {!$shot && [llength [$c find withtag msgname]] >= $crowd} {
            bgshot $w $label-names-waiting.png
            set shot 1
        }
    }
    # one moment of a name moving among waiting names is captured too
    set ::watchshot 0
    watchshot $c $w $label
    watch $c
    zrx_run normal 0 [expr {[eventnum] + 30}]
    after cancel $::watching
    after cancel $::shotting
    check "$label: message names and bubbles overprint nothing" {} [dict values $::problems]
    check_true "$label: many moments checked ($::moments)" {$::moments >= 100}
    check_true "$label: two or more names at once at some moments ($::crowded)" {$::crowded >= 10}
    check_true "$label: bubbles checked ($::bubbles)" {$::bubbles >= 1}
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
    exercise $w twochains 3

    # The example, its window narrower than the network: names near the sink stay on the screen.
    zrx_newnetwork ppnet
    set w [zrx_inspect [zrx_object_systemmodule] 2]
    wm geometry $w 560x330
    exercise $w ppnet 2
    bgshots_wait
}
