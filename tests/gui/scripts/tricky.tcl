# Names with Tcl metacharacters show as text, and breakpoints stop runs.
source [file join [file dirname [info script]] guitest.tcl]

run_tests {
    set net {{net}[exec touch pwned]$x}
    set mod {[exec touch hacked]{m}$y}
    check "state" SIM_NEW [state]
    check "network type" $net [zrx_getnetworktype]
    check "network label" "Run #?: $net" [labeltext .statusbar.networklabel]
    check "window title" "Zorvane/Ridud - $net" [wm title .]
    check "module name" $mod [zrx_getobjectfullname [zrx_object_systemmodule]]
    check "next module" "Next: $mod (id=1)" [labeltext .statusbar.nextlabel]

    set ::messages {}
    zrx_run normal
    check "breakpoint message" [list "Breakpoint \"third tick\" hit in module $mod (id=1). Break will occur after completing current event, ie. after module's handleMessage() returns."] $::messages
    check "stopped after the breakpoint's event" 3 [eventnum]
    check "state" SIM_READY [state]
    check_true "banner shows the name" {[string first "Module #1 `$mod'" [maintext]] >= 0}
    check_true "output shows up" {[string first "tick 3" [maintext]] >= 0}

    set ::messages {}
    zrx_run express
    check "express stops at the breakpoint too" 6 [eventnum]
    check "one message" 1 [llength $::messages]

    zrx_setsimoption bkpts_enabled 0
    set ::messages {}
    zrx_run fast 0 10
    check "disabled breakpoints do not stop" 10 [eventnum]
    check "no message" {} $::messages

    set ::messages {}
    zrx_newnetwork {no[exec touch pwned2]$z}
    check "unknown network text" {{Network 'no[exec touch pwned2]$z' not found.}} $::messages
    zrx_newnetwork $net
    check "set up again by name" SIM_NEW [state]

    check "nothing ran" {0 0 0} [list [file exists pwned] [file exists hacked] [file exists pwned2]]
    shot tricky.png
}
