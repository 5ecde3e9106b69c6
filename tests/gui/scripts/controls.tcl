# Every control of the main window in every state of the simulation. The menu entries, the
# toolbar buttons and the keyboard shortcuts are found in the widgets (the shortcuts pressed in
# the main window, the network window and the message window), and the object tree is
# opened with the mouse and the keyboard; each is used as a person would, whatever dialog it
# opens is closed through its window's close request, and the test fails on a Tcl background
# error, an error out of the control, a dialog left open, a message box that the table below
# does not name, or an effect other than the table's. Each control that opens a dialog is also
# tried first thing in a fresh start of the program, as a new user meets it.
#
# A new control needs one line in the table; a control found in the widgets but missing from
# the table fails the test. A new window is closed like the others as long as its close request
# (WM_DELETE_WINDOW) closes it; its title goes into the table line of the control opening it.

# The program's own message box stays in use, so that its dialogs are opened and closed too;
# the test only records the texts.
rename messagebox ridud_messagebox
source [file join [file dirname [info script]] guitest.tcl]
proc messagebox {title text icon type} {
    lappend ::messages $text
    ridud_messagebox $title $text $icon $type
}

record_bgerrors

hold_exit

# What each control does when it is enabled, by the label of its menu entry (toolbar buttons
# and shortcuts do what the entry with the same command or accelerator does):
#   dialog <pattern>    opens a dialog or window with this title (a glob pattern; closed again
#                       by the test)
#   message <pattern>   shows a message box with this text (a glob pattern)
#   exit                asks the program to end
#   step                executes one event
#   run <mode>          stopped: runs the simulation to its end; running: switches to the mode
#   stop                running: asks the run to stop
#   state <state>       leaves the simulation in this state
#   tree                shows the children of the opened item at once
# A control that is disabled does nothing at all. A rebuild opens the new network's window, and
# a double click or Enter in the tree opens the item's inspector, titled "(class) path".
set ::table {
    "New Network..."          {dialog "New Network"}
    "New Run..."              {dialog "New Run"}
    "Load NED File..."        {dialog "Load NED File"}
    "Load Library..."         {dialog "Load Library"}
    "Create Snapshot..."      {dialog "Create Snapshot"}
    "Exit"                    {exit}
    "Step"                    {step}
    "Run"                     {run normal}
    "Fast Run"                {run fast}
    "Express Run"             {run express}
    "Run Until..."            {dialog "Run Until"}
    "Stop"                    {stop}
    "Call finish()"           {state SIM_FINISHCALLED}
    "Rebuild Network"         {state SIM_NEW dialog "(*) *"}
    "Find Objects..."         {dialog "Find Objects"}
    "Message Window"          {dialog "*Messages"}
    "Simulation Options..."   {dialog "Simulation Options"}
    "About Zorvane"           {dialog "About Zorvane" message "Zorvane discrete-event network simulator*"}
    "Tree: expander"          {tree}
    "Tree: double click"      {dialog "(*) *" tree}
    "Tree: Enter key"         {dialog "(*) *" tree}
    "Tree: Right key"         {tree}
    "Tree: space key"         {tree}
}
# The states, in this order: the first is the one the program starts in (no network).
set ::states {SIM_NONET SIM_NEW SIM_READY SIM_RUNNING SIM_FINISHCALLED SIM_ERROR}
set ::timelimitmsg "Simulation time limit reached -- simulation stopped."

#--- the controls, as found in the widgets -----------------------------------------------------

# Menu entries: {kind id label menu index}.
proc menu_entries {} {
    set list {}
    for {set i 0} {$i <= [.menubar index end]} {incr i} {
        if {[.menubar type $i] ne "cascade"} {
            continue
        }
        set m [.menubar entrycget $i -menu]
        set top [.menubar entrycget $i -label]
        for {set j 0} {$j <= [$m index end]} {incr j} {
            if {[$m type $j] in {command checkbutton radiobutton}} {
                set label [$m entrycget $j -label]
                lappend list [list menu "menu $top|$label" $label $m $j]
            }
        }
    }
    return $list
}

# The menu entry with this command or accelerator.
proc entry_by {option value} {
    foreach e [menu_entries] {
        lassign $e kind id label m j
        if {$value ne "" && [$m entrycget $j $option] eq $value} {
            return $e
        }
    }
    return ""
}

# "<Control-Key-n>" -> "Ctrl+N", as menus show accelerators.
proc accelerator {seq} {
    set parts {}
    foreach p [split [string trim $seq <>] -] {
        switch -- $p {
            Key {}
            Control {lappend parts Ctrl}
            default {lappend parts $p}
        }
    }
    set last [lindex $parts end]
    if {[string length $last] == 1} {
        lset parts end [string toupper $last]
    }
    return [join $parts +]
}

# Every control: {id label enabledscript invokescript}.
proc controls {} {
    set list {}
    foreach e [menu_entries] {
        lassign $e kind id label m j
        lappend list [list $id $label [list menu_enabled $m $j] [list $m invoke $j]]
    }
    foreach b [winfo children .toolbar] {
        if {[winfo class $b] ni {TButton Button}} {
            continue
        }
        set e [entry_by -command [$b cget -command]]
        set label [expr {$e eq "" ? "(toolbar [winfo name $b])" : [lindex $e 2]}]
        lappend list [list "toolbar $b" $label [list button_enabled $b] [list $b invoke]]
    }
    # the shortcuts of the main window, and those of the program bound for every window
    foreach {tag seqs} [list . [bind .] all [bind all]] {
        foreach seq $seqs {
            if {![string match *Key* $seq] || ($tag eq "all" && ![string match *ridud* [bind all $seq]])} {
                continue
            }
            set e [entry_by -accelerator [accelerator $seq]]
            if {$e eq ""} {
                lappend list [list "key $seq" "(shortcut $seq)" {expr 1} [list press $seq]]
                continue
            }
            lassign $e kind id label m j
            lappend list [list "key $seq" $label [list menu_enabled $m $j] [list press $seq]]
            # where there is no network, there is no network window to press it in
            lappend list [list "key $seq in the network window" $label \
                              "expr {\[zrx_getnetworktype\] ne {} && \[menu_enabled $m $j\]}" \
                              [list press_in network $seq]]
            lappend list [list "key $seq in the message window" $label [list menu_enabled $m $j] \
                              [list press_in message $seq]]
        }
    }
    foreach how {expander "double click" "Enter key" "Right key" "space key"} {
        lappend list [list "tree $how" "Tree: $how" {expr {[closed_item] ne ""}} [list tree_open $how]]
    }
    return $list
}

proc menu_enabled {m j} {
    return [expr {[$m entrycget $j -state] ne "disabled"}]
}
proc button_enabled {b} {
    return [expr {![$b instate disabled]}]
}

# A key press on the window that has the focus, as the keyboard gives it.
proc press {seq {w .main.text}} {
    focus -force $w
    update
    event generate $w $seq -when now
}

# The windows other than the main window that keys are pressed in, by their X ids: they are not
# dialogs the control opened, and they are closed before the next control is used.
set ::keywindows {}

# A key press in the network window or the message window, opened first where need be.
proc press_in {which seq} {
    if {$which eq "network" && [zrx_getnetworktype] eq ""} {
        return
    }
    # not taken for a dialog while it opens
    set watching $::watching
    set ::watching 0
    if {$which eq "network"} {
        set w [zrx_inspect [zrx_object_systemmodule] 2]
        set target $w.c
    } else {
        set w [ridud::mw::messagewindow]
        set target $w.main.text
    }
    update
    lappend ::keywindows [winfo id $w]
    if {$watching} {
        set ::watching 1
        after cancel watch
        after 5 watch
    }
    press $seq $target
}

proc close_keywindows {} {
    foreach w [winfo children .] {
        if {[winfo toplevel $w] eq $w && [winfo id $w] in $::keywindows} {
            close_window $w
        }
    }
    set ::keywindows {}
    update
}

#--- the object tree ---------------------------------------------------------------------------

proc tree {} {
    return .treemgr.tree
}

# The first closed item (depth first among the shown ones) that has children to show.
proc closed_item {{item ""}} {
    set t [tree]
    foreach c [$t children $item] {
        if {[string match "~*" $c]} {
            continue
        }
        if {![$t item $c -open] && [zrx_haschildobjects $c]} {
            return $c
        }
        if {[$t item $c -open]} {
            set found [closed_item $c]
            if {$found ne ""} {
                return $found
            }
        }
    }
    return ""
}

proc tree_open {how} {
    set t [tree]
    set ::treeitem [closed_item]
    if {$::treeitem eq ""} {
        # nothing to open
        return
    }
    $t see $::treeitem
    update
    lassign [$t bbox $::treeitem] x0 y0 width height
    set y [expr {$y0 + $height / 2}]
    # the expander, and the name to its right
    set xind ""
    set xtext ""
    for {set x $x0} {$x < $x0 + $width} {incr x} {
        set element [$t identify element $x $y]
        if {$xind eq "" && [string match *indicator $element]} {
            set xind $x
        } elseif {$xind ne "" && [string match *text $element]} {
            set xtext [expr {$x + 4}]
            break
        }
    }
    switch -- $how {
        expander {
            event generate $t <ButtonPress-1> -x $xind -y $y -when now
            event generate $t <ButtonRelease-1> -x $xind -y $y -when now
        }
        "double click" {
            foreach _ {1 2} {
                event generate $t <ButtonPress-1> -x $xtext -y $y -when now
                event generate $t <ButtonRelease-1> -x $xtext -y $y -when now
            }
        }
        default {
            focus -force $t
            $t focus $::treeitem
            $t selection set $::treeitem
            update
            event generate $t [dict get {"Enter key" <Return> "Right key" <Right> "space key" <space>} $how] \
                -when now
        }
    }
}

# The children the tree shows below the item, and those the item has.
proc tree_children {item} {
    set shown [[tree] children $item]
    set has {}
    foreach k [zrx_getchildobjects $item] {
        if {$k ne "ptr0"} {
            lappend has $k
        }
    }
    return [list $shown $has]
}

#--- dialogs -----------------------------------------------------------------------------------

# Windows that a person could answer: mapped toplevels other than the main window, menus and
# tooltips.
proc open_dialogs {} {
    set list {}
    foreach w [winfo children .] {
        if {[winfo toplevel $w] eq $w && [winfo class $w] ne "Menu" && [winfo ismapped $w]
            && ![wm overrideredirect $w] && [winfo id $w] ni $::keywindows} {
            lappend list $w
        }
    }
    return $list
}

# While a control is in use, every dialog that opens is recorded by its title and closed as
# its window's close button would. A one-time answer can be given instead, by title: a command
# called with the dialog; the dialog is left alone while it runs.
set ::watching 0
set ::answers [dict create]
set ::answering [dict create]
proc watch {} {
    if {!$::watching} {
        return
    }
    foreach w [open_dialogs] {
        set title [wm title $w]
        if {![dict exists $::seen $w]} {
            dict set ::seen $w 0
            lappend ::dialogs $title
            check_grouped $w
            if {[dict exists $::answers $title]} {
                set cmd [dict get $::answers $title]
                dict unset ::answers $title
                dict set ::answering $w 1
                after 0 [list answer $cmd $w]
                continue
            }
        }
        if {[dict exists $::answering $w]} {
            continue
        }
        dict incr ::seen $w
        if {[dict get $::seen $w] > 100} {
            lappend ::stuck $title
            destroy $w
            continue
        }
        set close [wm protocol $w WM_DELETE_WINDOW]
        if {$close eq ""} {
            lappend ::stuck $title
            destroy $w
        } else {
            after 0 [list uplevel #0 $close]
        }
    }
    after 5 watch
}

# The window manager keeps a dialog that waits above every window of the program only when
# all of them are of the main window's window group and the dialog is one of the group's: each
# window a control opens, ours or Tk's, is checked as it appears.
proc check_grouped {w} {
    set title [wm title $w]
    check "\"$title\": in the main window's window group" . [wm group $w]
    if {[winfo class $w] in {Dialog TkFDialog TkChooseDir TkColorDialog ErrorDialog}} {
        check_true "\"$title\": typed as a dialog" {"dialog" in [wm attributes $w -type]}
    }
}

proc answer {cmd w} {
    if {[catch {{*}$cmd $w} err]} {
        lappend ::bgerrors "$err (in the test's answer to [wm title $w])"
    }
    dict unset ::answering $w
}

proc start_watching {} {
    set ::dialogs {}
    set ::seen [dict create]
    set ::stuck {}
    set ::watching 1
    after 5 watch
}

proc stop_watching {} {
    set ::watching 0
    after cancel watch
}

# The input widget in the grid row of the label with this text.
proc field {w text} {
    foreach l [descendants $w] {
        if {[winfo class $l] eq "TLabel" && [$l cget -text] eq $text} {
            set info [grid info $l]
            return [grid slaves [winfo parent $l] -row [dict get $info -row] \
                        -column [expr {[dict get $info -column] + 1}]]
        }
    }
    error "no field \"$text\" in [wm title $w]"
}

proc type_into {entry text} {
    $entry delete 0 end
    $entry insert 0 $text
}

# The whole screen, dialogs included.
proc shot_screen {name} {
    update
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) $name]
}

proc shot_and_close {name w} {
    update
    exec -ignorestderr import -window [wm frame $w] png:[file join $::env(ZRX_ARTEFACTS) $name]
    uplevel #0 [wm protocol $w WM_DELETE_WINDOW]
}

#--- the states --------------------------------------------------------------------------------

proc setup {st} {
    close_keywindows
    start_watching
    switch -- $st {
        SIM_NONET {}
        SIM_NEW - SIM_RUNNING {
            zrx_newnetwork ppnet
        }
        SIM_READY {
            zrx_newnetwork ppnet
            zrx_onestep
        }
        SIM_FINISHCALLED {
            zrx_newnetwork ppnet
            zrx_onestep
            zrx_finish_simulation
        }
        SIM_ERROR {
            # the model's error is asked for here
            zrx_newnetwork errnet
            zrx_run fast
        }
    }
    update
    stop_watching
    set ::messages {}
}

# Uses the control and records what happened: a dict of its observations.
proc use {control} {
    lassign $control id label enabled invoke
    set ::bgerrors {}
    set ::messages {}
    set ::exitrequested 0
    set before [eventnum]
    set obs [dict create enabled [uplevel #0 $enabled]]
    if {[dict get $obs enabled] && [string match "Tree: *" $label]} {
        dict set obs item [closed_item]
    }
    start_watching
    if {[catch {uplevel #0 $invoke} err]} {
        lappend ::bgerrors "$err (raised by the control)"
    }
    if {[dict exists $obs item]} {
        # right after the opening, before the event loop has run
        dict set obs children [tree_children [dict get $obs item]]
        dict set obs open [expr {[[tree] item [dict get $obs item] -open] ? 1 : 0}]
    }
    dict set obs stopping [zrx_simulationisstopping]
    dict set obs statelabel [labeltext .toolbar.state]
    # dialogs opened by the control's own follow-ups
    update
    after 20 {set ::settled 1}
    vwait ::settled
    stop_watching
    dict set obs dialogs $::dialogs
    dict set obs stuck $::stuck
    dict set obs left [open_dialogs]
    dict set obs messages $::messages
    dict set obs bgerrors $::bgerrors
    dict set obs exit $::exitrequested
    dict set obs events [expr {[eventnum] - $before}]
    dict set obs state [state]
    return $obs
}

# Uses the control in the middle of a normal run: from the run loop's refresh after an event.
proc use_in_run {control} {
    set ::inrun ""
    set ::polls 0
    after 1 [list poll_run $control]
    zrx_run normal 0 [expr {[eventnum] + 15}]
    after cancel [list poll_run $control]
    if {$::inrun eq ""} {
        return [dict create notreached [state]]
    }
    dict set ::inrun after [state]
    return $::inrun
}

proc poll_run {control} {
    if {[state] ne "SIM_RUNNING"} {
        after 1 [list poll_run $control]
        return
    }
    set ::inrun [use $control]
    # the run goes on until the control or the test stops it
    if {!$::keeprunning} {
        zrx_stopsimulation
    }
}
set ::keeprunning 0

# Checks the observations of one use of a control against the table.
proc check_use {st control obs} {
    lassign $control id label
    set what "$st: $id"
    if {[dict exists $obs notreached]} {
        check "$what: the run was still going when the control was used" SIM_RUNNING [dict get $obs notreached]
        return
    }
    check "$what: no background error" {} [dict get $obs bgerrors]
    check "$what: every dialog closed" {{} {}} [list [dict get $obs stuck] [dict get $obs left]]
    if {![dict exists $::table $label]} {
        check "$what: listed in the table" 1 0
        return
    }
    set running [expr {$st eq "SIM_RUNNING"}]
    set dialogs {}
    set messages {}
    set exit 0
    set events 0
    set stopping 0
    set after [expr {$running ? "" : $st}]
    if {[dict get $obs enabled]} {
        foreach {effect arg} [dict get $::table $label] {
            switch -- $effect {
                dialog {lappend dialogs $arg}
                message {lappend messages $arg}
                exit {set exit 1; set stopping $running}
                step {set events 1; set after SIM_READY}
                stop {set stopping $running}
                state {set after $arg; set events [dict get $obs events]}
                run {
                    if {$running} {
                        check "$what: run mode shown" "Running: $arg" [dict get $obs statelabel]
                    } else {
                        # the example runs to its time limit, which a message box tells
                        lappend messages $::timelimitmsg
                        lappend dialogs Confirm
                        set after SIM_FINISHCALLED
                        set events [dict get $obs events]
                    }
                }
                tree {
                    lassign [dict get $obs children] shown has
                    check "$what: opened" 1 [dict get $obs open]
                    check "$what: children shown at once" $has $shown
                    check "$what: children still shown" $has [lindex [tree_children [dict get $obs item]] 0]
                }
            }
        }
    }
    if {[dict get $obs enabled]} {
        set opened [dict get $obs dialogs]
    } else {
        set opened [list disabled {*}[dict get $obs dialogs]]
        set dialogs [list disabled {*}$dialogs]
    }
    set same [expr {[llength $dialogs] == [llength $opened]}]
    foreach pattern $dialogs title $opened {
        if {$same && ![string match $pattern $title]} {
            set same 0
        }
    }
    check "$what: dialogs" $dialogs [expr {$same ? $dialogs : $opened}]
    set shown [dict get $obs messages]
    if {[llength $shown] == [llength $messages]} {
        foreach pattern $messages text $shown {
            check_true "$what: message \"$text\"" {[string match $pattern $text]}
        }
    } else {
        check "$what: messages" $messages $shown
    }
    check "$what: exit request" $exit [dict get $obs exit]
    if {$running} {
        check "$what: stop request" $stopping [dict get $obs stopping]
    } else {
        check "$what: events" $events [dict get $obs events]
        check "$what: state after" $after [dict get $obs state]
    }
}

proc try_control {st control} {
    if {$st eq "SIM_RUNNING"} {
        set obs [use_in_run $control]
    } else {
        set obs [use $control]
    }
    check_use $st $control $obs
}

#--- the Run Until dialog ------------------------------------------------------------------------

# Inputs of the dialog: time, event number, and the message that refuses them (or "accepted").
set ::until_cases {
    abc       ""    "The simulation time must be *"
    2.5x      ""    "The simulation time must be *"
    "1 s s"   ""    "The simulation time must be *"
    -1        ""    "The simulation time must be *"
    nan       ""    "The simulation time must be *"
    inf       ""    "The simulation time must be *"
    1e999     ""    "The simulation time must be *"
    0x10      ""    "The simulation time must be *"
    ""        -3    "The event number must be *"
    ""        2.5   "The event number must be *"
    ""        0x10  "The event number must be *"
    ""        1e3   "The event number must be *"
    ""        99999999999999999999 "The event number must be *"
    abc       -3    "The simulation time must be *"
    "1s 500ms" ""   accepted
    1.5       ""    accepted
    ""        5     accepted
    ""        005   accepted
}

proc fill_until {time event shot w} {
    type_into [field $w "Simulation time:"] $time
    type_into [field $w "Event number:"] $event
    if {$shot} {
        shot_and_close rununtil-dialog.png $w
        return
    }
    # a refusal's message box, seen on the screen
    dict set ::answers "Run Until" [list apply {{w} {
        if {![info exists ::refusalshot]} {
            set ::refusalshot 1
            shot_screen rununtil-refused.png
        }
        uplevel #0 [wm protocol $w WM_DELETE_WINDOW]
    }}]
    [button_labelled $w Run] invoke
    dict unset ::answers "Run Until"
    set ::untilgrab [list [grab current] [winfo ismapped $w]]
}

# During a run, the dialog sets the limit of that run.
proc until_in_run {w} {
    set ::untiltarget [expr {[eventnum] + 3}]
    fill_until "" $::untiltarget 0 $w
}

proc until_cases {} {
    set until [lsearch -inline -index 0 [controls] "toolbar .toolbar.until"]
    setup SIM_RUNNING
    set ::keeprunning 1
    dict set ::answers "Run Until" until_in_run
    set obs [use_in_run $until]
    set ::keeprunning 0
    check "Run Until during a run: no background error" {} [dict get $obs bgerrors]
    check "Run Until during a run: the run stops at the new limit" [list $::untiltarget SIM_READY] \
        [list [eventnum] [state]]

    setup SIM_READY
    dict set ::answers "Run Until" [list fill_until 2.5s "" 1]
    use $until
    foreach {time event refusal} $::until_cases {
        setup SIM_READY
        set what "Run Until \"$time\" \"$event\""
        set ::untilgrab {}
        dict set ::answers "Run Until" [list fill_until $time $event 0]
        set obs [use $until]
        check "$what: no background error" {} [dict get $obs bgerrors]
        if {$refusal eq "accepted"} {
            check "$what: run" {{{Run Until}} SIM_READY} [list [dict get $obs dialogs] [dict get $obs state]]
            if {$time ne ""} {
                check_true "$what: stopped at the time" {[nexttime] >= 1.5 && [eventnum] > 1}
            } else {
                check "$what: stopped at the event" 5 [eventnum]
            }
        } else {
            check "$what: refused and cancelled" {{Run Until} {Run Until}} [dict get $obs dialogs]
            check "$what: one message" 1 [llength [dict get $obs messages]]
            check_true "$what: message names the field" {[string match $refusal [lindex [dict get $obs messages] 0]]}
            check "$what: dialog kept open with its grab" 1 [expr {[lindex $::untilgrab 0] ne "" &&
                                                                   [lindex $::untilgrab 1]}]
            check "$what: nothing ran" {0 SIM_READY} [list [dict get $obs events] [dict get $obs state]]
        }
    }
}

# The options dialog: a field, the option it sets, the input, and the message that refuses it
# or the option's value that it gives.
set ::option_cases {
    "Update the windows in Fast mode every" updatefreq_fast 0x10 {refused "The Fast mode update interval must be *"}
    "Update the windows in Fast mode every" updatefreq_fast 0    {refused "The Fast mode update interval must be *"}
    "Update the windows in Fast mode every" updatefreq_fast 2.5  {refused "The Fast mode update interval must be *"}
    "Update the windows in Fast mode every" updatefreq_fast 20   {value 20}
    "Delay between events in Slow mode:"    stepdelay       -5   {refused "The Slow mode delay must be *"}
    "Delay between events in Slow mode:"    stepdelay       abc  {refused "The Slow mode delay must be *"}
    "Delay between events in Slow mode:"    stepdelay       010  {value "10 ms"}
    "Delay between events in Slow mode:"    stepdelay       250  {value "250 ms"}
}

proc fill_options {label value w} {
    type_into [field $w $label] $value
    [button_labelled $w OK] invoke
}

proc option_cases {} {
    set options [lsearch -inline -index 0 [controls] "toolbar .toolbar.options"]
    setup SIM_NEW
    foreach {label key value outcome} $::option_cases {
        set what "Options \"$label\" $value"
        set before [zrx_getsimoption $key]
        dict set ::answers "Simulation Options" [list fill_options $label $value]
        set obs [use $options]
        check "$what: no background error" {} [dict get $obs bgerrors]
        lassign $outcome kind arg
        if {$kind eq "refused"} {
            check "$what: refused and cancelled" {{Simulation Options} {Simulation Options}} [dict get $obs dialogs]
            check "$what: one message" 1 [llength [dict get $obs messages]]
            check_true "$what: message names the field" {[string match $arg [lindex [dict get $obs messages] 0]]}
            check "$what: option kept" $before [zrx_getsimoption $key]
        } else {
            check "$what: accepted" {{Simulation Options}} [dict get $obs dialogs]
            check "$what: option set" $arg [zrx_getsimoption $key]
        }
    }
}

# What a new user does first: chooses a network, then a run, from the choosers.
proc choose_row {text w} {
    foreach t [descendants $w] {
        if {[winfo class $t] eq "Treeview"} {
            break
        }
    }
    foreach id [$t children {}] {
        if {[$t item $id -text] eq $text} {
            $t selection set $id
            $t focus $id
        }
    }
    [button_labelled $w OK] invoke
}

proc first_steps {} {
    check "first steps: no network" SIM_NONET [state]
    dict set ::answers "New Network" [list choose_row ppnet]
    set obs [use [lsearch -inline -index 0 [controls] "toolbar .toolbar.newnetwork"]]
    check "new network chosen" {{{New Network} {(PPNet) ppnet}} {} SIM_NEW} \
        [list [dict get $obs dialogs] [dict get $obs bgerrors] [dict get $obs state]]
    check "new network shown" "Run #?: ppnet" [labeltext .statusbar.networklabel]
    set sys [zrx_object_systemmodule]
    check "its module shown open" {1 1} [list [[tree] exists $sys] [expr {[[tree] item $sys -open] ? 1 : 0}]]
    check "with its children" [lindex [tree_children $sys] 1] [lindex [tree_children $sys] 0]

    dict set ::answers "New Run" [list choose_row "Run 1"]
    set obs [use [lsearch -inline -index 0 [controls] "toolbar .toolbar.newrun"]]
    check "new run chosen" {{{New Run} {(PPNet) ppnet}} {} SIM_NEW} \
        [list [dict get $obs dialogs] [dict get $obs bgerrors] [dict get $obs state]]
    check "new run shown" "Run #1: ppnet" [labeltext .statusbar.networklabel]
}

# The options dialog and the opened tree, to look at.
proc screenshots {} {
    setup SIM_NEW
    dict set ::answers "Simulation Options" [list shot_and_close options-dialog.png]
    use [lsearch -inline -index 0 [controls] "toolbar .toolbar.options"]
    check "options dialog seen" 1 [file exists [file join $::env(ZRX_ARTEFACTS) options-dialog.png]]
    setup SIM_NEW
    tree_open expander
    update
    shot tree-opened.png
}

#--- fresh starts ------------------------------------------------------------------------------

# The program's own command line, to start it again.
proc own_arguments {} {
    set f [open /proc/[pid]/cmdline rb]
    set data [read $f]
    close $f
    return [lrange [split [string trimright $data \0] \0] 1 end]
}

# In a fresh start: the control with this label, in the first state in which it is enabled.
proc fresh_start {label} {
    foreach st {SIM_NONET SIM_NEW} {
        setup $st
        check "fresh start: state" $st [state]
        foreach kind {toolbar menu key tree} {
            foreach c [controls] {
                if {[string match "$kind *" [lindex $c 0]] && [lindex $c 1] eq $label
                    && [uplevel #0 [lindex $c 2]]} {
                    try_control $st $c
                    return
                }
            }
        }
    }
    check "fresh start: $label enabled" 1 0
}

# Starts the program once for each control that opens a dialog, toolbar buttons first.
proc fresh_starts {} {
    foreach {label effects} $::table {
        if {"dialog" ni $effects} {
            continue
        }
        set ::env(ZRX_FRESH_CONTROL) $label
        set code [catch {exec [info nameofexecutable] {*}[own_arguments] 2>@1} out]
        unset ::env(ZRX_FRESH_CONTROL)
        # as rungui.sh checks it: the checks passed and no Tcl evaluation of the program failed
        set ok [expr {[regexp -line {^gui: [0-9]+ passed, 0 failed$} $out]
                      && ![regexp -line {^[A-Za-z0-9_]+#[0-9]+:} $out]}]
        check "fresh start, then \"$label\"" {1 0} [list $ok $code]
        if {!$ok} {
            puts [join [lsearch -all -inline -regexp [split $out \n] {CHECK FAILED|expected:|actual:|ERROR|^[A-Za-z0-9_]+#[0-9]+:}] \n]
        }
    }
}

#--- the run -----------------------------------------------------------------------------------

if {[info exists ::env(ZRX_FRESH_CONTROL)]} {
    run_tests {
        try {
            fresh_start $::env(ZRX_FRESH_CONTROL)
        } finally {
            rename zrx_exitzorvane {}
            rename real_exitzorvane zrx_exitzorvane
        }
    }
    return
}

run_tests {
    try {
        fresh_starts
        check "start-up state" SIM_NONET [state]
        set all [controls]
        check_true "controls found" {[llength $all] > 30}
        foreach c $all {
            if {[string match (* [lindex $c 1]]} {
                check "[lindex $c 0]: does what a menu entry does" 1 0
            }
        }
        foreach st $::states {
            if {$st ne "SIM_RUNNING"} {
                setup $st
                # a toolbar button is enabled when its menu entry is
                foreach c $all {
                    lassign $c id label enabled
                    if {[string match "toolbar *" $id]} {
                        set entry [lsearch -inline -exact -index 1 [lsearch -inline -all -index 0 $all "menu *"] $label]
                        check "$st: $id enabled as its menu entry" [uplevel #0 [lindex $entry 2]] \
                            [uplevel #0 $enabled]
                    }
                }
            }
            foreach c $all {
                setup $st
                if {$st ne "SIM_RUNNING"} {
                    check "$st: [lindex $c 0]: state before" $st [state]
                }
                try_control $st $c
            }
            if {$st eq "SIM_NONET"} {
                first_steps
            }
        }
        until_cases
        option_cases
        screenshots
    } finally {
        rename zrx_exitzorvane {}
        rename real_exitzorvane zrx_exitzorvane
    }
}
