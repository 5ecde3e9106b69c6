# Start-up commands for the GUI on a machine without a person at it (scripts/run.sh without a
# display): runs the configured network (the example's or the user's) in express mode to its end,
# calls finish, saves screenshots of the main window as <network>-gui.png and of the network's
# window as <network>-network.png in the current folder and says where the results are. The
# program's exit status says whether the set-up or the run failed. A screenshot that cannot be
# saved (a folder of its name, a full disk) does not stop the rest; it is an error at the end,
# which ends the program with status 1 and the reason on standard error.

# Message boxes print their text and take their default answer instead of waiting.
set ridud::batch 1

# What each result file was before the run: the summary names only those the run wrote or
# appended to (the scalar file of earlier runs, say, is not one when this run recorded none).
proc result_file_state {name} {
    if {$name eq "" || [catch {file stat $name st}]} {
        return ""
    }
    return [list $st(type) $st(size) $st(mtime)]
}
set before {}
foreach kind {outvector outscalar snapshot} {
    dict set before $kind [result_file_state [zrx_getfilename $kind]]
}

set ran 0
if {[zrx_getsimulationstate] in {SIM_NONET SIM_ERROR}} {
    # the message above says why
    puts "\nNothing was run: the network could not be set up."
} else {
    set ran 1
    zrx_run express
    # A run that ran out of events instead of reaching its time limit is finished here; one that
    # ended in an error or was interrupted is not.
    if {[zrx_getsimulationstate] eq "SIM_READY"} {
        zrx_finish_simulation
    }
}
set network [zrx_getnetworktype]
if {$network eq ""} {
    set network zorvane
}
set failures {}
proc headless_screenshot {filename {w .}} {
    if {[catch {save_screenshot $filename $w} reason]} {
        lappend ::failures $reason
        return ""
    }
    return $filename
}
set screenshot [headless_screenshot [file normalize $network-gui.png]]
set netwindow .[zrx_object_systemmodule]-2
set netshot ""
if {[winfo exists $netwindow]} {
    set netshot [headless_screenshot [file normalize $network-network.png] $netwindow]
}
if {$ran} {
    set results {}
    foreach kind {outvector outscalar snapshot} {
        set name [zrx_getfilename $kind]
        set state [result_file_state $name]
        if {$state ne "" && [lindex $state 0] ne "directory" && $state ne [dict get $before $kind]} {
            lappend results "  [file normalize $name]"
        }
    }
    if {[llength $results] > 0} {
        puts "\nResult files:\n[join $results \n]"
    } else {
        puts "\nNo result file was written."
    }
}
if {$screenshot ne ""} {
    puts "Screenshot of the main window: $screenshot"
}
if {$netshot ne ""} {
    puts "Screenshot of the network window: $netshot"
}
flush stdout
if {[llength $failures] > 0} {
    error [join $failures \n]
}
zrx_exitzorvane
