# Dialogs under a window manager (run with rungui.sh --wm): a dialog that waits for an answer holds
# the input, so it must be seen. Every kind, ours and Tk's, opens above every window of the program
# and stays above them while the user clicks into each of the others (real clicks through the X
# server, which the window manager answers by raising the window clicked); one opened while
# another dialog waits stays above that one as well. The windows are placed where users drag
# them: over the middle of the main window, where dialogs open; on the example and on a model laid
# out by the spring embedder. Screenshots of the whole screen go to the artefacts.
set here [file dirname [info script]]
# the program's own message box: the one guitest.tcl puts in its place answers without showing
rename messagebox ridud_messagebox
source [file join $here guitest.tcl]
source [file join $here wmtest.tcl]
rename messagebox {}
rename ridud_messagebox messagebox

proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

# The dialog that waits for an answer now: the toplevel holding the grab.
proc waitingdialog {} {
    set g [grab current .]
    if {$g eq ""} {
        return ""
    }
    return [winfo toplevel $g]
}

# The title of a window, for the checks' texts.
proc name {w} {
    return "\"[wm title $w]\""
}

# No window of the program that is stacked above the dialog $d covers any part of it, but those
# allowed (the dialog opened from it).
proc check_ontop {what d {allowed {}}} {
    set order [wm stackorder .]
    set i [lsearch -exact $order $d]
    check "$what: [name $d] shown" 1 [expr {$i >= 0}]
    if {$i < 0} {
        return
    }
    set rect [framerect $d]
    set covering {}
    foreach o [lrange $order [expr {$i + 1}] end] {
        if {$o ni $allowed && ![wm overrideredirect $o] && [overlap [framerect $o] $rect]} {
            lappend covering [name $o]
        }
    }
    check "$what: no window above [name $d] covers it" {} $covering
}

# A point of the toplevel $w that the user sees, no other window over it, as near its middle as
# there is one; "" when all of it is covered.
proc visiblepoint {w} {
    set x0 [winfo rootx $w]
    set y0 [winfo rooty $w]
    set ww [winfo width $w]
    set wh [winfo height $w]
    set points {}
    for {set x 8} {$x < $ww - 8} {incr x 16} {
        for {set y 8} {$y < $wh - 8} {incr y 16} {
            lappend points [list [expr {hypot($x - $ww / 2, $y - $wh / 2)}] [expr {$x0 + $x}] [expr {$y0 + $y}]]
        }
    }
    foreach p [lsort -real -index 0 $points] {
        lassign $p - x y
        set in [winfo containing $x $y]
        if {$in ne "" && [winfo toplevel $in] eq $w} {
            return [list $x $y]
        }
    }
    return ""
}

# A click of the left button into a part of the window $w that shows, as a user clicks into it to
# bring it to the front; waits until the window manager made it the active window.
proc clickinto {what w} {
    set p [visiblepoint $w]
    check "$what: part of [name $w] shows to click into" 1 [expr {$p ne ""}]
    if {$p eq ""} {
        return
    }
    exec xdotool mousemove --sync {*}$p click 1
    check "$what: the window manager made [name $w] the active window" 1 [waitfor {[activewindow] eq [wrapper $w]}]
    settle
}

proc screenshot {name} {
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) dialogstack-$::network-$name.png]
}

# probe what shot others answer ?outer?: run from the event loop while the program opens a
# dialog. Once it waits, checks that it is above every window, then again after a click into
# each of the windows others names (their paths, as a script evaluated then), takes a
# screenshot and evaluates the script answer, which answers it. A dialog opened from the waiting
# dialog outer is checked to keep that one covered by nothing but itself.
proc probe {what shot others answer {outer ""} {deadline ""}} {
    if {$deadline eq ""} {
        set deadline [expr {[clock milliseconds] + 60000}]
    }
    set d [waitingdialog]
    if {$d eq "" || $d eq $outer || ![winfo ismapped $d]} {
        if {[clock milliseconds] < $deadline} {
            after 50 [list probe $what $shot $others $answer $outer $deadline]
        } else {
            # the dialog never showed: what waits is answered all the same
            uplevel #0 $answer
        }
        return
    }
    set ::probed($what) 1
    # an error in the checks still answers the dialog, so that the test goes on
    if {[catch {
        settle
        check_ontop "$what, as it opens" $d
        if {$outer ne ""} {
            check_ontop "$what, as it opens" $outer [list $d]
        }
        foreach w [uplevel #0 [list subst $others]] {
            if {![winfo exists $w] || ![winfo ismapped $w]} {
                check "$what: [name $w] open to click into" 1 0
                continue
            }
            clickinto "$what, a click into [name $w]" $w
            check_ontop "$what, after a click into [name $w]" $d
            if {$outer ne ""} {
                check_ontop "$what, after a click into [name $w]" $outer [list $d]
            }
        }
        screenshot $shot
    }]} {
        incr ::failed
        puts "ERROR while $what waited: $::errorInfo"
    }
    uplevel #0 $answer
}

# Opens a dialog by the script open (which returns once it is answered), with the probe named
# what waiting for it; outer is the dialog that waits meanwhile, if any.
proc withprobe {what shot others answer open {outer ""}} {
    set ::probed($what) 0
    after 50 [list probe $what $shot $others $answer $outer]
    uplevel #0 $open
    check "$what: the dialog showed" 1 $::probed($what)
}

# The cautious answer of the dialog that waits last (No, Cancel, OK).
proc cautious {} {
    uplevel #0 [lindex $ridud::dlg::waiting end]
}

# Brings the windows over the main window again, each with a part of its own in view, after a
# click into the main window raised it over them.
proc stackwindows {} {
    foreach w [list [netwin] $::insp $::stat $::vector] {
        raise $w
        settle
    }
}

run_tests {
    check "a window manager runs" 1 [regexp {window id} [exec xprop -root _NET_SUPPORTING_WM_CHECK]]
    settle

    # The windows of a user who looks into the model: the source's inspector (as a double click
    # in the object tree opens it), the network window, the sink's statistic and vector windows,
    # all dragged over the main window, overlapping where the dialogs open.
    # the example, or a model laid out by the spring embedder: a source and a sink of each
    set ::network [zrx_getobjectfullname [zrx_object_systemmodule]]
    lassign [dict get {ppnet {source sink} fourlines {src[0] dst[0]}} $::network] source sinkname
    set insp [ridud::insp::open [zrx_modulebypath $::network.$source]]
    set sink [zrx_modulebypath $::network.$sinkname]
    foreach o [zrx_getsubobjects $sink 100] {
        switch -- [zrx_getobjectclassname $o] {
            cOutVector { set vector [zrx_inspect $o 2] }
            cStdDev { set stat [zrx_inspect $o 1] }
        }
    }
    settle
    # each with a part of its own that no other covers, to click into
    foreach {w geom} [list [netwin] 500x380+60+80 $insp 400x270+420+60 $stat 400x300+380+260 \
                          $vector 500x300+600+340] {
        wm geometry $w $geom
    }
    stackwindows
    check "the windows lie over the main window" 1 [expr {[overlap [framerect $insp] [framerect .]] &&
        [overlap [framerect $stat] [framerect .]] && [overlap [framerect [netwin]] [framerect .]]}]
    # The other kinds of window the program opens stay open as well: like all of its windows, they
    # are one window group with the main window, the group its dialogs are kept above.
    ridud::find::open
    ridud::mw::messagewindow
    zrx_inspect $sink 3
    settle
    stackwindows
    foreach w [wm stackorder .] {
        check "[name $w]: in the main window's window group" . [wm group $w]
    }
    screenshot windows

    # F6 pressed in the inspector: the run reaches its time limit and says so.
    set others {$insp [netwin] $stat $vector .}
    exec xdotool windowactivate --sync [wrapper $insp]
    check "the inspector is the active window" 1 [waitfor {[activewindow] eq [wrapper $insp]}]
    set what "the end-of-run box after F6 in the inspector"
    set ::probed($what) 0
    after 50 [list probe $what endofrun $others cautious]
    exec xdotool key F6
    check "$what: shown" 1 [waitfor {$::probed($what) && [waitingdialog] eq ""} 120000]
    check_true "the run reached its time limit" {[state] in {SIM_TERMINATED SIM_FINISHCALLED}}
    set ended [state]

    # Simulate > Run Until with a time below zero: the warning opened from the waiting Run Until
    # dialog stays above it when the user clicks into that dialog, and above the other windows.
    proc rununtil_probe {} {
        set d [waitingdialog]
        set ::until $d
        set ridud::dlg::until(time) -5
        set {::probed(the Run Until warning)} 0
        after 50 [list probe "the Run Until warning" rununtil-warning {$::until $insp [netwin] $stat .} \
            {cautious; after 100 cautious} $d]
        exec xdotool mousemove --sync {*}[middle [button_labelled $d Run]] click 1
    }
    stackwindows
    withprobe "Run Until" rununtil {$insp [netwin]} rununtil_probe ridud::act::rununtil
    check "the Run Until warning: shown" 1 [set {::probed(the Run Until warning)}]
    check "Run Until cancelled: no run" $ended [state]

    # Tk's own dialogs: a question as the network window asks one, File > Load NED File's file
    # dialog, and a question asked while our input box waits.
    stackwindows
    withprobe "Tk's question asked from the network window" tkquestion $others cautious \
        {tk_messageBox -parent [netwin] -type yesno -icon warning -title Warning -message "Draw anyway?"}
    stackwindows
    withprobe "the file dialog of Load NED File" filedialog $others cautious ridud::act::loadned
    set ::answer ""
    stackwindows
    withprobe "an input box" inputbox $others {
        set ::outer [waitingdialog]
        stackwindows
        withprobe "Tk's question asked while the input box waits" inputbox-tkquestion \
            {$::outer $insp [netwin]} cautious \
            {tk_messageBox -type okcancel -icon question -title Question -message "Go on?"} $::outer
        cautious
    } {inputbox "Input" "A value, please:" ::answer}
    stackwindows
    withprobe "New Network's chooser" chooser $others cautious ridud::act::newnetwork
}
