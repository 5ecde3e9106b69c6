# Start-up: set up the configured run or network, then run the commands of
# the file named by ZORVANE_STARTUP_COMMANDS, if any. Such files drive the
# GUI without a person (tests, headless runs); they usually begin with
#     set ridud::batch 1
# so that no dialog waits for an answer: message boxes (Tk's own included) print their text and
# take their default answer, input boxes, file dialogs and the other dialogs print what they asked
# and are cancelled.

proc startup_commands {} {
    # ZORVANE_BATCH=1: no person at the display, so nothing may wait for an answer, not even
    # the questions asked while the network is set up.
    if {[info exists ::env(ZORVANE_BATCH)] && $::env(ZORVANE_BATCH) eq "1"} {
        set ridud::batch 1
    }
    set run 0
    catch {set run [zrx_getsimoption default-run]}
    if {[string is integer -strict $run] && $run > 0} {
        zrx_newrun $run
    } else {
        set network [zrx_getinientryasstring General network]
        if {$network ne ""} {
            zrx_newnetwork $network
        }
    }
    ridud::mw::open_network
    ridud::ui::refresh
    if {[info exists ::env(ZORVANE_STARTUP_COMMANDS)] && $::env(ZORVANE_STARTUP_COMMANDS) ne ""} {
        set file $::env(ZORVANE_STARTUP_COMMANDS)
        if {![file isfile $file] || ![file readable $file]} {
            error "cannot read the start-up commands file \"$file\""
        }
        # the window is shown before the commands run
        update
        uplevel #0 [list source $file]
        ridud::ui::refresh
    }
}
