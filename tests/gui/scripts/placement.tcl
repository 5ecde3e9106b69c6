# Where windows open under a window manager (run with rungui.sh --wm, on screens of several
# sizes): the network's window is on the screen and not hidden by the main window after start-up,
# New Network, New Run and Rebuild, beside the main window when the screen has room for it, and
# never over the main window's menu, tool and status bars; it stays in view while the user
# clicks into the main window's tool bar, object tree and menus (real clicks through the X
# server, which the window manager answers by raising the main window). Inspector windows lie
# wholly on the screen, also when the caller asks for a place or a size the screen does not
# have. Screenshots of the whole screen go to the artefacts.
set here [file dirname [info script]]
source [file join $here guitest.tcl]
source [file join $here wmtest.tcl]

proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

set sw [winfo screenwidth .]
set sh [winfo screenheight .]
set screen ${sw}x$sh

# The choosers of New Network and New Run take the row whose first column is ::choice.
proc ridud::dlg::choose {title prompt columns rows {selected 0}} {
    return [lsearch -exact -index 0 $rows $::choice]
}

proc check_onscreen {what w} {
    lassign [framerect $w] x0 y0 x1 y1
    check "$what: on the $::screen screen" 1 [expr {$x0 >= 0 && $y0 >= 0 && $x1 <= $::sw && $y1 <= $::sh}]
}

# The network's window is shown, wholly on the screen, and where it meets the main window it
# lies above it.
proc check_network {what} {
    settle
    set w [netwin]
    check "$what: network window open" 1 [expr {[winfo exists $w] && [winfo ismapped $w]}]
    if {![winfo exists $w]} {
        return
    }
    check_onscreen "$what: network window" $w
    set covered [overlap [framerect $w] [framerect .]]
    set order [wm stackorder .]
    set above [expr {[lsearch -exact $order $w] > [lsearch -exact $order .]}]
    check "$what: network window not under the main window" 1 [expr {!$covered || $above}]
    # a screen with room beside the main window has the network's window there
    lassign [framerect .] mx0 my0 mx1 my1
    set net [framerect $w]
    lassign $net nx0 ny0 nx1 ny1
    if {$mx1 + ($nx1 - $nx0) <= $::sw} {
        check "$what: network window beside the main window" 0 $covered
    }
    # over the main window, it leaves its title, menu, tool and status bars in view
    set bars [list $mx0 $my0 $mx1 [expr {[winfo rooty .statusbar] + [winfo height .statusbar]}]]
    check "$what: network window clear of the main window's title, menu, tool and status bar" 0 \
        [overlap $net $bars]
    set bottom [list $mx0 [winfo rooty .bottom] $mx1 $my1]
    check "$what: network window clear of the main window's bottom status bars" 0 [overlap $net $bottom]
    # the user can still move, resize and iconify it
    check "$what: network window resizable" {1 1} [wm resizable $w]
    set actions [exec xprop -id [wrapper $w] _NET_WM_ALLOWED_ACTIONS]
    foreach action {MOVE RESIZE MINIMIZE} {
        check "$what: the window manager lets the user $action the network window" 1 \
            [string match *_NET_WM_ACTION_$action* $actions]
    }
    check_true "$what: network window with a title bar" {[winfo rooty $w] - $ny0 > [winfo rootx $w] - $nx0}
}

# Screen positions to click at: the middle of a row of the object tree, of an entry of the menu
# bar.
proc treerow {text} {
    set tree .treemgr.tree
    set items [$tree children {}]
    while {[llength $items] > 0} {
        set items [lassign $items item]
        if {[$tree item $item -text] eq $text} {
            lassign [$tree bbox $item] x y w h
            return [list [expr {[winfo rootx $tree] + $x + [ridud::px 60]}] [expr {[winfo rooty $tree] + $y + $h / 2}]]
        }
        lappend items {*}[$tree children $item]
    }
    error "no row $text in the object tree"
}
proc menubar {} {
    foreach c [winfo children .] {
        if {[string match "#*" [winfo name $c]] && [winfo class $c] eq "Menu" && [winfo ismapped $c]} {
            return $c
        }
    }
    error "no menu bar on the screen"
}
proc menuentry {label} {
    set m [menubar]
    set x [$m xposition [$m index $label]]
    return [list [expr {[winfo rootx $m] + $x + [ridud::px 12]}] [expr {[winfo rooty $m] + [winfo height $m] / 2}]]
}

# The menus posted on the screen (the menu bar not counted).
proc postedmenus {} {
    set posted {}
    set todo [winfo children .]
    while {[llength $todo] > 0} {
        set todo [lassign $todo w]
        if {[winfo class $w] eq "Menu" && [winfo ismapped $w] && [winfo toplevel $w] eq $w} {
            lappend posted $w
        }
        lappend todo {*}[winfo children $w]
    }
    return $posted
}

# A click of the left button at a screen position, sent through the X server as a user's click
# goes, so that the window manager sees it too. The network's window is made the active window
# first, so that the click moves the focus and the window manager's answer to it can be waited
# for: the main window active, and raised by then.
proc realclick {what x y} {
    set net [wrapper [netwin]]
    exec xdotool windowactivate $net
    check "$what: network window active before the click" 1 [waitfor {[activewindow] eq $net}]
    exec xdotool mousemove --sync $x $y click 1
    check "$what: the main window took the click" 1 [waitfor {[activewindow] eq [wrapper .]}]
}

# No window stacked above the network's window covers any of it.
proc check_uncovered {what} {
    set w [netwin]
    set order [wm stackorder .]
    set i [lsearch -exact $order $w]
    check "$what: network window shown" 1 [expr {$i >= 0}]
    set covering {}
    foreach o [lrange $order [expr {$i + 1}] end] {
        if {[overlap [framerect $o] [framerect $w]]} {
            lappend covering $o
        }
    }
    check "$what: no window above the network window covers it" {} $covering
}

proc screenshot {name} {
    settle
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) placement-$::screen-$name]
}

run_tests {
    # the checks mean something only with a window manager that frames and stacks the windows
    check "a window manager runs" 1 [regexp {window id} [exec xprop -root _NET_SUPPORTING_WM_CHECK]]
    settle
    lassign [framerect .] mx0 my0
    check "the main window is framed" 1 [expr {[winfo rooty .] > $my0}]
    check_onscreen "main window" .

    check_network "start-up"
    screenshot startup.png

    # The user works the main window's controls: a step from the tool bar, an object chosen in
    # the tree, a menu opened and closed. Each click is seen to do what it does there.
    foreach {what where then} {
        "Step on the tool bar" {middle .toolbar.step} {
            check "$what: a step taken" 1 [waitfor {[eventnum] > $events}]
        }
        "a row of the object tree" {treerow ppnet} {
            check "$what: the row chosen" 1 \
                [waitfor {[.treemgr.tree selection] ne "" && [.treemgr.tree item [.treemgr.tree selection] -text] eq "ppnet"}]
        }
        "the Simulate menu" {menuentry Simulate} {
            check "$what: the menu posted" 1 [waitfor {[llength [postedmenus]] > 0}]
            screenshot clicks-menu.png
            exec xdotool key Escape
            check "$what: the menu closed" 1 [waitfor {[llength [postedmenus]] == 0}]
        }
    } {
        set events [eventnum]
        realclick $what {*}[eval $where]
        eval $then
        settle
        check_uncovered "after a click into $what"
        check_onscreen "after a click into $what: network window" [netwin]
    }
    screenshot clicks.png

    # Each time after the user was busy in the main window, which brought it to the front.
    set ::choice ppnet
    raise .
    ridud::act::newnetwork
    check_network "New Network"
    set ::choice "Run 1"
    raise .
    ridud::act::newrun
    check_network "New Run"
    check "New Run: run set up" "Run #1: ppnet" [labeltext .statusbar.networklabel]
    raise .
    ridud::act::rebuild
    check_network "Rebuild"

    # A place and size that a start-up command gives a window as soon as it opened are kept,
    # also when the window would ask for more room there: the vector window narrower than it asks
    # for, at the screen's right edge.
    set sink [zrx_modulebypath ppnet.sink]
    foreach o [zrx_getsubobjects $sink 100] {
        if {[zrx_getobjectclassname $o] eq "cOutVector"} {
            set vw [zrx_inspect $o 2]
            set gx [expr {$sw - 630 - 20}]
            wm geometry $vw 630x360+$gx+100
            settle
            lassign [framerect $vw] x0 y0
            check "vector window given its place: where it was put" "$gx 100 630 360" \
                [list $x0 $y0 [winfo width $vw] [winfo height $vw]]
        }
    }

    # Inspector windows of each kind, opened where their kind opens them.
    set wins [list [zrx_inspect $sink 1] [zrx_inspect [zrx_modulebypath ppnet.source] 3]]
    foreach o [zrx_getsubobjects $sink 100] {
        switch -- [zrx_getobjectclassname $o] {
            cOutVector { lappend wins [zrx_inspect $o 2] }
            cStdDev { lappend wins [zrx_inspect $o 1] }
        }
    }
    check "inspectors opened" 4 [llength $wins]
    settle
    foreach w $wins {
        check_onscreen "inspector [wm title $w]" $w
    }
    # places and sizes the screen does not have: near its far corner, larger than it, left of
    # and above it
    set asked [list \
        ppnet.source PPSource 1 [format +%d+%d [expr {$sw - 60}] [expr {$sh - 40}]] \
        ppnet.ppif PointToPointIF 1 [format %dx%d+10+10 [expr {$sw + 300}] [expr {$sh + 200}]] \
        ppnet.sink PPSink 3 +-200+-150]
    foreach {path class type geom} $asked {
        zrx_inspectbyname $path $class $type $geom
    }
    settle
    foreach {path class type geom} $asked {
        set w .[zrx_modulebypath $path]-$type
        check "$path inspector open" 1 [winfo exists $w]
        if {[winfo exists $w]} {
            check_onscreen "$path inspector asked for $geom" $w
        }
        lappend wins $w
    }
    screenshot inspectors.png

    # A dialog centred over a main window that the user moved to the screen's far corner.
    wm geometry . +[expr {$sw - 400}]+[expr {$sh - 150}]
    settle
    # Once the dialog shows, its frame and whether the network's window covers it are taken, and
    # it is closed.
    set ::dialogrect ""
    set ::dialogcovered ""
    proc capture_dialog {} {
        set d [lindex [lsort [lsearch -all -inline [winfo children .] .ridud_dlg*]] end]
        if {$d eq "" || ![winfo ismapped $d]} {
            after 50 capture_dialog
            return
        }
        settle
        set ::dialogrect [framerect $d]
        set order [wm stackorder .]
        set ::dialogcovered [expr {[overlap $::dialogrect [framerect [netwin]]] &&
                                   [lsearch -exact $order [netwin]] > [lsearch -exact $order $d]}]
        ridud::dlg::close $d cancel
    }
    after 50 capture_dialog
    set ::answer ""
    inputbox "Placement" "A dialog over the moved main window" ::answer
    lassign $::dialogrect x0 y0 x1 y1
    check "dialog: on the $::screen screen" 1 [expr {$::dialogrect ne "" && $x0 >= 0 && $y0 >= 0 && $x1 <= $sw && $y1 <= $sh}]
    check "dialog: not under the network window" 0 $::dialogcovered
    wm geometry . +0+0
    settle

    # the example in the middle of a run, its windows as they opened
    foreach w $wins {
        catch {zrx_deleteinspector $w}
        catch {destroy $w}
    }
    zrx_run fast 1.2 0
    set ::captured 0
    after 600 {screenshot midrun.png; set ::captured 1}
    zrx_run normal 0 [expr {[eventnum] + 6}]
    if {!$::captured} {
        after cancel {screenshot midrun.png; set ::captured 1}
        screenshot midrun.png
    }
    check_network "after a run"
}
