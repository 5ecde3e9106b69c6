# For interrupt.sh: the dialogs listed in ZRX_DIALOGS (a Tcl list of commands), each opened while
# the one before waits for an answer. Once all show, "all open" is printed and the test sends the
# signal; each dialog's answer is printed as it returns, and then the answer of a dialog opened
# afterwards.
set ::dialogs $::env(ZRX_DIALOGS)
set ::initial [wm stackorder .]

# The number of toplevel windows that showed up since the start.
proc shown {} {
    llength [lmap w [wm stackorder .] {
        if {$w in $::initial} {
            continue
        }
        set w
    }]
}

proc open_dialog {i} {
    if {[shown] < $i} {
        after 50 [list open_dialog $i]
        return
    }
    if {$i == [llength $::dialogs]} {
        puts "all open"
        flush stdout
        return
    }
    after 50 [list open_dialog [expr {$i + 1}]]
    set command [lindex $::dialogs $i]
    set answer [uplevel #0 $command]
    puts "answer of [lindex $command 0]: $answer"
    flush stdout
}

open_dialog 0
puts "later: [messagebox Later "Still there?" question yesno]"
flush stdout
