# Module output windows and the message window: the text windows that the program writes a
# module's output and the trace of messages into.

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
    ridud::place::ingroup $w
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
