# With nobody at the display (ZORVANE_BATCH=1) no dialog may wait for an answer: every kind that the
# program, its script and Tk can open answers at once, as the start-up script says (message boxes
# with their default answer, the other dialogs cancelled), and prints what it asked. A dialog that
# waits instead ends the test as failed: the watchdog fires inside the dialog's own wait.
#
# The program's own message box is kept: guitest.tcl's recorder would answer in its place.
rename messagebox batch_messagebox
source [file join [file dirname [info script]] guitest.tcl]
rename messagebox {}
rename batch_messagebox messagebox

# What is printed on standard output is kept (and still printed) for the checks.
namespace eval capture {
    variable text ""
}
proc capture::transform {cmd handle args} {
    switch -- $cmd {
        initialize { return {initialize finalize write} }
        write {
            variable text
            append text [lindex $args 0]
            return [lindex $args 0]
        }
    }
}
chan push stdout capture::transform

proc waited {script} {
    incr ::failed
    puts "CHECK FAILED: a dialog waited for an answer in batch mode: $script"
    puts "gui: $::passed passed, $::failed failed"
    flush stdout
    exit 1
}

# Runs the script at global level; returns its result and the lines it printed.
proc asked {script} {
    flush stdout
    set capture::text ""
    set watchdog [after 20000 [list waited $script]]
    set result [uplevel #0 $script]
    after cancel $watchdog
    flush stdout
    return [list $result [split [string trimright $capture::text \n] \n]]
}

# The dialog windows, Tk's included, shown or not: none is even made without a person to answer.
proc dialogs_made {{w .}} {
    set found {}
    foreach c [winfo children $w] {
        if {[winfo toplevel $c] eq $c &&
            [winfo class $c] in {Dialog TkFDialog TkChooseDir TkColorDialog ErrorDialog}} {
            lappend found $c
        }
        lappend found {*}[dialogs_made $c]
    }
    return $found
}

set nobody "(no answer without a person at the display)"

run_tests {
    check "batch mode from ZORVANE_BATCH" 1 $ridud::batch
    set ::name "kept"
    set sys [zrx_object_systemmodule]

    # script, its result, the lines it printed
    set cases [list \
        {messagebox Note "Nothing to see." info ok} ok {{Note: Nothing to see.}} \
        {messagebox Question "Go on?" question yesno} yes {{Question: Go on? (yes)}} \
        {messagebox Question "Go on?" question okcancel} ok {{Question: Go on? (ok)}} \
        {messagebox Question "Go on?" question yesnocancel} yes {{Question: Go on? (yes)}} \
        {messagebox Failed "Try again?" error retrycancel} retry {{Failed: Try again? (retry)}} \
        {messagebox Failed "Now what?" error abortretryignore} abort {{Failed: Now what? (abort)}} \
        {inputbox Name "Give a name:" ::name} 0 [list "Name: Give a name: $nobody"] \
        {tk_messageBox -type yesno -title Warning -icon question -message "Proceed with drawing?"} yes \
            {{Warning: Proceed with drawing? (yes)}} \
        {tk_messageBox -type yesno -default no -title Warning -message "Really?"} no {{Warning: Really?}} \
        {tk_messageBox -title Note -message "Done." -detail "All of it."} ok {{Note: Done. All of it.}} \
        {tk_messageBox -type okcancel -title Note -message "Write it?"} ok {{Note: Write it? (ok)}} \
        {tk_getOpenFile -parent . -title "Open a file"} "" [list "Open a file: cancelled $nobody"] \
        {tk_getSaveFile} "" [list "Save As: cancelled $nobody"] \
        {tk_chooseDirectory -title Folder} "" [list "Folder: cancelled $nobody"] \
        {tk_chooseColor -initialcolor red} "" [list "Color: cancelled $nobody"] \
        {tk_dialog .question Pick "Which one?" "" 1 First Second} 1 {{Pick: Which one? (1)}} \
        {after 0 {error "failed in the background"}; update} "" {{Error: failed in the background}} \
        {menu_invoke file "New Network..."} "" [list "New Network: cancelled $nobody"] \
        {menu_invoke file "Load NED File..."} "" [list "Load NED File: cancelled $nobody"] \
        {menu_invoke file "Create Snapshot..."} "" [list "Create Snapshot: Label of the snapshot: $nobody"] \
        {menu_invoke simulate "Run Until..."} "" [list "Run Until: cancelled $nobody"] \
        {menu_invoke options "Simulation Options..."} "" [list "Simulation Options: cancelled $nobody"] \
    ]
    foreach {script result printed} $cases {
        lassign [asked $script] r p
        check "result of $script" $result $r
        check "printed by $script" $printed $p
    }
    check "the input box's variable kept" kept $::name
    check "no dialog window made" {} [dialogs_made]
    check "the same network after the cancelled dialogs" $sys [zrx_object_systemmodule]
    check "no snapshot written" 0 [file exists [zrx_getfilename snapshot]]
    check "nothing run" 0 [eventnum]

    # The About box takes its one answer and shows its several lines.
    lassign [asked {menu_invoke help "About Zorvane"}] r p
    check "About: the first line" "About Zorvane: Zorvane discrete-event network simulator" [lindex $p 0]

    # The question the network window asks before drawing a large module (from the program, a
    # window's own command) takes its default answer: the module is drawn.
    lassign [asked {zrx_newnetwork widenet; ridud::mw::open_network}] r p
    check "the question about a large module" [list "Warning: Module 'widenet' may contain a lot of\
        connections (modules have a large number of gates), it may take a long time to display the\
        graphics. Do you want to proceed with drawing? (yes)"] $p
    set c .[zrx_object_systemmodule]-2.c
    check_true "the large module drawn" {[winfo exists $c] && [llength [$c find withtag mod]] > 0}
    shotwin [winfo toplevel $c] batchdialogs-network.png
}
