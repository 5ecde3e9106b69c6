# The graphical module window, called the network window: its creation, the clicks and tips on
# its items, and the drawing procedures the program calls for it (submodules, the enclosing
# module, connections, messages, the next-event marker, queue lengths). The program decides
# positions and sizes and calls these procedures in drawing order; they read the display strings
# (dispstr.tcl) for everything else (colours, icons, texts, queue lengths, ranges). Where message
# names and bubbles go is in netlabels.tcl, the animation in netanim.tcl.
#
# Canvas tags: every submodule item carries "dx", "mod" and the module's reference; connection
# items "dx", "conn" and the source gate's reference; messages "msg" or "msgname"; bubbles
# "bubble"; animation items "anim"; the next-event marker "nexteventmarker".
#
# The first of the network window's files that scripts.list loads: the namespace below declares
# the variables that the others share too (box, conn, frame).

namespace eval ridud::mw {
    # box($c,$modref) = x1 y1 x2 y2 of a submodule's box on canvas c
    variable box
    # text($c,$gateref) = source and destination boxes of a connection, for messages on it
    variable conn
    # frame($c) = x1 y1 x2 y2 of the enclosing module's frame, the room for message names
    variable frame
    # colours for message kinds
    variable msgcolors {red green blue white yellow cyan magenta black}
}

proc create_graphicalmodwindow {w geom} {
    set f [ridud::insp::create $w $geom]
    ridud::insp::toolbutton $w relayout rebuild "Re-layout (a new layout with the next seed)" \
        [list ridud::mw::relayout $w]
    ridud::insp::toolbutton $w output obj_module "Open the module's output window" \
        [list ridud::mw::inspectself $w 3]
    ridud::insp::toolbutton $w asobject obj_other "Inspect as object" [list ridud::mw::inspectself $w 1]
    set c $w.c
    canvas $c -background [ridud::mw::bgcolor] -highlightthickness 0 \
        -xscrollcommand [list $f.hs set] -yscrollcommand [list $f.vs set] \
        -width [ridud::px 600] -height [ridud::px 400]
    ttk::scrollbar $f.hs -orient horizontal -command [list $c xview]
    ttk::scrollbar $f.vs -orient vertical -command [list $c yview]
    grid $c -in $f -row 0 -column 0 -sticky news
    grid $f.vs -row 0 -column 1 -sticky ns
    grid $f.hs -row 1 -column 0 -sticky ew
    grid rowconfigure $f 0 -weight 1
    grid columnconfigure $f 0 -weight 1
    raise $c
    $c bind mod <Double-1> [list ridud::mw::dblclick $c]
    $c bind msg <Double-1> [list ridud::mw::dblclick $c]
    $c bind conn <Double-1> [list ridud::mw::dblclick $c]
    $c bind mod <Enter> [list ridud::mw::hover $c]
    $c bind mod <Leave> [list ridud::tip::hide]
    if {[catch {zrx_inspectorcommand $w relayout} err]} {
        messagebox Error "Error displaying network graphics: $err" error ok
    }
}

proc ridud::mw::bgcolor {} {
    return #dfe6ee
}

proc ridud::mw::relayout {w} {
    if {[catch {zrx_inspectorcommand $w relayout} err]} {
        messagebox Error "Error displaying network graphics: $err" error ok
    }
}

proc ridud::mw::inspectself {w type} {
    set ref [lindex [split [string range $w 1 end] -] 0]
    catch {zrx_inspect $ref $type}
}

# The reference among an item's tags.
proc ridud::mw::itemref {c item} {
    foreach t [$c gettags $item] {
        if {[string match ptr* $t]} {
            return $t
        }
    }
    return ""
}

proc ridud::mw::dblclick {c} {
    set ref [itemref $c current]
    if {$ref ne ""} {
        catch {zrx_inspect $ref 0}
    }
}

proc ridud::mw::hover {c} {
    set ref [itemref $c current]
    if {$ref ne "" && ![catch {zrx_getobjectinfostring $ref} info]} {
        set tip "([zrx_getobjectclassname $ref]) [zrx_getobjectfullname $ref]"
        if {$info ne ""} {
            append tip "\n$info"
        }
        catch {ridud::tip::show $c $tip}
    }
}

# Draws one submodule centred at x,y.
proc draw_submod {c mod x y name dispstr} {
    set d [ridud::mw::parseds $dispstr]
    set hasIcon [dict exists $d i]
    set img ""
    set iw 0
    set ih 0
    if {$hasIcon} {
        set iname [ridud::mw::resolve $c $mod [ridud::mw::arg $d i 0]]
        set icolor [ridud::mw::color [ridud::mw::resolve $c $mod [ridud::mw::arg $d i 1]] ""]
        set iweight [ridud::mw::arg $d i 2 30]
        if {![string is integer -strict $iweight]} {set iweight 30}
        set img [ridud::mw::icons::image $iname $icolor $iweight]
        if {$img ne ""} {
            set iw [image width $img]
            set ih [image height $img]
        } else {
            set iw 32
            set ih 32
        }
    }
    set bw 0
    set bh 0
    if {[dict exists $d b] || !$hasIcon} {
        set bw [ridud::mw::resolve $c $mod [ridud::mw::arg $d b 0 40]]
        set bh [ridud::mw::resolve $c $mod [ridud::mw::arg $d b 1 24]]
        if {![string is double -strict $bw]} {set bw 40}
        if {![string is double -strict $bh]} {set bh 24}
    }
    set sx [expr {max($iw, $bw)}]
    set sy [expr {max($ih, $bh)}]
    set x1 [expr {$x - $sx / 2.0}]
    set y1 [expr {$y - $sy / 2.0}]
    set x2 [expr {$x + $sx / 2.0}]
    set y2 [expr {$y + $sy / 2.0}]
    set ::ridud::mw::box($c,$mod) [list $x1 $y1 $x2 $y2]
    set tags [list dx mod $mod]

    if {[dict exists $d b] || !$hasIcon} {
        set shape [ridud::mw::arg $d b 2 rect]
        set fill [ridud::mw::color [ridud::mw::resolve $c $mod [ridud::mw::arg $d o 0]] #8fb8ea]
        set outline [ridud::mw::color [ridud::mw::resolve $c $mod [ridud::mw::arg $d o 1]] #34495e]
        set width [ridud::mw::resolve $c $mod [ridud::mw::arg $d o 2 2]]
        if {![string is double -strict $width]} {set width 2}
        if {$hasIcon && ![dict exists $d o]} {
            set fill ""
        }
        set item [expr {$shape eq "oval" ? "oval" : "rectangle"}]
        $c create $item $x1 $y1 $x2 $y2 -fill $fill -outline $outline -width $width -tags $tags
    }
    if {$img ne ""} {
        $c create image $x $y -image $img -anchor c -tags $tags
    } elseif {$hasIcon && $iname eq ""} {
        # an "i" tag with a colour only: a plain box in that colour
        set fill [expr {$icolor eq "" ? "#8fb8ea" : $icolor}]
        $c create rectangle $x1 $y1 $x2 $y2 -fill $fill -outline #34495e -width 2 -tags $tags
    } elseif {$hasIcon} {
        # an icon that does not exist: a grey box with a question mark
        $c create rectangle $x1 $y1 $x2 $y2 -fill #c8ced6 -outline #8a94a3 -tags $tags
        $c create text $x $y -text ? -fill #5a6473 -tags $tags
    }

    # range circle: r=radius,fill,outline,width
    if {[dict exists $d r]} {
        set r [ridud::mw::resolve $c $mod [ridud::mw::arg $d r 0]]
        if {[string is double -strict $r] && $r > 0} {
            set rfill [ridud::mw::color [ridud::mw::arg $d r 1] ""]
            set rout [ridud::mw::color [ridud::mw::arg $d r 2] black]
            set rw [ridud::mw::arg $d r 3 1]
            if {![string is double -strict $rw]} {set rw 1}
            set ri [$c create oval [expr {$x - $r}] [expr {$y - $r}] [expr {$x + $r}] [expr {$y + $r}] \
                        -fill $rfill -outline $rout -width $rw -tags [list dx range $mod]]
            $c lower $ri
        }
    }

    # name below the box
    set nameitem [$c create text $x [expr {$y2 + 2}] -text $name -anchor n -fill #1f2a36 \
                      -tags [list dx $mod modname]]

    # text: t=text,position(l/r/t),colour
    if {[dict exists $d t]} {
        set txt [ridud::mw::resolve $c $mod [ridud::mw::arg $d t 0]]
        set pos [ridud::mw::arg $d t 1 t]
        set tcol [ridud::mw::color [ridud::mw::arg $d t 2] #1b5fa8]
        switch -- $pos {
            l {set tx [expr {$x1 - 3}]; set ty $y; set anchor e}
            r {set tx [expr {$x2 + 3}]; set ty $y; set anchor w}
            default {set tx $x; set ty [expr {$y1 - 2}]; set anchor s}
        }
        $c create text $tx $ty -text $txt -anchor $anchor -fill $tcol -justify center \
            -tags [list dx $mod modtext]
    }

    # queue length: q=queuename, shown beside the name and refreshed after events
    if {[dict exists $d q]} {
        set qname [ridud::mw::arg $d q 0]
        # right of the box, and of a name wider than the box
        set qx [expr {$x2 + 3}]
        set nb [$c bbox $nameitem]
        if {[llength $nb] == 4} {
            set qx [expr {max($qx, [lindex $nb 2] + 4)}]
        }
        $c create text $qx [expr {$y2 + 2}] -text "" -anchor nw -fill #7a2b00 \
            -tags [list dx qlen qlen-$mod]
        set ::ridud::mw::qname($c,$mod) $qname
    }
}

# The frame of the enclosing module and the canvas size.
proc draw_enclosingmod {c mod name dispstr} {
    set d [ridud::mw::parseds $dispstr]
    set bb [$c bbox mod modname modtext range]
    if {$bb eq ""} {
        set bb {0 0 200 100}
    }
    lassign $bb bx1 by1 bx2 by2
    set w [ridud::mw::resolve $c $mod [ridud::mw::arg $d b 0]]
    set h [ridud::mw::resolve $c $mod [ridud::mw::arg $d b 1]]
    set x1 [expr {min(0, $bx1 - 10)}]
    set y1 [expr {min(0, $by1 - 10)}]
    set x2 [expr {[string is double -strict $w] ? max($w, $bx2 + 10) : $bx2 + 20}]
    set y2 [expr {[string is double -strict $h] ? max($h, $by2 + 10) : $by2 + 20}]
    set fill [ridud::mw::color [ridud::mw::arg $d o 0] #eef2f6]
    set outline [ridud::mw::color [ridud::mw::arg $d o 1] #34495e]
    set width [ridud::mw::arg $d o 2 2]
    if {![string is double -strict $width]} {set width 2}
    $c create rectangle $x1 $y1 $x2 $y2 -fill $fill -outline $outline -width $width -tags [list dx encl $mod]
    $c create text [expr {$x1 + 4}] [expr {$y1 + 2}] -text $name -anchor nw -fill #5a6473 \
        -tags [list dx encl]
    $c lower encl
    set ::ridud::mw::box($c,$mod) [list $x1 $y1 $x2 $y2]
    set ::ridud::mw::frame($c) [list $x1 $y1 $x2 $y2]
    $c configure -scrollregion [list [expr {$x1 - 20}] [expr {$y1 - 20}] [expr {$x2 + 20}] [expr {$y2 + 20}]]
    # the modules drawn anew may have grown texts under the bubbles still showing
    ridud::mw::placebubbles $c [$c find withtag bubble]
}

# A connection with its arrow; the ends come from the program's arrow geometry.
proc draw_connection {c gate dispstr srcmod destmod srcidx srcsize destidx destsize} {
    set d [ridud::mw::parseds $dispstr]
    set w [winfo toplevel $c]
    if {![info exists ::ridud::mw::box($c,$srcmod)] || ![info exists ::ridud::mw::box($c,$destmod)]} {
        return
    }
    set mode [ridud::mw::arg $d m 0 a]
    set words [concat $::ridud::mw::box($c,$srcmod) $::ridud::mw::box($c,$destmod) \
                   $srcidx $srcsize $destidx $destsize $mode \
                   [ridud::mw::arg $d m 1 -] [ridud::mw::arg $d m 2 -] [ridud::mw::arg $d m 3 -] \
                   [ridud::mw::arg $d m 4 -]]
    if {[catch {zrx_inspectorcommand $w arrowcoords {*}$words} coords] || [llength $coords] != 4} {
        return
    }
    set col [ridud::mw::color [ridud::mw::arg $d o 0] #34495e]
    set width [ridud::mw::arg $d o 1 1]
    if {![string is double -strict $width] || $width <= 0} {set width 1}
    set arrow [list [expr {6 + 2 * $width}] [expr {8 + 2 * $width}] [expr {3 + $width}]]
    $c create line {*}$coords -arrow last -arrowshape $arrow -fill $col -width $width \
        -tags [list dx conn $gate]
    set ::ridud::mw::conn($c,$gate) $coords
    if {[dict exists $d t]} {
        lassign $coords x1 y1 x2 y2
        $c create text [expr {($x1 + $x2) / 2.0}] [expr {($y1 + $y2) / 2.0 - 3}] \
            -text [ridud::mw::arg $d t 0] -anchor s -fill [ridud::mw::color [ridud::mw::arg $d t 2] #1b5fa8] \
            -tags [list dx conn $gate]
    }
}

# A message dot with its label at x,y.
proc ridud::mw::drawmsg {c msg x y tags} {
    set r [ridud::px 5]
    set col red
    if {[zrx_getsimoption animation_msgcolors]} {
        set h [zrx_getstringhashcode [zrx_getobjectclassname $msg]]
        set col [lindex $::ridud::mw::msgcolors [expr {$h % 8}]]
        if {$col eq "white" || $col eq "yellow"} {set col red}
    }
    set dot [$c create oval [expr {$x - $r}] [expr {$y - $r}] [expr {$x + $r}] [expr {$y + $r}] \
                 -fill $col -outline #202020 -tags [concat [lindex $tags 0] $msg]]
    # names drawn before may lie where this dot now is
    ridud::mw::clearnames $c [$c bbox $dot] $dot
    set label ""
    if {[zrx_getsimoption animation_msgclassnames]} {
        append label "([zrx_getobjectclassname $msg])"
    }
    if {[zrx_getsimoption animation_msgnames]} {
        append label [zrx_getobjectfullname $msg]
    }
    if {$label ne ""} {
        set t [$c create text [expr {$x + $r}] [expr {$y + $r}] -text $label -anchor nw -fill #202020 \
                   -tags [concat [lindex $tags 1] $msg]]
        ridud::mw::placename $c $t $dot
    }
}

# A point at fraction f along the connection that starts at gate.
proc ridud::mw::onconn {c gate f} {
    if {![info exists ::ridud::mw::conn($c,$gate)]} {
        return ""
    }
    lassign $::ridud::mw::conn($c,$gate) x1 y1 x2 y2
    return [list [expr {$x1 + ($x2 - $x1) * $f}] [expr {$y1 + ($y2 - $y1) * $f}]]
}

proc ridud::mw::center {c mod} {
    if {![info exists ::ridud::mw::box($c,$mod)]} {
        return ""
    }
    lassign $::ridud::mw::box($c,$mod) x1 y1 x2 y2
    return [list [expr {($x1 + $x2) / 2.0}] [expr {($y1 + $y2) / 2.0}]]
}

# A message that waits for its arrival over a connection: near the end of the line.
proc graphmodwin_draw_message_on_gate {c gate msg} {
    set p [ridud::mw::onconn $c $gate 0.75]
    if {$p ne ""} {
        ridud::mw::drawmsg $c $msg {*}$p {msg msgname}
    }
}

# A message sent directly to a module: on the module's box.
proc graphmodwin_draw_message_on_module {c mod msg} {
    set p [ridud::mw::center $c $mod]
    if {$p ne ""} {
        lassign $::ridud::mw::box($c,$mod) x1 y1 x2 y2
        ridud::mw::drawmsg $c $msg [expr {$x2 - 4}] [expr {$y1 + 4}] {msg msgname}
    }
}

# A red frame around the module of the next event (kind 2), or around the submodule that
# contains it (kind 1, dashed).
proc graphmodwin_draw_nexteventmarker {c mod kind} {
    if {![info exists ::ridud::mw::box($c,$mod)]} {
        return
    }
    lassign $::ridud::mw::box($c,$mod) x1 y1 x2 y2
    set dash [expr {$kind == 1 ? "4 3" : ""}]
    $c create rectangle [expr {$x1 - 3}] [expr {$y1 - 3}] [expr {$x2 + 3}] [expr {$y2 + 3}] \
        -outline #d22f27 -width 2 -dash $dash -tags nexteventmarker
}

# After each event: the queue length shown next to a submodule with a "q" tag.
proc graphmodwin_update_submod {c mod} {
    if {![info exists ::ridud::mw::qname($c,$mod)]} {
        return
    }
    set w [winfo toplevel $c]
    if {[catch {zrx_inspectorcommand $w getsubmodqlen $mod $::ridud::mw::qname($c,$mod)} len]} {
        return
    }
    if {$len ne ""} {
        set len "q:$len"
    }
    $c itemconfigure qlen-$mod -text $len
    # a longer text may now reach under a bubble or a message name
    ridud::mw::clearbubbles $c [$c bbox qlen-$mod]
    ridud::mw::clearnames $c [$c bbox qlen-$mod] ""
}

# Opens the network's graphical window after a network or run has been set up.
proc ridud::mw::open_network {} {
    if {[catch {zrx_object_systemmodule} sys] || $sys eq "ptr0"} {
        return
    }
    catch {zrx_inspect $sys 2}
}
