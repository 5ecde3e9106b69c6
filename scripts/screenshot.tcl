# Start-up commands of scripts/screenshot.sh: the example's network window and the sink's
# queueing-time vector beside the main window, in the middle of a normal run, captured from the
# whole screen.
set ridud::batch 1
wm geometry . 1000x700+0+0
set net .[zrx_object_systemmodule]-2
if {![winfo exists $net]} {
    set net [zrx_inspect [zrx_object_systemmodule] 2]
}
wm geometry $net 560x330+1010+0
set vector ""
foreach obj [zrx_getsubobjects [zrx_object_systemmodule] 1000] {
    if {[zrx_getobjectclassname $obj] eq "cOutVector"} {
        set vector [zrx_inspect $obj 2]
        break
    }
}
if {$vector ne ""} {
    wm geometry $vector 560x330+1010+365
}
update
# long enough for the vector to show a few bursts, then one animated step
zrx_run fast 2.4 0
zrx_setsimoption animation_speed 0.2
after 400 {
    update
    exec -ignorestderr import -window root -crop 1580x710+0+0 png:$::env(ZRX_SCREENSHOT)
}
zrx_onestep
after 200
update
zrx_exitzorvane
