# Checks for the GUI tests, sourced by their start-up commands files. Message boxes are answered
# at once and recorded, so that nothing waits for a person.
set ::passed 0
set ::failed 0
set ::messages {}

proc messagebox {title text icon type} {
    lappend ::messages $text
    return [expr {$type eq "yesno" ? "yes" : "ok"}]
}

# Background errors go to ::bgerrors, for the checks, instead of being reported.
proc record_bgerrors {} {
    set ::bgerrors {}
    interp bgerror {} [list apply {{msg opts} {lappend ::bgerrors $msg}}]
}

# The exit request sets ::exitrequested instead of ending the event loop; the program's own
# command stays as real_exitzorvane, for the test to end it.
proc hold_exit {} {
    rename zrx_exitzorvane real_exitzorvane
    proc ::zrx_exitzorvane {} {
        set ::exitrequested 1
    }
    set ::exitrequested 0
}

# Closes window w, if it is still there, as its close button would.
proc close_window {w} {
    if {![winfo exists $w]} {
        return
    }
    set close [wm protocol $w WM_DELETE_WINDOW]
    if {$close eq ""} {
        destroy $w
    } else {
        uplevel #0 $close
    }
}

# Chooses the entry with this label in a menu of the menu bar (file, simulate, ...), as a click on
# it does.
proc menu_invoke {menu label} {
    .menubar.$menu invoke [.menubar.$menu index $label]
}

# The first object below root of the categories whose name matches the pattern.
proc object_named {root cats pattern} {
    return [lindex [zrx_getsubobjectsfilt $root $cats "" $pattern 1 ""] 0]
}

# The texts of the canvas items with all the given tags, joined by "|".
proc texts {c tags} {
    set out {}
    foreach item [$c find withtag $tags] {
        if {[$c type $item] eq "text"} {
            lappend out [$c itemcget $item -text]
        }
    }
    return [join $out |]
}

# The "tt" text of the module's display string as the script reads it.
proc tt_read {mod} {
    return [ridud::mw::arg [ridud::mw::parseds [zrx_getobjectfield $mod displayString]] tt 0]
}

# All widgets below w.
proc descendants {w} {
    set all {}
    foreach c [winfo children $w] {
        lappend all $c {*}[descendants $c]
    }
    return $all
}

# The button of the window w with this text.
proc button_labelled {w text} {
    foreach b [descendants $w] {
        if {[winfo class $b] eq "TButton" && [$b cget -text] eq $text} {
            return $b
        }
    }
    error "no button \"$text\" in [wm title $w]"
}

# Writes a value into an inspector's entry and has it written back as a person would: with the
# Apply button ("button") or Enter in the entry ("enter").
proc write {w entry value how} {
    $w$entry delete 0 end
    $w$entry insert 0 $value
    switch -- $how {
        button {
            $w.toolbar.apply invoke
        }
        enter {
            focus -force $w$entry
            update
            event generate $w$entry <Return> -when now
        }
    }
    update
}

proc check {what expected actual} {
    if {$expected eq $actual} {
        incr ::passed
    } else {
        incr ::failed
        puts "CHECK FAILED: $what\n  expected: $expected\n  actual:   $actual"
    }
}

# The condition is evaluated in the caller.
proc check_true {what cond} {
    check $what 1 [expr {[uplevel 1 [list expr $cond]] ? 1 : 0}]
}

# Runs the checks at global level; an error counts as a failure and still ends the program.
proc run_tests {body} {
    if {[catch {uplevel #0 $body} err]} {
        incr ::failed
        puts "ERROR: $::errorInfo"
    }
    puts "gui: $::passed passed, $::failed failed"
    zrx_exitzorvane
}

proc state {} { return [zrx_getsimulationstate] }
proc labeltext {w} { return [$w cget -text] }
proc eventnum {} {
    scan [labeltext .statusbar.eventlabel] "Event #%d" n
    return $n
}
# The time of the next event, from the status bar.
proc nexttime {} {
    scan [labeltext .statusbar.timelabel] "T=%f" t
    return $t
}
proc maintext {} { return [.main.text get 1.0 end] }
proc shot {name} {
    update
    save_screenshot [file join $::env(ZRX_ARTEFACTS) $name]
}
# Steps until the next event is at or after t; returns the event number.
proc step_until_time {t} {
    while {[nexttime] < $t} { zrx_onestep }
    return [eventnum]
}
# A PNG of one toplevel, window frame included.
proc shotwin {w name} {
    update idletasks
    wm deiconify $w
    raise $w
    update
    after 300
    update
    set id [wm frame $w]
    exec -ignorestderr import -frame -window $id png:[file join $::env(ZRX_ARTEFACTS) $name]
}
# A PNG of one toplevel taken in the background, so that a run goes on meanwhile; bgshots_wait
# waits until every one is written.
set ::bgshots {}
proc bgshot {w name} {
    set file [file join $::env(ZRX_ARTEFACTS) $name]
    lappend ::bgshots [exec timeout 30 import -frame -window [wm frame $w] png:$file 2>/dev/null &]
}
proc bgshots_wait {} {
    # a shot is over when its process is gone or a zombie
    foreach pid $::bgshots {
        for {set i 0} {$i < 300} {incr i} {
            if {[catch {open /proc/$pid/status} f]} {
                break
            }
            set st [read $f]
            close $f
            if {[regexp {State:\s+Z} $st]} {
                break
            }
            after 100
        }
    }
    set ::bgshots {}
}
