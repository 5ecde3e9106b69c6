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
