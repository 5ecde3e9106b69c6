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

proc ridud::main::maintext {} {
    readonlybindings
    ttk::frame .main
    text .main.text -wrap word -font TkFixedFont -borderwidth 0 -highlightthickness 0 \
        -padx [ridud::px 8] -pady [ridud::px 6] -undo 0 -yscrollcommand {.main.sb set} \
        -spacing1 0 -spacing3 [ridud::px 1] -cursor xterm -insertwidth 0
    ttk::scrollbar .main.sb -orient vertical -command {.main.text yview}
    .main.text tag configure event -foreground [ridud::color event] -font RidudEventFont \
        -spacing1 [ridud::px 3]
    .main.text tag configure log -foreground [ridud::color log]
    .main.text tag raise sel
    bindtags .main.text [list .main.text RidudText . all]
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

    # fits a 1366x768 screen, grows with the scaling on larger ones
    set w [expr {min([ridud::px 1120], [winfo screenwidth .] - [ridud::px 40])}]
    set h [expr {min([ridud::px 720], [winfo screenheight .] - [ridud::px 80])}]
    wm geometry . ${w}x$h
    wm minsize . [ridud::px 640] [ridud::px 420]

    updateTreeManager
    ridud::ui::refresh
    focus .main.text
}

# Empties the windows before a new network is set up.
proc clear_windows {} {
    .main.text delete 1.0 end
    catch {.messagewindow.main.text delete 1.0 end}
    ridud::tree::clear
    redraw_timeline
}

# Called after the program has refreshed its inspectors. A step refreshes them before it
# leaves the running state, so the controls are refreshed again once the command is over.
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

# Writes a PNG of the main window, menu bar included; returns the file name.
proc save_screenshot {filename {w .}} {
    # the window is captured from the screen: another window on top of it would cover it
    raise $w
    update idletasks
    update
    # the wrapper window holds the menu bar as well as the contents
    set id [wm frame $w]
    exec -ignorestderr import -frame -window $id png:$filename
    return $filename
}
