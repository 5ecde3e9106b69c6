# Start-up commands of scripts/screenshot.sh: the example's network window and the sink's
# queueing-time vector beside the main window, in the middle of a normal run, captured from the
# whole screen.
set ridud::batch 1
wm geometry . 960x700+0+0
set net .[zrx_object_systemmodule]-2
if {![winfo exists $net]} {
    set net [zrx_inspect [zrx_object_systemmodule] 2]
}
wm geometry $net 740x330+975+0
set vector ""
foreach obj [zrx_getsubobjects [zrx_object_systemmodule] 1000] {
    if {[zrx_getobjectclassname $obj] eq "cOutVector"} {
        set vector [zrx_inspect $obj 2]
        break
    }
}
if {$vector ne ""} {
    wm geometry $vector 740x335+975+365
    # a time scale and value range that keep the example's few samples in view
    zrx_inspectorcommand $vector config 0 0.004 0.4 1 lines
}
update
proc capture {} {
    update
    exec -ignorestderr import -window root -crop 1720x710+0+0 png:$::env(ZRX_SCREENSHOT)
}
# long enough for the vector to show a few bursts, then a few animated events, captured while a
# message moves
zrx_run fast 2.4 0
set ::captured 0
after 700 {capture; set ::captured 1}
zrx_run normal 0 [expr {[scan [.statusbar.eventlabel cget -text] "Event #%d"] + 6}]
if {!$::captured} {
    after cancel {capture; set ::captured 1}
    capture
}
zrx_exitzorvane
