# Display strings and submodule icons, for the network window and the gate window: parsing a
# display string into its tags, reading their arguments, "$name" parameter references and
# colours; and the icons (our own drawings) that submodules show.

namespace eval ridud::mw {
    # parsed display strings, text -> dict tag -> args
    variable dscache
    array set dscache {}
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
