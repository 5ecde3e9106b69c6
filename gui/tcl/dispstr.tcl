# Display strings and submodule icons, for the network window and the gate window: parsing a
# display string into its tags, reading their arguments, "$name" parameter references and
# colours; the text that the inspectors' display-string fields show; and the icons (our own
# drawings) that submodules show.

namespace eval ridud::mw {
    # parsed display strings, text -> dict tag -> args
    variable dscache
    array set dscache {}
    # The pieces of display-string text: "\x" with its hexadecimal digits, another escape (a
    # backslash with the character after it, or alone at the very end), a separator, or a run of
    # other characters.
    variable dstokens {\\x[0-9A-Fa-f]{0,2}|\\.?|[;,=]|[^\\;,=]+}
    # Runs of bytes (characters of codes 0 to 255) that are valid UTF-8: a character of at most
    # U+10FFFF, neither overlong nor a surrogate. Anything else is one byte per match.
    variable utf8runs [join {
        {(?:[\u00c2-\u00df][\u0080-\u00bf]}
        {\u00e0[\u00a0-\u00bf][\u0080-\u00bf]}
        {[\u00e1-\u00ec\u00ee\u00ef][\u0080-\u00bf]{2}}
        {\u00ed[\u0080-\u009f][\u0080-\u00bf]}
        {\u00f0[\u0090-\u00bf][\u0080-\u00bf]{2}}
        {[\u00f1-\u00f3][\u0080-\u00bf]{3}}
        {\u00f4[\u0080-\u008f][\u0080-\u00bf]{2})+}
        {[\u0000-\u007f]+}
        {.}
    } |]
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

# The slow path, for texts with backslash escapes. The program writes every byte of code 128 or
# more as "\x" and two hexadecimal digits: the bytes of consecutive such escapes are read
# together as UTF-8.
proc ridud::mw::parseds_escaped {text} {
    variable dstokens
    set d [dict create]
    set name ""
    set args {}
    set cur ""
    set bytes ""
    set inName 1
    # A "\x" without digits or of code 0 ends the name or argument: the rest up to the next
    # separator is dropped.
    set dropping 0
    foreach tok [regexp -all -inline $dstokens $text] {
        if {[string match {\\x*} $tok]} {
            set hex [string range $tok 2 end]
            set code [expr {$hex eq "" ? 0 : [scan $hex %x]}]
            if {$code != 0} {
                if {!$dropping} {
                    append bytes [format %c $code]
                }
                continue
            }
            set dropping 1
        }
        if {$bytes ne ""} {
            append cur [utf8 $bytes]
            set bytes ""
        }
        if {$dropping && $tok ni {; , =}} {
            continue
        }
        set dropping 0
        switch -glob -- $tok {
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
            {\\*} {append cur [string map {b \b f \f n \n r \r t \t} [string index $tok 1]]}
            default {append cur $tok}
        }
    }
    append cur [utf8 $bytes]
    if {$inName} {set name $cur} else {lappend args $cur}
    if {![dict exists $d $name]} {dict set d $name $args}
    return $d
}

# The text that bytes (characters of codes 0 to 255) encode in UTF-8. A byte of code 128 or more
# that is no part of a valid sequence shows as its escape, "\x" and two hexadecimal digits: as
# the program writes it, so that an inspector's field writes it back unchanged.
proc ridud::mw::utf8 {bytes} {
    variable utf8runs
    set text ""
    foreach run [regexp -all -inline $utf8runs $bytes] {
        set c [scan $run %c]
        if {$c < 0x80} {
            append text $run
        } elseif {[string length $run] > 1} {
            append text [encoding convertfrom utf-8 $run]
        } else {
            append text [format {\x%02X} $c]
        }
    }
    return $text
}

# A display string's text as the inspectors' fields show it: the escaped bytes of code 128 or
# more that encode characters in UTF-8 show as those characters, the rest as it is. Parsed, the
# text gives the same tags.
proc ridud::mw::fieldtext {text} {
    variable dstokens
    if {[string first "\\x" $text] < 0} {
        return $text
    }
    set out ""
    set bytes ""
    foreach tok [regexp -all -inline $dstokens $text] {
        if {[regexp {^\\x[89A-Fa-f][0-9A-Fa-f]$} $tok]} {
            append bytes [format %c [scan [string range $tok 2 end] %x]]
            continue
        }
        append out [utf8 $bytes] $tok
        set bytes ""
    }
    return $out[utf8 $bytes]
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
