# Start-up commands for the GUI on a machine without a person at it (scripts/run.sh without a
# display): runs the example in express mode to its end, calls finish, saves a screenshot of the
# main window and says where the results are.

# Message boxes print their text and take their default answer instead of waiting.
set ridud::batch 1

zrx_run express
# A run that ran out of events instead of reaching its time limit is finished here.
if {[zrx_getsimulationstate] ne "SIM_FINISHCALLED"} {
    zrx_finish_simulation
}
set screenshot [file normalize ppnet-gui.png]
save_screenshot $screenshot
puts "\nResult files:"
foreach kind {outvector outscalar snapshot} {
    set name [zrx_getfilename $kind]
    if {$name ne "" && [file exists $name]} {
        puts "  [file normalize $name]"
    }
}
puts "Screenshot of the main window: $screenshot"
flush stdout
zrx_exitzorvane
