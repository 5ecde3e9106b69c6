# Start-up commands for the GUI on a machine without a person at it (scripts/run.sh without a
# display): runs the configured network (the example's or the user's) in express mode to its end,
# calls finish, saves screenshots of the main window as <network>-gui.png and of the network's
# window as <network>-network.png in the current folder and says where the results are.

# Message boxes print their text and take their default answer instead of waiting.
set ridud::batch 1

if {[zrx_getsimulationstate] in {SIM_NONET SIM_ERROR}} {
    # the message above says why
    puts "\nNothing was run: the network could not be set up."
} else {
    zrx_run express
    # A run that ran out of events instead of reaching its time limit is finished here.
    if {[zrx_getsimulationstate] ne "SIM_FINISHCALLED"} {
        zrx_finish_simulation
    }
}
set network [zrx_getnetworktype]
if {$network eq ""} {
    set network zorvane
}
set screenshot [file normalize $network-gui.png]
save_screenshot $screenshot
set netwindow .[zrx_object_systemmodule]-2
set netshot ""
if {[winfo exists $netwindow]} {
    set netshot [save_screenshot [file normalize $network-network.png] $netwindow]
}
puts "\nResult files:"
foreach kind {outvector outscalar snapshot} {
    set name [zrx_getfilename $kind]
    if {$name ne "" && [file exists $name]} {
        puts "  [file normalize $name]"
    }
}
puts "Screenshot of the main window: $screenshot"
if {$netshot ne ""} {
    puts "Screenshot of the network window: $netshot"
}
flush stdout
zrx_exitzorvane
