# The program's dialogs run the event loop, so commands can run while one is open. From inside
# each dialog every command that would delete or finish the network is tried and must be refused,
# and the dialog's window may be closed: the program must not touch what went. Afterwards the
# network can be replaced again.
source [file join [file dirname [info script]] guitest.tcl]

set ::busy "The simulation is busy: wait until the current event, run or dialog is over"
set ::deleters {
    {zrx_newnetwork ppnet} {zrx_newrun 1} zrx_rebuild zrx_onestep {zrx_run express 0 100}
    zrx_finish_simulation {zrx_loadnedfile ppnet.ned}
}
set ::depth 0
set ::refusals {}
# What else to do inside the next dialog, at global level.
set ::also {}

# Tries each deleting command and then runs $::also; dialogs that these open are answered only.
proc inside_dialog {} {
    if {$::depth > 0} {
        return
    }
    incr ::depth
    foreach cmd $::deleters {
        catch {uplevel #0 $cmd} result
        lappend ::refusals $result
    }
    uplevel #0 $::also
    set ::also {}
    incr ::depth -1
}
proc messagebox {title text icon type} {
    lappend ::messages $text
    inside_dialog
    return [expr {$type eq "yesno" ? "yes" : "ok"}]
}
rename tk_messageBox tk_messageBox_shown
proc tk_messageBox {args} {
    lappend ::messages [lindex $args end]
    inside_dialog
    return no
}

# Every deleting command tried since the last call was refused as busy.
proc check_refused {what} {
    check "$what: commands tried inside" [llength $::deleters] [llength $::refusals]
    foreach cmd $::deleters result $::refusals {
        check "$what: [lindex $cmd 0] refused" $::busy $result
    }
    set ::refusals {}
    set ::messages {}
}
proc setentry {w path text} {
    $w$path delete 0 end
    $w$path insert 0 $text
}

run_tests {
    zrx_onestep
    set sys [zrx_object_systemmodule]
    set events [eventnum]

    # The parameter inspector's error box, with the window left open and then closed from inside.
    set par [lindex [zrx_getsubobjectsfilt $sys p "" "*.source.sleepTime" 1 ""] 0]
    check "parameter found" "ppnet.source.sleepTime" [zrx_getobjectfullpath $par]
    foreach close {0 1} {
        set pw [zrx_inspect $par 1]
        setentry $pw .main.value.e "not a number"
        setentry $pw .main.prompt.e "Sleep how long? $close"
        if {$close} {
            set ::also [list zrx_deleteinspector $pw]
        }
        zrx_writebackinspector $pw
        check "parameter box shown ($close)" "Syntax error, value not changed." [lindex $::messages 0]
        check_refused "parameter box ($close)"
        check "same network after the box ($close)" $sys [zrx_object_systemmodule]
        check "window open afterwards ($close)" [expr {!$close}] [winfo exists $pw]
        set pw [zrx_inspect $par 1]
        check "prompt written ($close)" "Sleep how long? $close" [$pw.main.prompt.e get]
        check "value kept ($close)" "1" [$pw.main.value.e get]
    }
    check "no event run inside the boxes" $events [eventnum]

    # The network window's box about an unknown layout word, with the window closed from inside.
    set source [zrx_modulebypath ppnet.source]
    set sw [zrx_inspect $source 1]
    set dispstr [$sw.nb.info.dispstr.e get]
    setentry $sw .nb.info.dispstr.e "p=90,110,zigzag;i=block/source"
    zrx_writebackinspector $sw
    zrx_deleteinspector $sw
    set nw [zrx_inspect $sys 2]
    check "network window" ".$sys-2" $nw
    set ::refusals {}
    set ::messages {}
    set ::also [list zrx_deleteinspector $nw]
    zrx_inspectorcommand $nw relayout
    check "layout box shown" "Error: invalid layout `zigzag' in `p' tag of display string \"p=90,110,zigzag;i=block/source\"" \
        [lindex $::messages 0]
    check_refused "layout box"
    check "network window closed" 0 [winfo exists $nw]
    check "same network after the layout box" $sys [zrx_object_systemmodule]

    # Opening the window again draws at once: the box comes up inside the opening and closes it.
    set ::also [list zrx_deleteinspector $nw]
    check "window closed while it opened" "" [zrx_inspect $sys 2]
    check_refused "layout box while opening"
    set sw [zrx_inspect $source 1]
    setentry $sw .nb.info.dispstr.e $dispstr
    zrx_writebackinspector $sw
    zrx_deleteinspector $sw

    # The question before drawing a module with 4001 gates, answered "no" after the window closed.
    zrx_newnetwork widenet
    check "wide network set up" "widenet" [zrx_getnetworktype]
    set wide [zrx_object_systemmodule]
    set ::also [list zrx_deleteinspector .$wide-2]
    check "wide window closed while it asked" "" [zrx_inspect $wide 2]
    check_true "size question shown" {[string match "Module 'widenet' may contain a lot of connections*" [lindex $::messages 0]]}
    check_refused "size question"
    check "wide network kept" $wide [zrx_object_systemmodule]

    # With no dialog open, the network can be replaced again.
    zrx_newnetwork ppnet
    check "ppnet set up again" "ppnet" [zrx_getnetworktype]
    check "state after the dialogs" SIM_NEW [state]
    zrx_onestep
    check "steps again" 1 [eventnum]
}
