# Our own icon set. Each icon is a list of shapes on a 16x16 design grid;
# ridud::icons::render rasterises them with edge anti-aliasing (from the
# shapes' signed distance) at any pixel size, and the pixels are packed into
# a PNG so that Tk keeps the alpha channel. Nothing is loaded from files.
#
# Shapes (coordinates in grid units, colours as #rrggbb):
#   box   colour x0 y0 x1 y1 ?radius?     rounded rectangle
#   circ  colour cx cy r                  disc
#   ring  colour cx cy r width            circle outline
#   arc   colour cx cy r width a0 sweep   outline piece, degrees clockwise from east
#   seg   colour x0 y0 x1 y1 width        line with round caps
#   poly  colour x0 y0 x1 y1 ...          convex polygon

namespace eval ridud::icons {
    variable defs
    # name -> image, per size
    variable cache

    set dark #3a4658
    set blue #2d6cc0
    set green #2b9a4b
    set orange #e07a1a
    set red #cf3f35
    set grey #8a94a3

    set defs(step) [list \
        [list poly $blue 2.5 3 9.5 8 2.5 13] \
        [list box $blue 10.8 3 13.2 13 0.6]]
    set defs(run) [list [list poly $green 3.5 2.5 13.5 8 3.5 13.5]]
    set defs(fast) [list \
        [list poly $green 1 3 7.8 8 1 13] \
        [list poly $green 7.8 3 14.6 8 7.8 13]]
    set defs(express) [list \
        [list poly $orange 0.8 3 6.4 8 0.8 13] \
        [list poly $orange 6.4 3 12 8 6.4 13] \
        [list box $orange 12.6 3 14.8 13 0.6]]
    set defs(until) [list \
        [list poly $green 0.8 4 6.6 8 0.8 12] \
        [list circ #ffffff 11 8 4.6] \
        [list ring $dark 11 8 4.1 1.4] \
        [list seg $dark 11 8 11 5.3 1.2] \
        [list seg $dark 11 8 13 8 1.2]]
    set defs(stop) [list [list box $red 3 3 13 13 1.8]]
    set defs(finish) [list \
        [list seg $dark 3 2 3 14.5 1.4] \
        [list box $dark 3.6 2.2 14 9.4 0.3] \
        [list box #ffffff 3.6 2.2 7.07 5.8] \
        [list box #ffffff 10.53 2.2 14 5.8] \
        [list box #ffffff 7.07 5.8 10.53 9.4]]
    set defs(rebuild) [list \
        [list arc $blue 8 8 5.2 2 -20 280] \
        [list poly $blue 9.7 1.6 14.2 4.4 9.7 6.9]]
    set defs(newnet) [list \
        [list seg $grey 4 4.5 12 4 1.3] \
        [list seg $grey 4 4.5 7.5 12 1.3] \
        [list seg $grey 12 4 7.5 12 1.3] \
        [list circ $blue 4 4.5 2.6] \
        [list circ $blue 12 4 2.6] \
        [list circ $green 7.5 12 2.6]]
    set defs(newrun) [list \
        [list box $dark 2.5 1 12.5 15 1.2] \
        [list box #ffffff 3.7 2.2 11.3 13.8 0.4] \
        [list seg $grey 5.3 5 9.7 5 1] \
        [list seg $grey 5.3 7.5 9.7 7.5 1] \
        [list seg $grey 5.3 10 7.5 10 1] \
        [list poly $green 8.6 8.5 15.5 12.2 8.6 15.9]]
    set defs(loadned) [list \
        [list box #c98514 1 2.5 7 6 1] \
        [list box #c98514 1 4 15 14 1] \
        [list box #f1b33c 1 5.5 15 14 1] \
        [list seg #fbd889 2.5 7.2 13.5 7.2 0.9]]
    set defs(snapshot) [list \
        [list box $dark 5 2.5 11 5.5 1] \
        [list box $dark 1 4.5 15 14 1.6] \
        [list circ #ffffff 8 9.2 3.6] \
        [list circ $blue 8 9.2 2.3] \
        [list circ #f1b33c 12.6 6.6 0.9]]
    set defs(options) [list \
        [list seg $grey 2 4 14 4 1.2] \
        [list seg $grey 2 8 14 8 1.2] \
        [list seg $grey 2 12 14 12 1.2] \
        [list circ $blue 5 4 2] \
        [list circ $blue 10.5 8 2] \
        [list circ $blue 7 12 2]]
    set defs(about) [list \
        [list circ $blue 8 8 7] \
        [list circ #ffffff 8 4.6 1.2] \
        [list box #ffffff 6.9 6.6 9.1 12.2 0.5]]
    set defs(exit) [list \
        [list box $dark 2 1.5 10 14.5 1] \
        [list box #ffffff 3.3 2.8 8.7 13.2 0.3] \
        [list seg $red 7 8 13.5 8 1.6] \
        [list poly $red 11.5 5 15.5 8 11.5 11]]
    set defs(blank) {}

    # Message boxes
    set defs(msg_info) $defs(about)
    set defs(msg_warning) [list \
        [list poly #f0b429 8 1 15.6 14.6 0.4 14.6] \
        [list seg $dark 8 5.6 8 10 1.8] \
        [list circ $dark 8 12.4 1.05]]
    set defs(msg_error) [list \
        [list circ $red 8 8 7] \
        [list seg #ffffff 5.4 5.4 10.6 10.6 2] \
        [list seg #ffffff 10.6 5.4 5.4 10.6 2]]
    set defs(msg_question) [list \
        [list circ $blue 8 8 7] \
        [list arc #ffffff 8 6.2 2.4 1.8 180 270] \
        [list seg #ffffff 8 8.6 8 9.6 1.8] \
        [list circ #ffffff 8 12.1 1.1]]

    # Object tree
    set defs(obj_sim) [list \
        [list circ $dark 8 8 7] \
        [list poly #ffffff 6 4.4 11.8 8 6 11.6]]
    set defs(obj_module) [list \
        [list box #255ca6 1.5 3 14.5 13 2] \
        [list box #4f8fdc 2.6 4.1 13.4 11.9 1.2]]
    set defs(obj_compound) [list \
        [list box #56657a 1 2 15 14 2] \
        [list box #eef1f5 2.2 3.2 13.8 12.8 1.2] \
        [list box #4f8fdc 3.5 4.5 7.5 8 0.8] \
        [list box #4f8fdc 8.5 8 12.5 11.5 0.8] \
        [list seg #56657a 7.5 6.2 10.5 8 0.8]]
    set defs(obj_message) [list \
        [list circ #a52a22 8 8 5.2] \
        [list circ #e2493e 8 8 4.1] \
        [list circ #f49a92 6.6 6.6 1.3]]
    set defs(obj_queue) [list \
        [list box $orange 2 2.5 14 5.3 0.8] \
        [list box $orange 2 6.6 14 9.4 0.8] \
        [list box $orange 2 10.7 14 13.5 0.8]]
    set defs(obj_stat) [list \
        [list seg $grey 1.5 14.3 14.5 14.3 1] \
        [list box $green 2.5 8 5.5 13.5 0.4] \
        [list box $green 6.5 4 9.5 13.5 0.4] \
        [list box $green 10.5 6.5 13.5 13.5 0.4]]
    set defs(obj_gate) [list \
        [list ring $dark 8 8 4.2 1.6] \
        [list circ $dark 8 8 1.6]]
    set defs(obj_par) [list \
        [list poly #d49a1c 8 1.5 14.5 8 8 14.5 1.5 8] \
        [list poly #f5c85a 8 3.6 12.4 8 8 12.4 3.6 8]]
    set defs(obj_other) [list \
        [list poly $grey 8 2 14 8 8 14 2 8]]
    unset dark blue green orange red grey
}

proc ridud::icons::hex {c} {
    scan $c "#%2x%2x%2x" r g b
    return [list $r $g $b]
}

# Signed distance (grid units, negative inside) of point x,y from a shape.
proc ridud::icons::dist {kind shapeArgs x y} {
    set args $shapeArgs
    switch -- $kind {
        circ {
            lassign $args cx cy r
            return [expr {hypot($x - $cx, $y - $cy) - $r}]
        }
        ring {
            lassign $args cx cy r w
            return [expr {abs(hypot($x - $cx, $y - $cy) - $r) - $w / 2.0}]
        }
        arc {
            lassign $args cx cy r w a0 sweep
            set a [expr {atan2($y - $cy, $x - $cx) * 180.0 / acos(-1)}]
            set rel [expr {fmod($a - $a0 + 720.0, 360.0)}]
            if {$rel <= $sweep} {
                return [expr {abs(hypot($x - $cx, $y - $cy) - $r) - $w / 2.0}]
            }
            # outside the sweep: round caps at both ends
            set d 1e9
            foreach e [list $a0 [expr {$a0 + $sweep}]] {
                set ex [expr {$cx + $r * cos($e * acos(-1) / 180.0)}]
                set ey [expr {$cy + $r * sin($e * acos(-1) / 180.0)}]
                set d [expr {min($d, hypot($x - $ex, $y - $ey) - $w / 2.0)}]
            }
            return $d
        }
        seg {
            lassign $args x0 y0 x1 y1 w
            set dx [expr {$x1 - $x0}]
            set dy [expr {$y1 - $y0}]
            set l2 [expr {$dx * $dx + $dy * $dy}]
            set t [expr {$l2 > 0 ? (($x - $x0) * $dx + ($y - $y0) * $dy) / $l2 : 0.0}]
            set t [expr {max(0.0, min(1.0, $t))}]
            return [expr {hypot($x - $x0 - $t * $dx, $y - $y0 - $t * $dy) - $w / 2.0}]
        }
        box {
            lassign $args x0 y0 x1 y1 r
            if {$r eq ""} {
                set r 0.0
            }
            set hx [expr {($x1 - $x0) / 2.0}]
            set hy [expr {($y1 - $y0) / 2.0}]
            set qx [expr {abs($x - $x0 - $hx) - $hx + $r}]
            set qy [expr {abs($y - $y0 - $hy) - $hy + $r}]
            return [expr {hypot(max($qx, 0.0), max($qy, 0.0)) + min(max($qx, $qy), 0.0) - $r}]
        }
        poly {
            # convex polygon: the largest signed distance to its edge lines
            set n [expr {[llength $args] / 2}]
            set area 0.0
            for {set i 0} {$i < $n} {incr i} {
                set j [expr {($i + 1) % $n}]
                set area [expr {$area + [lindex $args [expr {2 * $i}]] * [lindex $args [expr {2 * $j + 1}]] \
                                    - [lindex $args [expr {2 * $j}]] * [lindex $args [expr {2 * $i + 1}]]}]
            }
            set sgn [expr {$area > 0 ? 1.0 : -1.0}]
            set d -1e9
            for {set i 0} {$i < $n} {incr i} {
                set j [expr {($i + 1) % $n}]
                set ax [lindex $args [expr {2 * $i}]]
                set ay [lindex $args [expr {2 * $i + 1}]]
                set bx [lindex $args [expr {2 * $j}]]
                set by [lindex $args [expr {2 * $j + 1}]]
                set ex [expr {$bx - $ax}]
                set ey [expr {$by - $ay}]
                set len [expr {hypot($ex, $ey)}]
                set e [expr {$sgn * (($x - $ax) * $ey - ($y - $ay) * $ex) / $len}]
                set d [expr {max($d, $e)}]
            }
            return $d
        }
    }
    error "unknown icon shape $kind"
}

# Bounding box of a shape in grid units: x0 y0 x1 y1
proc ridud::icons::bbox {kind args} {
    switch -- $kind {
        circ - ring - arc {
            lassign $args cx cy r w
            if {$kind eq "circ"} {
                set w 0
            }
            set e [expr {$r + $w / 2.0}]
            return [list [expr {$cx - $e}] [expr {$cy - $e}] [expr {$cx + $e}] [expr {$cy + $e}]]
        }
        seg {
            lassign $args x0 y0 x1 y1 w
            set h [expr {$w / 2.0}]
            return [list [expr {min($x0, $x1) - $h}] [expr {min($y0, $y1) - $h}] \
                        [expr {max($x0, $x1) + $h}] [expr {max($y0, $y1) + $h}]]
        }
        box {
            return [lrange $args 0 3]
        }
        poly {
            set xs {}
            set ys {}
            foreach {x y} $args {
                lappend xs $x
                lappend ys $y
            }
            return [list [tcl::mathfunc::min {*}$xs] [tcl::mathfunc::min {*}$ys] \
                        [tcl::mathfunc::max {*}$xs] [tcl::mathfunc::max {*}$ys]]
        }
    }
}

# Rasterises the shapes at size x size pixels; returns the PNG file data.
# A disabled icon is drawn in light grey.
proc ridud::icons::render {shapes size {disabled 0}} {
    set n [expr {$size * $size}]
    # premultiplied r g b a, 0..1
    set px [lrepeat [expr {4 * $n}] 0.0]
    set k [expr {16.0 / $size}]
    foreach shape $shapes {
        set args [lassign $shape kind colour]
        lassign [hex $colour] cr cg cb
        if {$disabled} {
            set lum [expr {0.2126 * $cr + 0.7152 * $cg + 0.0722 * $cb}]
            set cr [set cg [set cb [expr {int(0.45 * $lum + 0.55 * 200)}]]]
        }
        set cr [expr {$cr / 255.0}]
        set cg [expr {$cg / 255.0}]
        set cb [expr {$cb / 255.0}]
        lassign [bbox $kind {*}$args] bx0 by0 bx1 by1
        set ix0 [expr {max(0, int(floor($bx0 / $k)) - 1)}]
        set iy0 [expr {max(0, int(floor($by0 / $k)) - 1)}]
        set ix1 [expr {min($size - 1, int(ceil($bx1 / $k)) + 1)}]
        set iy1 [expr {min($size - 1, int(ceil($by1 / $k)) + 1)}]
        for {set iy $iy0} {$iy <= $iy1} {incr iy} {
            set y [expr {($iy + 0.5) * $k}]
            for {set ix $ix0} {$ix <= $ix1} {incr ix} {
                set x [expr {($ix + 0.5) * $k}]
                # distance in pixels gives the covered fraction of the pixel
                set d [expr {[dist $kind $args $x $y] / $k}]
                set a [expr {max(0.0, min(1.0, 0.5 - $d))}]
                if {$a <= 0.0} {
                    continue
                }
                set i [expr {4 * ($iy * $size + $ix)}]
                set keep [expr {1.0 - $a}]
                lset px $i [expr {$cr * $a + [lindex $px $i] * $keep}]
                lset px [expr {$i + 1}] [expr {$cg * $a + [lindex $px [expr {$i + 1}]] * $keep}]
                lset px [expr {$i + 2}] [expr {$cb * $a + [lindex $px [expr {$i + 2}]] * $keep}]
                lset px [expr {$i + 3}] [expr {$a + [lindex $px [expr {$i + 3}]] * $keep}]
            }
        }
    }
    set raw ""
    set i 0
    for {set iy 0} {$iy < $size} {incr iy} {
        set row [list 0]
        for {set ix 0} {$ix < $size} {incr ix} {
            lassign [lrange $px $i [expr {$i + 3}]] r g b a
            if {$a > 0.0} {
                lappend row [expr {round(255 * $r / $a)}] [expr {round(255 * $g / $a)}] \
                    [expr {round(255 * $b / $a)}] [expr {round(255 * $a)}]
            } else {
                lappend row 0 0 0 0
            }
            incr i 4
        }
        append raw [binary format c* $row]
    }
    return [png $size $size $raw]
}

proc ridud::icons::chunk {type data} {
    set crc [zlib crc32 $type$data]
    return [binary format Ia4a*I [string length $data] $type $data $crc]
}

# PNG of 8-bit RGBA scanlines, each already preceded by its filter byte
proc ridud::icons::png {w h raw} {
    set out [binary format c8 {137 80 78 71 13 10 26 10}]
    append out [chunk IHDR [binary format IIccccc $w $h 8 6 0 0 0]]
    append out [chunk IDAT [zlib compress $raw]]
    append out [chunk IEND ""]
    return $out
}

# The photo image of an icon at a design size (16 = menu and tree size),
# scaled for the screen.
proc ridud::icons::get {name {design 16} {disabled 0}} {
    variable defs
    variable cache
    set size [ridud::px $design]
    set key $name,$size,$disabled
    if {![info exists cache($key)]} {
        set data [binary encode base64 [render $defs($name) $size $disabled]]
        set cache($key) [image create photo ridud_icon_${name}_${size}_$disabled -format png -data $data]
    }
    return $cache($key)
}

# An icon with room around it, for menu entries, which put no gap between
# image and label.
proc ridud::icons::padded {name} {
    variable cache
    set src [get $name]
    if {![info exists cache($src,padded)]} {
        set left [ridud::px 4]
        set right [ridud::px 6]
        set vert [ridud::px 3]
        set img [image create photo ${src}_padded -width [expr {[image width $src] + $left + $right}] \
                     -height [expr {[image height $src] + 2 * $vert}]]
        $img copy $src -to $left $vert
        set cache($src,padded) $img
    }
    return $cache($src,padded)
}

# The tree icon of an object, from its base class name.
proc ridud::icons::forclass {base {class ""}} {
    switch -- $base {
        cSimpleModule {return [get obj_module]}
        cCompoundModule {return [get obj_compound]}
        cMessage {return [get obj_message]}
        cQueue - cArray - cMessageHeap {return [get obj_queue]}
        cOutVector - cStatistic {return [get obj_stat]}
        cGate - cChannel {return [get obj_gate]}
        cPar - cWatchBase {return [get obj_par]}
    }
    if {$class eq "cSimulation"} {
        return [get obj_sim]
    }
    return [get obj_other]
}
