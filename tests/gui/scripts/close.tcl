# Closing the main window during a run stops the run and ends the program cleanly.
source [file join [file dirname [info script]] guitest.tcl]

check "state" SIM_NEW [state]
after idle {uplevel #0 [wm protocol . WM_DELETE_WINDOW]}
zrx_run normal
check "the close request stopped the run" SIM_READY [state]
check "after one event" 1 [eventnum]
puts "gui: $::passed passed, $::failed failed"
# No exit command here: the close request has ended the event loop.
