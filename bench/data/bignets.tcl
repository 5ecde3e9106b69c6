# Writes a NED file of large networks for the graphical module window, made of point-to-point
# interfaces: "ring <name> <n> <display>" gives a ring of n nodes, "mesh <name> <rows> <cols>
# <display>" a mesh whose nodes link to their right and lower neighbours (the last row to the first). Sourced by start-up
# commands files of the GUI benchmark and tests. Without declareSimple the interface's NED type
# must come from another file.
proc bignets_write {file networks {declareSimple 1}} {
    set f [open $file w]
    if {$declareSimple} {
        puts $f "simple PointToPointIF"
        puts $f "    parameters: frameCapacity: numeric;"
        puts $f "    gates: in: in, lineIn; out: out, lineOut;"
        puts $f "endsimple"
    }
    foreach net $networks {
        set kind [lindex $net 0]
        set name [lindex $net 1]
        if {$kind eq "ring"} {
            lassign $net - - n display
        } else {
            lassign $net - - rows cols display
            set n [expr {$rows * $cols}]
        }
        puts $f "module M$name"
        puts $f "    submodules:"
        puts $f "        node: PointToPointIF\[$n\];"
        puts $f "            parameters: frameCapacity = 0;"
        puts $f "            display: \"$display\";"
        puts $f "    connections nocheck:"
        if {$kind eq "ring"} {
            for {set i 0} {$i < $n} {incr i} {
                puts $f "        node\[$i\].lineOut --> datarate 1000000 --> node\[[expr {($i + 1) % $n}]\].lineIn;"
            }
        } else {
            for {set r 0} {$r < $rows} {incr r} {
                for {set c 0} {$c < $cols} {incr c} {
                    set i [expr {$r * $cols + $c}]
                    if {$c + 1 < $cols} {
                        puts $f "        node\[$i\].out --> node\[[expr {$i + 1}]\].in;"
                    }
                    # the last row links back to the first: every interface needs its line
                    set below [expr {($i + $cols) % $n}]
                    puts $f "        node\[$i\].lineOut --> datarate 1000000 --> node\[$below\].lineIn;"
                }
            }
        }
        puts $f "endmodule"
        puts $f "network $name : M$name"
        puts $f "endnetwork"
    }
    close $f
}

# Sets the network up, opens its graphical window and returns {layout_ms drawing_ms total_ms}:
# the time spent in the drawing procedures and in the screen update is the drawing, the rest of
# opening the window is the layout (with the program's share of the drawing calls).
proc bignets_open {network} {
    zrx_newnetwork $network
    foreach p {draw_submod draw_enclosingmod draw_connection graphmodwin_update_submod} {
        if {[info commands __timed_$p] eq ""} {
            rename $p __timed_$p
            proc $p {args} [string map [list %P $p] {
                set t [clock microseconds]
                __timed_%P {*}$args
                set ::bignets_drawus [expr {$::bignets_drawus + [clock microseconds] - $t}]
            }]
        }
    }
    set ::bignets_drawus 0
    update
    set t0 [clock microseconds]
    zrx_inspect [zrx_object_systemmodule] 2
    set t1 [clock microseconds]
    update
    set t2 [clock microseconds]
    set total [expr {($t2 - $t0) / 1000.0}]
    set draw [expr {($::bignets_drawus + $t2 - $t1) / 1000.0}]
    return [list [format %.1f [expr {$total - $draw}]] [format %.1f $draw] [format %.1f $total]]
}
