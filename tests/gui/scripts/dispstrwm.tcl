# Display-string texts beyond ASCII as a user meets them (rungui.sh --wm, run 1 of
# dispstrtext.ini): on a laptop-sized screen under a window manager, on a model that the spring
# embedder lays out, with a module inspector and a gate inspector dragged over the main window.
# The network window draws the texts and the inspectors' display-string fields show them as
# written in every state a user reaches: set up, in the middle of an animated run, finished at
# the time limit, after a run ended in an error and set up again; also while a dialog waits over
# them.
# Screenshots of the whole screen go to the artefacts.
set here [file dirname [info script]]
source [file join $here guitest.tcl]
source [file join $here wmtest.tcl]
set ::shotprefix dispstrwm
source [file join $here overmain.tcl]

# The windows of the network now set up: its network window, the ticker's inspector and the
# gate inspector of the first connection, the inspectors dragged over the main window.
proc open_windows {} {
    set net [zrx_getobjectfullname [zrx_object_systemmodule]]
    set ::uhr [zrx_modulebypath $net.uhr]
    set ::holder [zrx_modulebypath $net.holder]
    set ::quelle [zrx_modulebypath $net.quelle\[0\]]
    set ::out [object_named $::quelle c *.out]
    set ::lineout [object_named [zrx_modulebypath $net.schnittstelle\[0\]] c *.lineOut]
    set ::c [netwin].c
    inspectors_over_main
}

# The inspectors over the main window again, each with a part of its own in view.
proc raise_windows {} {
    foreach w [list $::insp $::gate] {
        raise $w
    }
    settle
}

# The network window alone, for people to look at; the inspectors go over the main window again.
proc networkshot {name} {
    shotwin [netwin] dispstrwm-network-$name.png
    raise_windows
}

# What the windows show, in the state named: the texts no model rewrites, on the canvas and in
# the inspectors' fields.
proc check_shown {what} {
    update
    set cases [list \
        "the ticker's text" "Fehler um drei \u2713" [texts $::c modtext&&$::uhr] \
        "the holder's text" "Warteschlange \u2713" [texts $::c modtext&&$::holder] \
        "the holder's queue length" "q:2" [texts $::c qlen-$::holder] \
        "the first connection" "Daten \u2192 \u2713" [texts $::c conn&&$::out] \
        "the link" "Leitung \u2713" [texts $::c conn&&$::lineout] \
        "the source's tt text" "Gr\u00f6\u00dfe \u2713" [tt_read $::quelle] \
        "the ticker's field" "i=block/source;t=Fehler um drei \u2713,t" [$::insp.nb.info.dispstr.e get] \
        "the connection's field" "t=Daten \u2192 \u2713" [$::gate.main.dispstr.e get]]
    foreach {name expected actual} $cases {
        check "$what: $name" $expected $actual
    }
}

# Opens the simulation options as a user does, from the menu; once the dialog waits over the
# windows, checks what they show, takes a screenshot and cancels it.
proc with_dialog {what} {
    answer "Simulation Options" $what [list apply {{what w} {
        check_shown "$what, a dialog waiting"
        uplevel #0 [lindex $ridud::dlg::waiting end]
    }} $what]
    menu_invoke options "Simulation Options..."
    check "$what: the dialog showed" 1 $::answered($what)
}

# In the middle of an animated run: what shows while events go on, then the run is stopped.
proc midrun {} {
    if {[state] ne "SIM_RUNNING"} {
        check "mid-run: running" SIM_RUNNING [state]
        return
    }
    check_shown "mid-run"
    screenshot midrun
    zrx_stopsimulation
}

run_tests {
    check_setting
    open_windows

    check "set up" SIM_NEW [state]
    check_shown "set up"
    with_dialog setup
    networkshot setup

    after 1500 midrun
    zrx_run normal 0 100000
    check "stopped mid-run" SIM_READY [state]
    check_shown "stopped"

    zrx_run express
    # the GUI calls finish once a run reached its time limit
    check "finished at the time limit" SIM_FINISHCALLED [state]
    check_shown "finished"
    with_dialog finished
    networkshot finished

    # Run 2, as File > New Run sets it up once it is chosen: the ticker's error at T=3, with the
    # windows of the new network.
    zrx_newrun 2
    ridud::mw::open_network
    settle
    open_windows
    zrx_run express
    check "ended in the error" SIM_ERROR [state]
    check_true "the error said" {[lsearch -glob $::messages "*third tick refused*"] >= 0}
    check_shown "after the error"
    with_dialog error
    networkshot error

    # Set up anew after the error, as Rebuild Network does.
    ridud::act::rebuild
    settle
    open_windows
    check "set up again" SIM_NEW [state]
    check_shown "set up again"
}
