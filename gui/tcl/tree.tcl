# The object tree: the simulation object and, below it, whatever the objects
# own. Items are keyed by the object references the program hands out;
# children are fetched only for open items, and every refresh starts again
# from the simulation object, so no reference is used after its owner has
# stopped listing it.

namespace eval ridud::tree {
    variable w ""
    # open the network's top module when it first appears
    variable openSystem 1
    # widest name and class seen in this refresh, for sizing the columns
    variable widest
    # item under the mouse pointer
    variable hovered ""
}

proc ridud::tree::create {parent} {
    variable w
    ttk::frame $parent
    set w $parent.tree
    ttk::treeview $w -columns {class info} -selectmode browse \
        -yscrollcommand [list $parent.vsb set] -xscrollcommand [list $parent.hsb set]
    ttk::scrollbar $parent.vsb -orient vertical -command [list $w yview]
    ttk::scrollbar $parent.hsb -orient horizontal -command [list $w xview]
    $w heading #0 -text "Object" -anchor w
    $w heading class -text "Class" -anchor w
    $w heading info -text "Info" -anchor w
    $w column #0 -width [ridud::px 160] -minwidth [ridud::px 80] -stretch 0
    $w column class -width [ridud::px 100] -minwidth [ridud::px 50] -stretch 0
    $w column info -width [ridud::px 100] -minwidth [ridud::px 50] -stretch 1
    grid $w $parent.vsb -sticky nsew
    grid $parent.hsb -sticky we
    grid columnconfigure $parent 0 -weight 1
    grid rowconfigure $parent 0 -weight 1
    bind $w <<TreeviewOpen>> [list ridud::tree::opened]
    # double click or Enter opens the object's inspector
    bind $w <Double-1> [list ridud::tree::inspect %x %y]
    bind $w <Return> [list ridud::tree::inspect]
    bind $w <KP_Enter> [list ridud::tree::inspect]
    # the info column is often too narrow: the whole line shows on hover
    bind $w <Motion> [list ridud::tree::hover %x %y]
    bind $w <Leave> {set ridud::tree::hovered ""; ridud::tip::hide}
    return $parent
}

proc ridud::tree::clear {} {
    variable w
    variable openSystem
    if {$w ne "" && [winfo exists $w]} {
        $w delete [$w children {}]
    }
    set openSystem 1
}

proc ridud::tree::hover {x y} {
    variable w
    variable hovered
    set item [$w identify item $x $y]
    if {$item eq $hovered} {
        return
    }
    set hovered $item
    ridud::tip::hide
    if {$item eq "" || [string match "~*" $item]} {
        return
    }
    lassign [$w item $item -values] class info
    set text "[$w item $item -text] ($class)"
    if {$info ne ""} {
        append text "\n$info"
    }
    set ridud::tip::texts($w) $text
    ridud::tip::schedule $w
}

# Fills the children of an item when the user opens it. The event comes before the treeview
# marks the item open, and a refresh of a closed item puts its placeholder back: the item is
# marked open first.
proc ridud::tree::opened {} {
    variable w
    set item [$w focus]
    if {$item ne "" && ![string match "~*" $item]} {
        $w item $item -open 1
        updateTreeManager
    }
}

proc ridud::tree::inspect {{x ""} {y ""}} {
    variable w
    set item [expr {$x eq "" ? [$w focus] : [$w identify item $x $y]}]
    if {$item ne "" && ![string match "~*" $item]} {
        ridud::insp::open $item
    }
}

# Widens the name and class columns to what they show, within limits.
proc ridud::tree::fitcolumns {} {
    variable w
    variable widest
    foreach {col key limit} {#0 name 340 class class 200} {
        set width [expr {min($widest($key), [ridud::px $limit])}]
        if {$width > [$w column $col -width]} {
            $w column $col -width $width
        }
    }
    # give the tree pane room for its columns, up to 45% of the window
    set pane [winfo parent $w]
    if {[winfo exists .body] && [winfo ismapped .body] && [lsearch [.body panes] $pane] == 0} {
        set need [expr {[$w column #0 -width] + [$w column class -width] + [ridud::px 130]}]
        set room [expr {int([winfo width .body] * 0.45)}]
        set want [expr {min($need, $room)}]
        if {$want > [.body sashpos 0]} {
            .body sashpos 0 $want
        }
    }
}

# One item's texts, icon and expand marker for the object ref.
proc ridud::tree::describe {ref} {
    set name [zrx_getobjectfullname $ref]
    set class [zrx_getobjectclassname $ref]
    set base [zrx_getobjectbaseclass $ref]
    set info [zrx_getobjectinfostring $ref]
    # one line in the table
    set info [string map {\n " " \t " "} $info]
    return [list $name $class $info [ridud::icons::forclass $base $class]]
}

# Makes the children of item (parent "" is the root) match the children of ref.
proc ridud::tree::sync {item ref {depth 0}} {
    variable w
    variable widest
    if {$item eq ""} {
        set kids [list $ref]
    } else {
        set kids {}
        foreach k [zrx_getchildobjects $ref] {
            if {$k ne "ptr0"} {
                lappend kids $k
            }
        }
    }
    set wanted [dict create]
    foreach k $kids {
        dict set wanted $k 1
    }
    foreach old [$w children $item] {
        if {![dict exists $wanted $old]} {
            $w delete $old
        }
    }
    set i 0
    foreach k $kids {
        lassign [describe $k] name class info icon
        set nw [expr {($depth + 1) * [ridud::px 18] + [ridud::px 26] + [font measure TkDefaultFont $name]}]
        set widest(name) [expr {max($widest(name), $nw)}]
        set widest(class) [expr {max($widest(class), [font measure TkDefaultFont $class] + [ridud::px 16])}]
        if {[$w exists $k]} {
            if {[$w parent $k] ne $item || [$w index $k] != $i} {
                $w move $k $item $i
            }
            $w item $k -text $name -values [list $class $info] -image $icon
        } else {
            $w insert $item $i -id $k -text $name -values [list $class $info] -image $icon
        }
        if {[zrx_haschildobjects $k]} {
            if {[$w item $k -open]} {
                sync $k $k [expr {$depth + 1}]
            } else {
                # closed: a placeholder gives it an expand marker; its real
                # children are fetched when it is opened
                set marker "~$k"
                foreach c [$w children $k] {
                    if {$c ne $marker} {
                        $w delete $c
                    }
                }
                if {![$w exists $marker]} {
                    $w insert $k end -id $marker -text "..."
                }
            }
        } else {
            set children [$w children $k]
            if {[llength $children] > 0} {
                $w delete $children
            }
            $w item $k -open 0
        }
        incr i
    }
}

proc updateTreeManager {} {
    variable ridud::tree::w
    variable ridud::tree::openSystem
    variable ridud::tree::widest
    if {$w eq "" || ![winfo exists $w]} {
        return
    }
    array set widest {name 0 class 0}
    set sim [zrx_object_simulation]
    if {![$w exists $sim]} {
        # a first look shows what the simulation holds
        ridud::tree::sync {} $sim
        $w item $sim -open 1
    }
    if {$openSystem} {
        set sys [zrx_object_systemmodule]
        if {$sys ne "ptr0"} {
            ridud::tree::sync {} $sim
            if {[$w exists $sys]} {
                $w item $sys -open 1
                set openSystem 0
            }
        }
    }
    ridud::tree::sync {} $sim
    ridud::tree::fitcolumns
}
