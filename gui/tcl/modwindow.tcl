# The graphical module window, the graphical gate window, the module output windows and the
# message window, with the drawing and animation procedures the program calls. The program
# decides positions and sizes and calls these procedures in drawing order; they read the
# display strings for everything else (colours, icons, texts, queue lengths, ranges).
#
# Canvas tags: every submodule item carries "dx", "mod" and the module's reference; connection
# items "dx", "conn" and the source gate's reference; messages "msg" or "msgname"; bubbles
# "bubble"; animation items "anim"; the next-event marker "nexteventmarker".

namespace eval ridud::mw {
    # box($c,$modref) = x1 y1 x2 y2 of a submodule's box on canvas c
    variable box
    # text($c,$gateref) = source and destination boxes of a connection, for messages on it
    variable conn
    # frame($c) = x1 y1 x2 y2 of the enclosing module's frame, the room for message names
    variable frame
    # parsed display strings, text -> dict tag -> args
    variable dscache
    array set dscache {}
    # bubbles shown so far, for their tags
    variable bubbles 0
    # colours for message kinds
    variable msgcolors {red green blue white yellow cyan magenta black}
}

#---------------------------------------------------------------------------------------------
# Display strings

# The tags of a display string as a dict: tag name -> list of arguments.
proc ridud::mw::parseds {text} {
    variable dscache
    if {[info exists dscache($text)]} {
        return $dscache($text)
    }
    set d [dict create]
    if {$text ne ""} {
        if {[string first "\\" $text] < 0} {
            foreach tag [split $text ";"] {
                set eq [string last = $tag]
                if {$eq >= 0} {
                    set name [string range $tag 0 [expr {[string first = $tag] - 1}]]
                    set args [split [string range $tag [expr {$eq + 1}] end] ,]
                } else {
                    set args [lassign [split $tag ,] name]
                }
                if {![dict exists $d $name]} {
                    dict set d $name $args
                }
            }
        } else {
            set d [parseds_escaped $text]
        }
    }
    if {[array size dscache] > 20000} {
        array unset dscache
    }
    set dscache($text) $d
    return $d
}

# The slow path, for texts with backslash escapes.
proc ridud::mw::parseds_escaped {text} {
    set d [dict create]
    set name ""
    set args {}
    set cur ""
    set inName 1
    set n [string length $text]
    for {set i 0} {$i < $n} {incr i} {
        set ch [string index $text $i]
        if {$ch eq "\\"} {
            incr i
            set nx [string index $text $i]
            switch -- $nx {
                b {append cur \b}
                f {append cur \f}
                n {append cur \n}
                r {append cur \r}
                t {append cur \t}
                x {
                    if {[regexp -start [expr {$i + 1}] {^[0-9A-Fa-f]{1,2}} $text hex]} {
                        append cur [format %c [scan $hex %x]]
                        incr i [string length $hex]
                    }
                }
                default {append cur $nx}
            }
            continue
        }
        switch -- $ch {
            ";" {
                if {$inName} {set name $cur} else {lappend args $cur}
                if {![dict exists $d $name]} {dict set d $name $args}
                set name ""; set args {}; set cur ""; set inName 1
            }
            "=" {
                if {$inName} {set name $cur}
                set args {}; set cur ""; set inName 0
            }
            "," {
                if {$inName} {set name $cur; set inName 0} else {lappend args $cur}
                set cur ""
            }
            default {append cur $ch}
        }
    }
    if {$inName} {set name $cur} else {lappend args $cur}
    if {![dict exists $d $name]} {dict set d $name $args}
    return $d
}

# Argument i of a tag, or the default when it is absent or empty.
proc ridud::mw::arg {d tag i {default ""}} {
    if {[dict exists $d $tag]} {
        set v [lindex [dict get $d $tag] $i]
        if {$v ne ""} {
            return $v
        }
    }
    return $default
}

# A "$name" argument is the value of a parameter of the module or its parent.
proc ridud::mw::resolve {c modref value} {
    if {[string index $value 0] ne "\$"} {
        return $value
    }
    set w [winfo toplevel $c]
    if {[catch {zrx_inspectorcommand $w dispstrpar $modref [string range $value 1 end] 1} v]} {
        return ""
    }
    return $v
}

# A colour of a display string: a Tk colour, "@hhssbb" (HSB), or the default.
proc ridud::mw::color {value default} {
    if {$value eq ""} {
        return $default
    }
    if {[string index $value 0] eq "@"} {
        if {![catch {zrx_hsb_to_rgb $value} rgb]} {
            return $rgb
        }
        return $default
    }
    if {[catch {winfo rgb . $value}]} {
        return $default
    }
    return $value
}

#---------------------------------------------------------------------------------------------
# Submodule icons: our own drawings, rendered on first use. The images exist from the start
# (empty, at their size), so that the program can measure them before they are drawn.

namespace eval ridud::mw::icons {
    variable defs
    variable rendered
    array set rendered {}
    set dark #34495e
    set blue #2d6cc0
    set lblue #8fb8ea
    set green #2b9a4b
    set lgreen #9bd8a9
    set orange #e07a1a
    set grey #8a94a3
    set lgrey #d9dee5
    set white #ffffff
    # name -> size in pixels and shapes on a 16 grid
    set defs(block/source) [list 40 [list \
        [list box $dark 1 3 15 13 1.5] [list box $lgreen 2 4 14 12 1] \
        [list poly $green 5 5 12 8 5 11]]]
    set defs(block/sink) [list 40 [list \
        [list box $dark 1 3 15 13 1.5] [list box $lgrey 2 4 14 12 1] \
        [list circ $dark 8 8 3.2] [list circ $lgrey 8 8 1.8]]]
    set defs(block/queue) [list 40 [list \
        [list box $dark 0.5 4 15.5 12 1] [list box $white 1.5 5 14.5 11 0.5] \
        [list box $blue 9 5.8 10.8 10.2 0.3] [list box $blue 11.4 5.8 13.2 10.2 0.3] \
        [list box $lblue 6.6 5.8 8.4 10.2 0.3]]]
    set defs(block/ifc) [list 40 [list \
        [list box $dark 1 2 15 14 1.5] [list box $lblue 2 3 14 13 1] \
        [list seg $blue 4 6 12 6 1.3] [list poly $blue 12 4 14.5 6 12 8] \
        [list seg $blue 4 10 12 10 1.3] [list poly $blue 4 8 1.5 10 4 12]]]
    set defs(block/routing) [list 40 [list \
        [list circ $dark 8 8 7] [list circ $lblue 8 8 6] \
        [list seg $blue 3.5 8 12.5 8 1.2] [list seg $blue 8 3.5 8 12.5 1.2] \
        [list circ $blue 8 8 1.8]]]
    set defs(block/process) [list 40 [list \
        [list box $dark 1 3 15 13 1.5] [list box $lgrey 2 4 14 12 1] \
        [list ring $orange 8 8 2.8 1.4] [list circ $orange 8 8 1]]]
    set defs(device/pc) [list 40 [list \
        [list box $dark 2 2 14 11 1] [list box $lblue 3 3 13 10 0.5] \
        [list box $dark 6.5 11 9.5 13] [list box $dark 4 13 12 14.5 0.5]]]
    set defs(device/server) [list 40 [list \
        [list box $dark 3.5 1 12.5 15 1] [list box $lgrey 4.5 2 11.5 14 0.5] \
        [list seg $dark 6 4.5 10 4.5 1] [list seg $dark 6 7 10 7 1] [list circ $green 8 11.5 1]]]
    set defs(abstract/compound) [list 40 [list \
        [list box $dark 1 1 15 15 1.5] [list box $lgrey 2 2 14 14 1] \
        [list box $blue 3.5 3.5 7.5 7 0.5] [list box $blue 8.5 9 12.5 12.5 0.5] \
        [list seg $dark 6 7 10 9 0.8]]]
    set defs(abstract/simple) [list 40 [list \
        [list box $dark 1 3 15 13 1.5] [list box $lblue 2 4 14 12 1]]]
    unset dark blue lblue green lgreen orange grey lgrey white
    foreach name [array names defs] {
        lassign $defs($name) size
        set px [ridud::px $size]
        image create photo $name -width $px -height $px
    }
}

# The image to draw for an icon name with optional colourising; "" for an unknown name.
proc ridud::mw::icons::image {name {color ""} {weight 30}} {
    variable defs
    variable rendered
    if {![info exists defs($name)]} {
        # an image the user created (e.g. from a file) is used as it is
        if {$name ne "" && [lsearch -exact [::image names] $name] >= 0} {
            return $name
        }
        return ""
    }
    if {![info exists rendered($name)]} {
        render $name $name {}
        set rendered($name) 1
    }
    if {$color eq ""} {
        return $name
    }
    set key $name,$color,$weight
    if {![info exists rendered($key)]} {
        set img [::image create photo]
        if {[llength [info commands zrx_colorizeimage]]
            && ![catch {$img copy $name} ] && ![catch {zrx_colorizeimage $img $color $weight}]} {
            # done by the program
        } else {
            render $img $name [list $color $weight]
        }
        set rendered($key) $img
    }
    return $rendered($key)
}

# Renders an icon's shapes into the photo img, each colour tinted towards the given colour.
proc ridud::mw::icons::render {img name tint} {
    variable defs
    lassign $defs($name) size shapes
    if {$tint ne ""} {
        lassign $tint color weight
        lassign [winfo rgb . $color] tr tg tb
        set tr [expr {$tr >> 8}]
        set tg [expr {$tg >> 8}]
        set tb [expr {$tb >> 8}]
        set w [expr {max(0, min(100, $weight)) / 100.0}]
        set tinted {}
        foreach shape $shapes {
            set rest [lassign $shape kind col]
            lassign [ridud::icons::hex $col] r g b
            set lum [expr {int(0.2126 * $r + 0.7152 * $g + 0.0722 * $b)}]
            set out "#"
            foreach old [list $r $g $b] t [list $tr $tg $tb] {
                set v [expr {int($lum * $w * $t / 128.0 + (1 - $w) * $old)}]
                append out [format %02x [expr {max(0, min(255, $v))}]]
            }
            lappend tinted [list $kind $out {*}$rest]
        }
        set shapes $tinted
    }
    set data [binary encode base64 [ridud::icons::render $shapes [ridud::px $size]]]
    $img configure -format png -data $data
}

#---------------------------------------------------------------------------------------------
# The graphical module window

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

#---------------------------------------------------------------------------------------------
# Where texts go: message names beside their dots and bubbles beside their modules, each at the
# first of its candidate places that covers nothing and lies inside the visible part of the
# enclosing module. A text with no such place is left out (hidden) until a later placement finds
# one: drawn over other texts and icons it would be no easier to read, and would hide them.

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

#---------------------------------------------------------------------------------------------
# Animation. A message moves at a speed that "animation-speed" sets, at 50 frames a second;
# the Tk event loop runs between frames, and a stop request ends the movement at once.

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

#---------------------------------------------------------------------------------------------
# The graphical gate window: the path of one connection, module by module.

proc create_graphicalgatewindow {w geom} {
    set f [ridud::insp::create $w $geom]
    ridud::insp::toolbutton $w redraw rebuild "Redraw" [list zrx_inspectorcommand $w redraw]
    set c $w.c
    canvas $c -background [ridud::mw::bgcolor] -highlightthickness 0 \
        -width [ridud::px 600] -height [ridud::px 260] -xscrollcommand [list $f.hs set]
    ttk::scrollbar $f.hs -orient horizontal -command [list $c xview]
    grid $c -in $f -row 0 -column 0 -sticky news
    grid $f.hs -row 1 -column 0 -sticky ew
    grid rowconfigure $f 0 -weight 1
    grid columnconfigure $f 0 -weight 1
    raise $c
    $c bind mod <Double-1> [list ridud::mw::dblclick $c]
    $c bind gate <Double-1> [list ridud::mw::dblclick $c]
    after idle [list catch [list zrx_inspectorcommand $w redraw]]
}

# Gate number n of the path, inside its module; the level nests modules like brackets.
proc draw_module_gate {c mod gate modpath gatename n level type inspected} {
    set step [ridud::px 150]
    set x [expr {[ridud::px 70] + $n * $step}]
    set cy [ridud::px 140]
    set half [expr {[ridud::px 100] - $level * [ridud::px 18]}]
    if {$half < [ridud::px 30]} {set half [ridud::px 30]}
    set gs [ridud::px 6]
    # the module: a box on the gate's side of the connection line
    if {$type eq "O"} {
        set mx1 [expr {$x - [ridud::px 70]}]
        set mx2 $x
    } else {
        set mx1 $x
        set mx2 [expr {$x + [ridud::px 70]}]
    }
    $c create rectangle $mx1 [expr {$cy - $half}] $mx2 [expr {$cy + $half}] \
        -fill #eef2f6 -outline #34495e -width 2 -tags [list mod $mod]
    $c create text [expr {($mx1 + $mx2) / 2.0}] [expr {$cy - $half - 3}] -text $modpath -anchor s \
        -fill #1f2a36 -tags [list mod $mod]
    set fill [expr {$inspected ? "#d22f27" : "#34495e"}]
    $c create rectangle [expr {$x - $gs}] [expr {$cy - $gs}] [expr {$x + $gs}] [expr {$cy + $gs}] \
        -fill $fill -outline $fill -tags [list gate $gate]
    # the gate's name inside its module, clear of the connection's texts
    if {$type eq "O"} {
        set lx [expr {$x - $gs - 3}]
        set anchor e
    } else {
        set lx [expr {$x + $gs + 3}]
        set anchor w
    }
    $c create text $lx $cy -text $gatename -anchor $anchor -fill #1f2a36 -tags [list gate $gate]
    set ::ridud::mw::gatepos($c,$gate) [list $x $cy]
    $c configure -scrollregion [list [ridud::px -20] 0 [expr {$x + $step}] [expr {2 * $cy}]]
}

proc draw_conn {c gate next channel dispstr} {
    if {![info exists ::ridud::mw::gatepos($c,$gate)] || ![info exists ::ridud::mw::gatepos($c,$next)]} {
        return
    }
    set d [ridud::mw::parseds $dispstr]
    lassign $::ridud::mw::gatepos($c,$gate) x1 y1
    lassign $::ridud::mw::gatepos($c,$next) x2 y2
    set gs [ridud::px 6]
    set col [ridud::mw::color [ridud::mw::arg $d o 0] #34495e]
    set coords [list [expr {$x1 + $gs}] $y1 [expr {$x2 - $gs}] $y2]
    $c create line {*}$coords -arrow last -fill $col -width 2 -tags [list conn $gate]
    set ::ridud::mw::conn($c,$gate) $coords
    if {$channel ne ""} {
        $c create text [expr {($x1 + $x2) / 2.0}] [expr {$y1 - 6}] -text [string trim $channel] -anchor s \
            -fill #1b5fa8 -tags [list conn $gate]
    }
}

#---------------------------------------------------------------------------------------------
# Module output windows and the message window

proc ridud::mw::textwindow {w geom title} {
    set f [ridud::insp::create $w $geom]
    text $f.text -wrap none -yscrollcommand [list $f.vs set] -width 80 -height 20 -borderwidth 0
    ttk::scrollbar $f.vs -orient vertical -command [list $f.text yview]
    grid $f.text -row 0 -column 0 -sticky news
    grid $f.vs -row 0 -column 1 -sticky ns
    grid rowconfigure $f 0 -weight 1
    grid columnconfigure $f 0 -weight 1
    $f.text tag configure event -foreground #1b5fa8
    $f.text tag configure log -foreground #7a8594
    ridud::main::readonly $f.text
    if {$title ne ""} {
        $f.text insert end "$title\n" event
    }
    return $f.text
}

proc create_simplemodulewindow {w geom} {
    ridud::mw::textwindow $w $geom ""
}

proc create_compoundmodulewindow {w geom} {
    ridud::mw::textwindow $w $geom ""
}

# The message window: a trace of every message sent and delivered.
proc ridud::mw::messagewindow {} {
    set w .messagewindow
    if {[winfo exists $w]} {
        wm deiconify $w
        raise $w
        return $w
    }
    toplevel $w
    wm title $w "[wm title .] - Messages"
    # closing only hides it: the trace goes on and is there when it is opened again
    wm protocol $w WM_DELETE_WINDOW [list wm withdraw $w]
    ttk::frame $w.main
    pack $w.main -fill both -expand 1
    text $w.main.text -wrap none -yscrollcommand [list $w.main.vs set] -width 90 -height 20 -borderwidth 0
    ridud::main::readonly $w.main.text
    ttk::scrollbar $w.main.vs -orient vertical -command [list $w.main.text yview]
    grid $w.main.text -row 0 -column 0 -sticky news
    grid $w.main.vs -row 0 -column 1 -sticky ns
    grid rowconfigure $w.main 0 -weight 1
    grid columnconfigure $w.main 0 -weight 1
    return $w
}

# Opens the network's graphical window after a network or run has been set up.
proc ridud::mw::open_network {} {
    if {[catch {zrx_object_systemmodule} sys] || $sys eq "ptr0"} {
        return
    }
    catch {zrx_inspect $sys 2}
}
