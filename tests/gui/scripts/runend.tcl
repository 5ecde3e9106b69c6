# The box that says how a run, a step or a set-up ended opens over the state it reports: while it
# waits, the main window's status bars, run state and timeline, the network's window and the
# open inspectors show what they show once it is answered, already drawn on the screen. Runs in
# each mode that end at the time limit, the CPU time limit, the end of the event list and in an
# error of a module, and steps that end in the last two (a step does not look at the limits); a
# set-up that fails after a run of another network, whose event number then no longer shows.

# The program's own box opens once, to be seen in a screenshot.
rename messagebox ridud_messagebox
source [file join [file dirname [info script]] guitest.tcl]

record_bgerrors

# What each box found when it opened: what the windows show (::atbox) and the pixels of the
# status bars, the timeline and the inspector windows as the X server has them (::drawnatbox).
set ::atbox {}
set ::drawnatbox {}
set ::shots 0
# With a name here, the next box is the program's own: shot under that name and answered.
set ::realbox ""
proc messagebox {title text icon type} {
    lappend ::messages $text
    lappend ::atbox [shown_now]
    lappend ::drawnatbox [drawn atbox]
    if {$::realbox eq ""} {
        return [expr {$type eq "yesno" ? "yes" : "ok"}]
    }
    after 50 [list answer_when_shown $::realbox]
    set ::realbox ""
    return [ridud_messagebox $title $text $icon $type]
}

# Shoots the screen once the program's box shows, then presses its OK.
proc answer_when_shown {name} {
    foreach w [winfo children .] {
        if {[string match .ridud_dlg* $w] && [winfo viewable $w]} {
            after 200
            exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) $name]
            [lindex [winfo children $w.f.buttons] end] invoke
            return
        }
    }
    after 50 [list answer_when_shown $name]
}

# What a canvas shows: its items' types, places, texts, images, colours and tags (not their ids,
# which a redraw changes), in a fixed order.
proc canvas_shown {c} {
    set items {}
    foreach i [$c find all] {
        set item [list [$c type $i] [$c coords $i]]
        foreach option {-text -image -fill -outline -state} {
            if {![catch {$c itemcget $i $option} value]} {
                lappend item $value
            }
        }
        lappend item [lsearch -all -inline -not -exact [$c gettags $i] current]
        lappend items $item
    }
    return [lsort $items]
}

proc tree_shown {t parent} {
    set rows {}
    foreach i [$t children $parent] {
        lappend rows [list [$t item $i -text] [$t item $i -values] [tree_shown $t $i]]
    }
    return $rows
}

# What the widgets in w show, with their paths.
proc widgets_shown {w} {
    set out {}
    foreach c [winfo children $w] {
        if {[winfo toplevel $c] ne [winfo toplevel $w]} {
            continue
        }
        switch -- [winfo class $c] {
            TLabel - Label - TButton - Button { lappend out $c [$c cget -text] }
            TEntry - Entry { lappend out $c [$c get] }
            Text { lappend out $c [$c get 1.0 end-1c] }
            Treeview { lappend out $c [tree_shown $c {}] }
            Canvas { lappend out $c [canvas_shown $c] }
        }
        lappend out {*}[widgets_shown $c]
    }
    return $out
}

proc inspector_windows {} {
    return [lsort [lmap w [winfo children .] {
        if {[winfo class $w] ne "RidudInspector"} {
            continue
        }
        set w
    }]]
}

# What the windows show now: the status bars, the run state, the timeline and each inspector
# window (the network's among them).
proc shown_now {} {
    set shown [dict create "status bars" [widgets_shown .statusbar] "performance" [widgets_shown .bottom] \
                   "run state" [.toolbar.state cget -text] timeline [canvas_shown .timeline]]
    foreach w [inspector_windows] {
        dict set shown "window [wm title $w]" [widgets_shown $w]
    }
    return $shown
}

# Files with the pixels of the status bars, the timeline and the inspector windows (the
# network's among them) as the X server has them now, without running the event loop: what Tk
# has drawn so far, and no more.
proc drawn {tag} {
    # a round trip to the X server makes it take what Tk has sent so far
    winfo pointerxy .
    set files {}
    foreach w [list .statusbar .timeline .bottom {*}[inspector_windows]] {
        set file [file join $::env(ZRX_ARTEFACTS) "runend-[incr ::shots]-$tag-[string map {. _} $w].png"]
        set crop [winfo width $w]x[winfo height $w]+[winfo rootx $w]+[winfo rooty $w]
        exec -ignorestderr import -window root -crop $crop +repage png:$file
        lappend files $w $file
    }
    return $files
}

# The number of pixels that differ between two images.
proc pixels_differing {a b} {
    # the count goes to standard error, and the status is 1 when it is not 0
    catch {exec compare -metric AE $a $b null: 2>@1} out
    regexp {^[0-9.e+]+} $out count
    return $count
}

# Steps from the Simulate menu until the run has ended, as a person would (the event loop runs
# between the steps).
proc steps_to_end {} {
    for {set i 0} {$i < 100 && [state] in {SIM_NEW SIM_READY}} {incr i} {
        update
        menu_invoke simulate Step
    }
}

# Lets the windows just opened take their place and size on the screen.
proc settle {} {
    update
    for {set i 0} {$i < 100 && [ridud::place::pending]} {incr i} {
        after 20
        update
    }
}

# Sets up the network, or the run, and opens the network's window, as the File menu does.
proc setup {network {run 0}} {
    if {$run > 0} {
        zrx_newrun $run
    } else {
        zrx_newnetwork $network
    }
    ridud::mw::open_network
    settle
}

# Opens the windows that show the results of ppnet: the sink's statistic and the interface's
# queue, over the main window's text, away from its bars, its timeline and the network's window.
proc open_ppnet_inspectors {} {
    foreach o [zrx_getsubobjects [zrx_modulebypath ppnet.sink] 1000] {
        if {[zrx_getobjectclassname $o] eq "cStdDev"} {
            set stats $o
        }
    }
    foreach o [zrx_getsubobjects [zrx_modulebypath ppnet.ppif] 1000] {
        if {[zrx_getobjectclassname $o] eq "cQueue"} {
            set queue $o
        }
    }
    # below where the box opens, in the screenshot
    set y [expr {[winfo rooty .] + [winfo height .] / 2}]
    set queuewindow [zrx_inspect $queue 0]
    wm geometry [zrx_inspect $stats 0] +0+$y
    settle
    set x [expr {[winfo rootx .] + [winfo width .] - [ridud::px 500]}]
    wm geometry $queuewindow [ridud::px 500]x[ridud::px 250]+$x+$y
    settle
}

# Runs the command, which ends in a box, and compares what the box found with what shows once the
# command is over: equal, and drawn.
proc ends_in_box {what command message runstate} {
    set ::messages {}
    set ::atbox {}
    set ::drawnatbox {}
    uplevel #0 $command
    update
    check "$what: the box" [list $message] $::messages
    if {[llength $::atbox] != 1} {
        return
    }
    set atbox [lindex $::atbox 0]
    set after [shown_now]
    check "$what: the run state while the box waits" $runstate [dict get $atbox "run state"]
    check_true "$what: no run state of a run after it ([.toolbar.state cget -text])" \
        {![string match Running* [.toolbar.state cget -text]]}
    # a window that the command opens after the box (a new network's) is not compared
    dict for {part shown} $atbox {
        if {$part ne "run state"} {
            check "$what: $part while the box waits" \
                [expr {[dict exists $after $part] ? [dict get $after $part] : "(closed)"}] $shown
        }
    }
    set drawnafter [drawn after]
    dict for {w file} [lindex $::drawnatbox 0] {
        set differing "(closed)"
        if {[dict exists $drawnafter $w]} {
            set afterfile [dict get $drawnafter $w]
            set differing [pixels_differing $file $afterfile]
            # the pictures stay in the artefacts where they differ
            if {$differing eq "0"} {
                file delete $file $afterfile
            }
            dict unset drawnafter $w
        }
        check "$what: pixels of $w that differ while the box waits" 0 $differing
    }
    # those of a window opened after the box go
    file delete {*}[dict values $drawnafter]
}

run_tests {
    # bubbles fade on a clock of their own, whatever the run does
    zrx_setsimoption bubbles 0
    set limit "Simulation time limit reached -- simulation stopped."
    set nomore "No more events -- simulation ended."
    set moderror "Error in module (ErrTicker) errnet: User error: third tick refused."

    # The example to its time limit in each mode, with its results open; the first fast run as
    # the user saw it, with the program's own box.
    zrx_setsimoption stepdelay 1ms
    foreach {mode command} {
        fast {menu_invoke simulate "Fast Run"}
        express {menu_invoke simulate "Express Run"}
        normal {menu_invoke simulate Run}
        slow {ridud::act::run slow}
    } {
        setup ppnet
        open_ppnet_inspectors
        if {$mode eq "fast"} {
            set ::realbox runend-timelimit-box.png
        }
        ends_in_box "ppnet $mode" $command $limit Ended
        check "ppnet $mode: ended" SIM_FINISHCALLED [state]
        check_true "ppnet $mode: the last event shows" {[eventnum] > 20}
    }
    # The CPU time limit, in an express run of run 1.
    setup ppnet 1
    open_ppnet_inspectors
    ends_in_box "ppnet CPU time limit" {menu_invoke simulate "Express Run"} \
        "CPU time limit reached -- simulation stopped." Ended

    # The end of the event list, in each mode and in a step.
    foreach mode {fast express normal step} {
        setup endnet 2
        if {$mode eq "step"} {
            set command steps_to_end
        } else {
            set command [list ridud::act::run $mode]
        }
        ends_in_box "endnet $mode" $command $nomore Ended
        check "endnet $mode: all events ran" "Event #5" [labeltext .statusbar.eventlabel]
    }

    # An error of a module, in each mode and in a step; the module's window is open.
    foreach mode {fast express normal step} {
        setup errnet
        zrx_inspect [zrx_object_systemmodule] 0
        if {$mode eq "step"} {
            set command steps_to_end
        } else {
            set command [list ridud::act::run $mode]
        }
        ends_in_box "errnet $mode" $command $moderror Error
        check "errnet $mode: state" SIM_ERROR [state]
        check "errnet $mode: the events before the error" "Event #2" [labeltext .statusbar.eventlabel]
    }

    # A set-up that fails, after a run of the example: what shows is the failed network's, not
    # the example's event number and time.
    setup ppnet
    zrx_run fast 0 20
    check "before the failed set-up" "Event #20" [labeltext .statusbar.eventlabel]
    set ned [file normalize unknowntype.ned]
    set f [open $ned w]
    puts $f "module RlUnknown\n    submodules:\n        x: RlNoSuchType;\nendmodule\n"
    puts $f "network rlunknown : RlUnknown\nendnetwork"
    close $f
    proc ::tk_getOpenFile {args} { return $::ned }
    menu_invoke file "Load NED File..."
    update
    # the network chooser answers as a person picking rlunknown would
    proc ::ridud::dlg::choose {title prompt columns rows {selected 0}} {
        return [lsearch -exact [lmap row $rows {lindex $row 0}] rlunknown]
    }
    set ::realbox runend-setup-box.png
    ends_in_box "failed set-up" {menu_invoke file "New Network..."} \
        "Error in module (RlUnknown) rlunknown: dynamic module builder: module type definition\
         `RlNoSuchType' for submodule x in (RlUnknown)rlunknown not found (Define_Module() missing from C++\
         source?)." Error
    foreach {label text} [list networklabel "Run #?: rlunknown" eventlabel "Event #0" nextlabel "Next: n/a"] {
        check "failed set-up: $label" $text [labeltext .statusbar.$label]
    }
    check "failed set-up: nothing scheduled" "Msgs scheduled: 0" [labeltext .statusbar2.feslength]
    check "failed set-up: the state" SIM_ERROR [state]
    # the exit status says how the last set-up went
    setup ppnet
    check "no background errors" {} $::bgerrors
}
