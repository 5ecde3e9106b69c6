# The main window: toolbar, status bars, timeline, object tree and the main
# text window that collects event banners and module output.

namespace eval ridud::main {}

proc ridud::main::statuslabel {path text width} {
    ttk::label $path -text $text -style Cell.TLabel -width $width
    return $path
}

# Main text window: read-only for the keyboard, but the program inserts into
# it. Only the bindings for moving, selecting and copying are kept.
proc ridud::main::readonlybindings {} {
    if {[llength [bind RidudText]] > 0} {
        return
    }
    foreach seq [bind Text] {
        if {[regexp {Button|B1|B2|Motion|Leave|Enter|MouseWheel|Prior|Next|Home|End|Up|Down|Left|Right|<<Copy>>|<<Select|<<Prev|<<Next|<<Line} $seq]
            && ![string match *Paste* $seq]} {
            bind RidudText $seq [bind Text $seq]
        }
    }
}

# Makes the text $t read-only for the keyboard; the program still inserts into it.
proc ridud::main::readonly {t} {
    readonlybindings
    bindtags $t [list $t RidudText [winfo toplevel $t] all]
}

proc ridud::main::maintext {} {
    ttk::frame .main
    text .main.text -wrap word -font TkFixedFont -borderwidth 0 -highlightthickness 0 \
        -padx [ridud::px 8] -pady [ridud::px 6] -undo 0 -yscrollcommand {.main.sb set} \
        -spacing1 0 -spacing3 [ridud::px 1] -cursor xterm -insertwidth 0
    ttk::scrollbar .main.sb -orient vertical -command {.main.text yview}
    .main.text tag configure event -foreground [ridud::color event] -font RidudEventFont \
        -spacing1 [ridud::px 3]
    .main.text tag configure log -foreground [ridud::color log]
    .main.text tag raise sel
    readonly .main.text
    grid .main.text .main.sb -sticky nsew
    grid columnconfigure .main 0 -weight 1
    grid rowconfigure .main 0 -weight 1
}

proc ridud::main::statusbars {} {
    ttk::frame .statusbar -padding [list [ridud::px 4] [ridud::px 2] [ridud::px 4] [ridud::px 4]]
    statuslabel .statusbar.networklabel "Run #?: (no network)" -22
    statuslabel .statusbar.eventlabel "Event #0" -12
    statuslabel .statusbar.timelabel "T=0" -20
    statuslabel .statusbar.nextlabel "Next: n/a" -20
    pack .statusbar.networklabel .statusbar.eventlabel .statusbar.timelabel -side left \
        -padx [list 0 [ridud::px 4]]
    pack .statusbar.nextlabel -side left -fill x -expand 1
    ridud::tip::add .statusbar.networklabel "Run number and network"
    ridud::tip::add .statusbar.eventlabel "Number of the last executed event"
    ridud::tip::add .statusbar.timelabel "Simulation time of the next event"
    ridud::tip::add .statusbar.nextlabel "Module of the next event"

    ttk::frame .bottom -padding [list [ridud::px 4] [ridud::px 3]]
    ttk::frame .statusbar2
    ttk::frame .statusbar3
    statuslabel .statusbar2.feslength "Msgs scheduled: 0" -16
    statuslabel .statusbar2.totalmsgs "Msgs created: 0" -16
    statuslabel .statusbar2.livemsgs "Msgs present: 0" -16
    statuslabel .statusbar3.simsecpersec "Simsec/sec: n/a" -16
    statuslabel .statusbar3.eventspersec "Ev/sec: n/a" -14
    statuslabel .statusbar3.eventspersimsec "Ev/simsec: n/a" -16
    foreach l {feslength totalmsgs livemsgs} {
        pack .statusbar2.$l -side left -padx [list 0 [ridud::px 4]]
    }
    foreach l {simsecpersec eventspersec eventspersimsec} {
        pack .statusbar3.$l -side left -padx [list [ridud::px 4] 0]
    }
    ridud::tip::add .statusbar2.feslength "Messages in the future event set"
    ridud::tip::add .statusbar2.totalmsgs "Messages created since the start"
    ridud::tip::add .statusbar2.livemsgs "Messages that exist now"
    ridud::tip::add .statusbar3.simsecpersec "Simulated seconds per real second"
    ridud::tip::add .statusbar3.eventspersec "Events per real second"
    ridud::tip::add .statusbar3.eventspersimsec "Events per simulated second"
    pack .statusbar2 -in .bottom -side left
    pack .statusbar3 -in .bottom -side right
}

proc start_ridud {} {
    ridud::style::init
    wm title . "Zorvane/Ridud"
    ridud::place::ingroup .
    wm iconname . "Zorvane"
    wm iconphoto . -default [ridud::icons::get obj_sim 32] [ridud::icons::get obj_sim 16]
    wm protocol . WM_DELETE_WINDOW ridud::act::exit
    # a destroyed main window must also end the event loop
    bind . <Destroy> {if {"%W" eq "."} {catch zrx_exitzorvane}}

    ridud::menus::build
    ridud::menus::toolbar
    ttk::separator .toolsep -orient horizontal
    ridud::main::statusbars
    ridud::timeline::create .timeline
    # panes: created before their contents so that these stay on top
    ttk::panedwindow .body -orient horizontal
    ridud::tree::create .treemgr
    ridud::main::maintext
    .body add .treemgr -weight 0
    .body add .main -weight 1
    ttk::separator .bottomsep -orient horizontal

    pack .toolbar -side top -fill x
    pack .toolsep -side top -fill x
    pack .statusbar -side top -fill x
    pack .bottom -side bottom -fill x
    pack .bottomsep -side bottom -fill x
    pack .timeline -side top -fill x -padx [ridud::px 4] -pady [list 0 [ridud::px 4]]
    pack .body -side top -fill both -expand 1 -padx [ridud::px 4]

    # Grows with the scaling on large screens. Where that leaves no room beside it for the
    # network's window, it takes only the width its controls need and leaves the rest to that
    # window. At the top left, so that the room on the screen is beside it, in one piece. Kept
    # off the screen until it has its size and place.
    wm withdraw .
    set sw [winfo screenwidth .]
    set w [expr {min([ridud::px 1120], $sw - [ridud::px 40])}]
    if {$w + [ridud::place::netroom] > $sw} {
        set w [expr {min($w, max([ridud::main::controlswidth], $sw - [ridud::place::netroom]))}]
    }
    set h [expr {min([ridud::px 720], [winfo screenheight .] - [ridud::px 80])}]
    wm geometry . ${w}x$h+0+0
    wm deiconify .
    wm minsize . [ridud::px 640] [ridud::px 420]

    updateTreeManager
    ridud::ui::refresh
    focus .main.text
}

# The width that the tool bar and the status bars ask for (the menu bar asks for less).
proc ridud::main::controlswidth {} {
    # the bars' sizes are settled at idle time
    update idletasks
    set w 0
    foreach bar {.toolbar .statusbar .bottom} {
        set w [expr {max($w, [winfo reqwidth $bar])}]
    }
    return $w
}

# Empties the windows before a new network is set up.
proc clear_windows {} {
    .main.text delete 1.0 end
    catch {.messagewindow.main.text delete 1.0 end}
    ridud::tree::clear
    redraw_timeline
}

# Called after the program has refreshed its inspectors, also in the middle of a run, so the
# controls are refreshed again once the command is over.
proc inspectorupdate_callback {} {
    ridud::ui::refresh
    ridud::main::trim
    after cancel ridud::ui::refresh
    after idle ridud::ui::refresh
}

# A very long main text makes every insert slow: the oldest lines go.
proc ridud::main::trim {} {
    set lines [expr {int([.main.text index end])}]
    if {$lines > 200000} {
        .main.text delete 1.0 [expr {$lines - 150000}].0
    }
}

# Writes a PNG of the main window, menu bar included; returns the file name. As with result
# files, a file or symbolic link of that name is replaced (the link, not what it points to), a
# device or FIFO is written into and a folder is refused. A file is written beside its name and
# put in place only when whole: a picture that could not be saved (a full disk) leaves the
# earlier one as it was.
proc save_screenshot {filename {w .}} {
    set direct 0
    if {![catch {file type $filename} type]} {
        if {$type eq "directory"} {
            error "Cannot save screenshot `$filename': is a folder"
        }
        set direct [expr {$type ni {file link}}]
    }
    # the window is captured from the screen: another window on top of it would cover it, and
    # a window just opened is raised once it shows, so that goes first
    update
    for {set i 0} {$i < 100 && [ridud::place::pending]} {incr i} {
        after 20
        update
    }
    raise $w
    update idletasks
    update
    # the wrapper window holds the menu bar as well as the contents
    set id [wm frame $w]
    # import itself would put a file in place of a FIFO: it writes to the channel instead
    set tmp ""
    if {$direct} {
        set out [open $filename {WRONLY CREAT TRUNC}]
    } else {
        # a name of its own, made with the permissions a new file gets
        for {set i 0} {[catch {open [set tmp [file join [file dirname $filename] \
                ".[file tail $filename].[pid]-$i"]] {WRONLY CREAT EXCL}} out]} {incr i} {
            if {$i >= 100 || ![file exists $tmp]} {
                error "Cannot save screenshot `$filename': $out"
            }
        }
    }
    try {
        fconfigure $out -translation binary
        exec -ignorestderr import -frame -window $id png:- >@ $out
        close $out
        set out ""
        if {$tmp ne ""} {
            file rename -force -- $tmp $filename
        }
    } on error reason {
        if {$out ne ""} {
            catch {close $out}
        }
        if {$tmp ne ""} {
            catch {file delete -- $tmp}
        }
        error "Cannot save screenshot `$filename': $reason"
    }
    return $filename
}

#---------------------------------------------------------------------------------------------
# Where windows go on the screen. Positions here are those of a window's frame: with a window
# manager, "wm geometry +x+y" puts the frame's corner there, and the window itself lies inside
# the decorations (title bar, borders) that the window manager adds. Their size shows only on a
# mapped window, as the distance from the frame's corner to the window's own corner.

namespace eval ridud::place {
    # left, top, right, bottom decorations of a framed window; none until a window shows them
    variable decor {0 0 0 0}
    # space left between windows placed side by side
    variable gap 4
}

# The top of the window's own area on the screen: its menu bar's, if it has one.
proc ridud::place::clienttop {w} {
    set top [winfo rooty $w]
    foreach c [winfo children $w] {
        if {[string match "#*" [winfo name $c]] && [winfo class $c] eq "Menu" && [winfo ismapped $c]} {
            set top [expr {min($top, [winfo rooty $c])}]
        }
    }
    return $top
}

# Learns the decorations from the mapped toplevel $w, whose frame's corner is where
# "wm geometry" says. A window manager that moved the window without telling gives distances
# no frame has; those are not taken.
proc ridud::place::measure {w} {
    variable decor
    if {![winfo ismapped $w] || ![regexp {^\d+x\d+([+-]-?\d+)([+-]-?\d+)$} [wm geometry $w] -> x y]} {
        return
    }
    if {[string match -* $x] || [string match -* $y]} {
        return
    }
    set left [expr {[winfo rootx $w] - $x}]
    set top [expr {[clienttop $w] - $y}]
    if {$left < 0 || $left > 40 || $top < 0 || $top > 80} {
        return
    }
    # The right border is as wide as the left one. The bottom cannot be measured from inside;
    # frames often have a handle there, so a few pixels more than a border.
    set bottom [expr {$left + ($top > 0 ? 4 : 0)}]
    set decor [list $left $top $left $bottom]
}

# The frame of the mapped toplevel $w on the screen: {x0 y0 x1 y1}, x1 and y1 just outside.
proc ridud::place::frame {w} {
    variable decor
    lassign $decor l t r b
    set x [winfo rootx $w]
    set y [winfo rooty $w]
    return [list [expr {$x - $l}] [expr {[clienttop $w] - $t}] \
                [expr {$x + [winfo width $w] + $r}] [expr {$y + [winfo height $w] + $b}]]
}

# The size the unmapped toplevel $w will have: the size given to it, else the one it asks for.
# (Not "update idletasks" to settle it first: this runs at idle time, maybe inside the program's
# own waits.)
proc ridud::place::size {w} {
    if {[regexp {^(\d+)x(\d+)} [wm geometry $w] -> gw gh] && $gw > 1 && $gh > 1} {
        return [list $gw $gh]
    }
    return [list [winfo reqwidth $w] [winfo reqheight $w]]
}

# The frame corner nearest to (x, y) at which a frame of size fw x fh lies wholly on the screen.
proc ridud::place::clamp {w x y fw fh} {
    set x [expr {max(0, min($x, [winfo screenwidth $w] - $fw))}]
    set y [expr {max(0, min($y, [winfo screenheight $w] - $fh))}]
    return [list $x $y]
}

# The width the network's window takes beside the main window as it opens: its canvas, scroll
# bar, frame and the gap between the two.
proc ridud::place::netroom {} {
    return [ridud::px 620]
}

# Where the network's window goes, as {x y width height over}: beside the main window where the
# screen has room for it, right or left of it, else below it. Otherwise it goes over the main
# window ("over" is 1), at the screen's edge where it covers less of it, and between the main
# window's bars: below the tool and status bars (over the timeline only where it needs that
# room) and above the status bars at the bottom, made shorter where it does not fit there, so
# that the controls stay in view.
proc ridud::place::nearmain {w ww wh} {
    variable decor
    variable gap
    lassign $decor l t r b
    set fw [expr {$ww + $l + $r}]
    set fh [expr {$wh + $t + $b}]
    set sw [winfo screenwidth $w]
    set sh [winfo screenheight $w]
    lassign [frame .] mx0 my0 mx1 my1
    set top [expr {max(0, min($my0, $sh - $fh))}]
    if {$mx1 + $gap + $fw <= $sw} {
        return [list [expr {$mx1 + $gap}] $top $ww $wh 0]
    }
    if {$mx0 - $gap - $fw >= 0} {
        return [list [expr {$mx0 - $gap - $fw}] $top $ww $wh 0]
    }
    if {$my1 + $gap + $fh <= $sh} {
        return [list {*}[clamp $w $mx0 [expr {$my1 + $gap}] $fw $fh] $ww $wh 0]
    }
    # the left or the right edge of the screen, whichever takes less of the main window's width
    set x [expr {max(0, $sw - $fw)}]
    if {min($fw, $mx1) - max(0, $mx0) < min($sw, $mx1) - max($x, $mx0)} {
        set x 0
    }
    set above [expr {max(0, [winfo rooty .statusbar] + [winfo height .statusbar])}]
    set below [expr {min($sh, [winfo rooty .bottomsep])}]
    set y [expr {max($above, min([winfo rooty .body], $below - $fh))}]
    set wh [expr {min($wh, max([ridud::px 100], $below - $y - $t - $b))}]
    return [list $x $y $ww $wh 1]
}

# Gives the toplevel $w of size ww x wh the size nw x nh where that differs, its least size
# lowered where needed.
proc ridud::place::resize {w ww wh nw nh} {
    if {$nw == $ww && $nh == $wh} {
        return
    }
    lassign [wm minsize $w] mw mh
    wm minsize $w [expr {min($mw, $nw)}] [expr {min($mh, $nh)}]
    wm geometry $w ${nw}x$nh
}

# Every window of the program joins the window group that the main window leads, so that the
# window manager keeps the program's dialogs above all of them (ridud::dlg::stackabove).
proc ridud::place::ingroup {w} {
    wm group $w .
}

# A window that goes over the main window is kept above it (as the window manager keeps a
# dialog above its main window), so that a click into the main window's controls does not bury
# it; one beside the main window is a window of its own.
proc ridud::place::keepabove {w over} {
    if {$over} {
        wm transient $w .
    } else {
        wm transient $w ""
    }
}

# Whether a window is still on its way to its place (and to the top).
proc ridud::place::pending {} {
    foreach id [after info] {
        if {[string match "ridud::place::*" [lindex [after info $id] 0]]} {
            return 1
        }
    }
    return 0
}

# Shows the toplevel $w where the user sees it: wholly on the screen, on top of the other
# windows, and the network's window near the main window. The window is not mapped yet: the
# window manager takes a position given now as it is, so the window is put where it should go
# with the size it asks for, and corrected once it shows its real size.
proc ridud::place::show {w {nearmain 0} {tries 0}} {
    variable decor
    if {![winfo exists $w]} {
        return
    }
    # At start-up the main window may not be on the screen yet: its place decides this one's.
    if {$nearmain && ![winfo ismapped .] && $tries < 40} {
        after 50 [list ridud::place::show $w $nearmain [incr tries]]
        return
    }
    if {[winfo ismapped .]} {
        measure .
    }
    lassign $decor l t r b
    lassign [size $w] ww wh
    set ww [expr {min($ww, [winfo screenwidth $w] - $l - $r)}]
    set wh [expr {min($wh, [winfo screenheight $w] - $t - $b)}]
    set placed 0
    set given {}
    if {$nearmain && [winfo ismapped .]} {
        lassign [nearmain $w $ww $wh] x y nw nh over
        keepabove $w $over
        resize $w $ww $wh $nw $nh
        set placed 1
    } elseif {[wm positionfrom $w] eq "user" && [regexp {\+(-?\d+)\+(-?\d+)$} [wm geometry $w] -> x y]} {
        # a position given by the caller: kept, only moved onto the screen. A size given with it
        # shows only once the window is mapped, so that decides in the end.
        set given [list $x $y]
        lassign [clamp $w $x $y [expr {$ww + $l + $r}] [expr {$wh + $t + $b}]] x y
        set placed 1
    }
    if {$placed} {
        wm geometry $w +$x+$y
    }
    wm deiconify $w
    after idle [list ridud::place::settle $w $nearmain $placed 0 $given]
}

# Once $w is on the screen: learns the decorations from it where its position was ours, makes
# it no larger than the screen, puts it where it goes with its real size (near the main window,
# or else wherever it is, moved onto the screen), and raises it: a window manager may map a
# window that did not get the focus below the others.
proc ridud::place::settle {w nearmain placed tries {given {}}} {
    variable decor
    if {![winfo exists $w]} {
        return
    }
    if {![winfo ismapped $w]} {
        if {$tries < 100 && [wm state $w] eq "normal"} {
            after 20 [list ridud::place::settle $w $nearmain $placed [incr tries] $given]
        }
        return
    }
    if {$placed} {
        measure $w
    }
    lassign $decor l t r b
    set ww [winfo width $w]
    set wh [winfo height $w]
    set maxw [expr {[winfo screenwidth $w] - $l - $r}]
    set maxh [expr {[winfo screenheight $w] - $t - $b}]
    set nw [expr {min($ww, $maxw)}]
    set nh [expr {min($wh, $maxh)}]
    resize $w $ww $wh $nw $nh
    set ww $nw
    set wh $nh
    lassign [frame $w] fx0 fy0
    if {$nearmain && [winfo ismapped .]} {
        lassign [nearmain $w $ww $wh] x y nw nh over
        keepabove $w $over
        resize $w $ww $wh $nw $nh
    } elseif {$given ne ""} {
        lassign [clamp $w {*}$given [expr {$ww + $l + $r}] [expr {$wh + $t + $b}]] x y
    } else {
        lassign [clamp $w $fx0 $fy0 [expr {$ww + $l + $r}] [expr {$wh + $t + $b}]] x y
    }
    if {$x != $fx0 || $y != $fy0} {
        wm geometry $w +$x+$y
    }
    raise $w
}
