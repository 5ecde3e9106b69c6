# The main window's keyboard shortcuts, pressed in the program's other windows: the network and
# gate windows, a module output window, the message window, inspectors (in their fields and
# elsewhere), statistic and vector windows and Find Objects. Each key goes to the widget that has
# the keyboard focus, as the keyboard sends it, and its effect is checked: an event executed, a
# run started in its mode or stopped, a dialog opened, the network set up anew, the program
# asked to end. In a field the user types into, the Ctrl+letter keys stay the field's own
# editing keys while the function keys still act; in a modal dialog no shortcut acts; the
# windows' own keys (Enter, Escape) keep working. First of all: F4 pressed where the focus is at
# start-up takes a step.
source [file join [file dirname [info script]] guitest.tcl]

record_bgerrors

hold_exit

# The keys: the key event, what it does where it is a shortcut, and what it does in a field the
# user types into:
#   step              executes one event
#   run <mode>        starts a run in this mode (the test stops it at its first event)
#   stop              asks the run going on to stop
#   dialog <title>    opens a dialog or window with this title (closed again by the test)
#   rebuild           sets the network up anew and shows its window again
#   exit              asks the program to end
#   cursor <n>        nothing but the field's own use of the key: its insertion cursor moves by n
#   same              what it does where it is a shortcut
# <Control-Lock-Key-x> is the key with Caps Lock on, which gives the upper-case letter.
set ::keys {
    <KeyPress-F4>           step                        same
    <KeyPress-F5>           {run normal}                same
    <KeyPress-F6>           {run fast}                  same
    <KeyPress-F7>           {run express}               same
    <Control-KeyPress-F5>   {dialog "Run Until"}        same
    <KeyPress-F8>           stop                        same
    <Control-Key-n>         {dialog "New Network"}      {cursor 0}
    <Control-Lock-Key-n>    {dialog "New Network"}      {cursor 0}
    <Control-Key-r>         {dialog "New Run"}          {cursor 0}
    <Control-Lock-Key-r>    {dialog "New Run"}          {cursor 0}
    <Control-Key-o>         {dialog "Load NED File"}    {cursor 0}
    <Control-Lock-Key-o>    {dialog "Load NED File"}    {cursor 0}
    <Control-Key-b>         rebuild                     {cursor -1}
    <Control-Lock-Key-b>    rebuild                     {cursor -1}
    <Control-Key-f>         {dialog "Find Objects"}     {cursor 1}
    <Control-Lock-Key-f>    {dialog "Find Objects"}     {cursor 1}
    <Control-Key-q>         exit                        {cursor 0}
    <Control-Lock-Key-q>    exit                        {cursor 0}
}

# Where the keys are pressed: the place, the command that opens its window and returns the
# widget that gets the focus, and whether that widget is a field the user types into.
set ::places {
    "network window"                    netwin                                  0
    "gate window"                       {zrx_inspect [object cGate lineOut] 2}  0
    "module output window"              {textof [zrx_inspect [zrx_modulebypath ppnet.source] 3]} 0
    "message window"                    {textof [ridud::mw::messagewindow]}     0
    "message inspector"                 {msginsp info}                          0
    "message inspector, name field"     {msginsp info .nb.info.name.e}          1
    "message inspector, field dump"     {msginsp controlinfo .nb.controlinfo.txt} 0
    "parameter inspector"               {parinsp}                               0
    "parameter inspector, value field"  {parinsp .main.value.e}                 1
    "statistic window"                  {zrx_inspect [object cStdDev] 1}        0
    "vector window, drawing mode"       {vecwin .toolbar.mode}                  0
    "vector window, autoscaled s/pixel field (off)" {vecwin .toolbar.ts}        0
    "vector window, s/pixel field"      {vecwin .toolbar.ts manual}             1
    "Find Objects, name field"          {findobjects .f.name}                   1
}

#--- windows -------------------------------------------------------------------------------------

# The first object of the class (and name) below the simulation.
proc object {class {name ""}} {
    foreach o [zrx_getsubobjects [zrx_object_simulation] 10000] {
        if {[zrx_getobjectclassname $o] eq $class && ($name eq "" || [zrx_getobjectfullname $o] eq $name)} {
            return $o
        }
    }
    error "no $class $name"
}

proc netwin {} {
    return [zrx_inspect [zrx_object_systemmodule] 2]
}

proc textof {w} {
    return $w.main.text
}

# The inspector of the next scheduled message, showing the notebook page $page.
proc msginsp {page {widget ""}} {
    set w [zrx_inspect [lindex [zrx_fesmsgs 1] 0] 1]
    $w.nb select $w.nb.$page
    return $w$widget
}

proc parinsp {{widget ""}} {
    return [zrx_inspect [object cModulePar sleepTime] 1]$widget
}

# The vector window; its scale fields are off while it scales by itself ($scale "auto").
proc vecwin {widget {scale auto}} {
    set w [zrx_inspect [object cOutVector] 2]
    if {$ridud::stat::ctl($w,auto) != ($scale eq "auto")} {
        $w.toolbar.auto invoke
    }
    return $w$widget
}

proc findobjects {{widget ""}} {
    return [ridud::find::open]$widget
}

# The object a window inspects.
proc objof {w} {
    return [lindex [split [string range [winfo toplevel $w] 1 end] -] 0]
}

# Shown toplevels other than the main window and inspectors: dialogs and the windows of the menus'
# commands (no menus, tooltips or drop-down lists).
proc toplevels {} {
    set list {}
    foreach w [winfo children .] {
        if {[winfo toplevel $w] eq $w && [winfo class $w] ni {Menu RidudInspector}
            && ![wm overrideredirect $w] && [wm state $w] ne "withdrawn"} {
            lappend list $w
        }
    }
    return $list
}

# Those opened since the watching started.
proc newwindows {} {
    set list {}
    foreach w [toplevels] {
        if {$w ni $::before} {
            lappend list $w
        }
    }
    return $list
}

proc pause {ms} {
    after $ms {set ::paused 1}
    vwait ::paused
}

# Waits (with the event loop running) until the condition holds, at most 20 s; returns it.
proc wait_until {cond} {
    for {set i 0} {$i < 400} {incr i} {
        if {[uplevel 1 [list expr $cond]]} {
            return 1
        }
        pause 50
    }
    return [uplevel 1 [list expr $cond]]
}

# Gives the keyboard focus to the widget, as a click into its window would.
proc focus_on {w} {
    wait_until {[winfo viewable $w]}
    for {set i 0} {$i < 100 && [focus] ne $w} {incr i} {
        focus -force $w
        pause 20
    }
}

# The key, pressed on the keyboard: Tk hands it to the widget with the focus, which is $w.
proc press {w seq} {
    check "focus before $seq" $w [focus]
    event generate $w $seq -when now
}

#--- what happens: new windows, runs -------------------------------------------------------------

# While a key is pressed, every window that opens is recorded by its title and closed as its
# close button would; a window that does not close is destroyed and recorded as stuck.
set ::watching 0
proc start_watching {} {
    set ::before [toplevels]
    set ::opened {}
    set ::seen [dict create]
    set ::stuck {}
    set ::watching 1
    after 5 watch
}

proc watch {} {
    if {!$::watching} {
        return
    }
    foreach w [newwindows] {
        if {![dict exists $::seen $w]} {
            lappend ::opened [wm title $w]
            dict set ::seen $w 0
            after 0 [list close_window $w]
        } elseif {[dict incr ::seen $w] > 200} {
            lappend ::stuck [wm title $w]
            destroy $w
        }
    }
    after 5 watch
}

# Waits until the windows the key opened are closed again, then stops watching.
proc stop_watching {} {
    update
    wait_until {[llength [newwindows]] == 0}
    set ::watching 0
    after cancel watch
}

# A script run at the first refresh of the status bar while a run goes on (the run loop refreshes
# it after each event in these runs).
set ::inrun ""
proc refreshed {args} {
    if {$::inrun eq "" || [state] ne "SIM_RUNNING"} {
        return
    }
    set script $::inrun
    set ::inrun ""
    uplevel #0 $script
}
trace add execution redraw_timeline leave refreshed

# Each case starts with the network set up anew and one event executed.
proc ready {} {
    if {[state] ne "SIM_READY" || [eventnum] != 1} {
        zrx_rebuild
        zrx_onestep
        update
    }
}

#--- the cases -----------------------------------------------------------------------------------

# Presses the key in the place and checks its effect.
proc try_key {place open field seq effect fieldeffect} {
    set what "$place: $seq"
    ready
    set w [uplevel #0 $open]
    # the window shown, and what it does when first shown done
    wait_until {[winfo viewable $w]}
    update
    if {$field} {
        $w delete 0 end
        $w insert 0 abcdef
        $w icursor 3
        if {$fieldeffect ne "same"} {
            set effect $fieldeffect
        }
    }
    focus_on $w
    set before [eventnum]
    set ::exitrequested 0
    set ::messages {}
    set ::bgerrors {}
    set ::runlabel ""
    set ::stopping 0
    start_watching
    switch -- [lindex $effect 0] {
        stop {
            # pressed in the middle of a run, which the test ends if the key does not
            set ::inrun [list apply {{w seq} {
                press $w $seq
                set ::stopping [zrx_simulationisstopping]
                zrx_stopsimulation
            }} $w $seq]
            zrx_run normal
        }
        run {
            set ::inrun {
                set ::runlabel [labeltext .toolbar.state]
                zrx_stopsimulation
            }
            press $w $seq
        }
        default {
            press $w $seq
        }
    }
    set ::inrun ""
    stop_watching
    check "$what: no background error" {} $::bgerrors
    check "$what: no message" {} $::messages
    check "$what: every window it opened closed" {} $::stuck

    # what is expected, by default nothing
    set state SIM_READY
    set events 0
    set opened {}
    set exit 0
    set runlabel ""
    set stopping 0
    lassign $effect kind arg
    switch -- $kind {
        step {set events 1}
        run {set runlabel "Running: $arg"}
        stop {set stopping 1}
        dialog {set opened [list $arg]}
        rebuild {
            set state SIM_NEW
            set events -1
            set net .[zrx_object_systemmodule]-2
            check_true "$what: the new network's window shown" {[winfo exists $net] && [wm state $net] eq "normal"}
        }
        exit {set exit 1}
        cursor {
            check_true "$what: the field still there" {[winfo exists $w]}
            if {[winfo exists $w]} {
                check "$what: the field's text" abcdef [$w get]
                check "$what: the field's cursor" [expr {3 + $arg}] [$w index insert]
            }
        }
    }
    if {$kind in {run stop}} {
        # stopped at an event of the run
        check_true "$what: events executed" {[eventnum] > $before}
    } else {
        check "$what: events" $events [expr {[eventnum] - $before}]
    }
    check "$what: state" $state [state]
    check "$what: windows opened" $opened $::opened
    check "$what: exit request" $exit $::exitrequested
    check "$what: run mode shown" $runlabel $::runlabel
    check "$what: stop request" $stopping $::stopping
    incr ::tried
}

# A shortcut whose control is disabled does nothing, here after finish() was called: the run
# keys and Stop, pressed in the network window.
proc disabled_keys {} {
    ready
    zrx_finish_simulation
    set w [netwin]
    wait_until {[winfo viewable $w]}
    set before [eventnum]
    set ::messages {}
    set ::bgerrors {}
    foreach seq {<KeyPress-F4> <KeyPress-F5> <KeyPress-F6> <KeyPress-F7> <Control-KeyPress-F5> <KeyPress-F8>} {
        focus_on $w
        start_watching
        press $w $seq
        stop_watching
        check "after finish(): $seq: windows opened" {} $::opened
    }
    check "after finish(): events" 0 [expr {[eventnum] - $before}]
    check "after finish(): state" SIM_FINISHCALLED [state]
    check "after finish(): messages" {} $::messages
    check "after finish(): no background error" {} $::bgerrors
}

# In a modal dialog no shortcut acts, neither in its field nor elsewhere in it.
proc in_modal_dialog {} {
    ready
    set ::dialogdone 0
    after 0 dialog_keys
    ridud::act::rununtil
    check "Run Until dialog: keys pressed in it" 1 $::dialogdone
}

proc dialog_keys {} {
    set d ""
    foreach w [toplevels] {
        if {[wm title $w] eq "Run Until"} {
            set d $w
        }
    }
    if {$d eq "" || ![winfo viewable $d]} {
        after 20 dialog_keys
        return
    }
    foreach entry [descendants $d] {
        if {[winfo class $entry] eq "TEntry"} {
            break
        }
    }
    set before [eventnum]
    set ::exitrequested 0
    set ::dialogruns 0
    set opened {}
    foreach w [list $entry $d] {
        foreach {seq effect fieldeffect} $::keys {
            focus_on $w
            # what the key might open is recorded and closed, a run it might start is stopped
            start_watching
            set ::inrun {
                incr ::dialogruns
                zrx_stopsimulation
            }
            press $w $seq
            set ::inrun ""
            stop_watching
            lappend opened {*}$::opened
        }
    }
    check "Run Until dialog: events" 0 [expr {[eventnum] - $before}]
    check "Run Until dialog: state" SIM_READY [state]
    check "Run Until dialog: runs" 0 $::dialogruns
    check "Run Until dialog: windows opened" {} $opened
    check "Run Until dialog: exit request" 0 $::exitrequested
    set ::dialogdone 1
    close_window $d
}

# The windows' own keys: the place, the command opening it, the text typed into the focused
# field (none: the widget is not a field), the key, and the condition that holds after it ($w is
# the widget, $obj the object its window inspects).
set ::ownkeys {
    "Enter writes a message's name back" {msginsp info .nb.info.name.e} renamed <Return>
        {[zrx_getobjectfullname $obj] eq "renamed"}
    "Enter searches in Find Objects" {findobjects .f.name} *sink* <Return>
        {[regexp {^[1-9][0-9]* objects found} [.findobjects.f.results.label cget -text]]}
    "Escape closes an inspector" {zrx_inspect [object cStdDev] 1} "" <Escape>
        {![winfo exists $w]}
    "Escape closes Find Objects" {findobjects} "" <Escape>
        {![winfo exists $w]}
}

proc own_keys {} {
    foreach {what open text seq cond} $::ownkeys {
        ready
        set w [uplevel #0 $open]
        set obj [objof $w]
        if {$text ne ""} {
            $w delete 0 end
            $w insert 0 $text
        }
        focus_on $w
        set ::bgerrors {}
        press $w $seq
        update
        check "$what: no background error" {} $::bgerrors
        check_true $what $cond
        incr ::triedown
    }
}

# At start-up the window manager gives the focus to one of the program's windows: to the network
# window, shown last, or (when the machine is busy) to the main window; F4 pressed there takes a
# step. Then the network window, as a click into it makes it: F4 takes a step and F5 starts a
# run, shown in screenshots of the screen. (Without a window manager the focus follows the
# pointer, so only the second part is done.)
proc at_startup {} {
    set net .[zrx_object_systemmodule]-2
    wait_until {[winfo viewable $net]}
    set shots shortcuts
    if {![catch {exec xprop -root _NET_SUPPORTING_WM_CHECK} out] && [string match "*window id*" $out]} {
        set shots shortcuts-wm
        wait_until {[focus] ne ""}
        set w [focus]
        puts "focus at start-up: $w"
        check_true "focus at start-up in a window of the program" {$w ne "" && [winfo toplevel $w] in [list . $net]}
        press $w <KeyPress-F4>
        check "F4 at start-up: events" 1 [eventnum]
    }
    focus_on $net
    set before [eventnum]
    press $net <KeyPress-F4>
    check "F4 in the network window: events" 1 [expr {[eventnum] - $before}]
    check "F4 in the network window: state" SIM_READY [state]
    update
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) $shots-f4.png]
    set ::runlabel ""
    set ::inrun [list apply {{file} {
        set ::runlabel [labeltext .toolbar.state]
        exec -ignorestderr import -window root png:$file
        zrx_stopsimulation
    }} [file join $::env(ZRX_ARTEFACTS) $shots-f5.png]]
    press $net <KeyPress-F5>
    check "F5 in the network window: run" "Running: normal" $::runlabel
}

run_tests {
    try {
        zrx_setsimoption animation_speed 3
        # fast and express runs refresh after each event, so that the test sees them running
        zrx_setsimoption updatefreq_fast 1
        zrx_setsimoption updatefreq_express 1
        at_startup
        set ::tried 0
        foreach {place open field} $::places {
            foreach {seq effect fieldeffect} $::keys {
                try_key $place $open $field $seq $effect $fieldeffect
            }
        }
        check "every key tried in every place" [expr {[llength $::places] / 3 * [llength $::keys] / 3}] $::tried
        disabled_keys
        in_modal_dialog
        set ::triedown 0
        own_keys
        check "every window's own key tried" [expr {[llength $::ownkeys] / 5}] $::triedown
    } finally {
        rename zrx_exitzorvane {}
        rename real_exitzorvane zrx_exitzorvane
    }
}
