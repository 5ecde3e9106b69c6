# The network's graphical window: drawn from the display strings of the point-to-point example
# at start-up, frames animated along the link in a normal run, messages and the next-event
# marker after steps, the gate window, a module output window, the message window, nothing
# animated in express mode, and a ring of 1,000 nodes. Screenshots of each go to the artefacts.
set here [file dirname [info script]]
source [file join $here guitest.tcl]
source [file join $here .. .. .. bench data bignets.tcl]

# An error in an event handler fails the test instead of waiting in a dialog.
proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

proc winshot {w name} {
    # a window shown a moment ago may not be on the screen yet
    for {set i 0} {$i < 40 && ![winfo ismapped $w]} {incr i} {
        update
        after 50
    }
    # without a window manager, toplevels share the corner of the screen
    raise $w
    after 150
    update idletasks
    update
    # import has been seen to stall on a window that is still being resized
    exec -ignorestderr timeout 30 import -frame -window [wm frame $w] png:[file join $::env(ZRX_ARTEFACTS) $name]
}

# The gate of a module with that full name.
proc gateof {mod name} {
    foreach o [zrx_getsubobjects $mod 1000] {
        if {[zrx_getobjectclassname $o] eq "cGate" && [zrx_getobjectfullname $o] eq $name} {
            return $o
        }
    }
    return ""
}

# The items of a tag that are of a type.
proc items {c tag type} {
    set out {}
    foreach i [$c find withtag $tag] {
        if {[$c type $i] eq $type} {
            lappend out $i
        }
    }
    return $out
}

proc itemtypes {c tag} {
    set types {}
    foreach i [$c find withtag $tag] {
        lappend types [$c type $i]
    }
    return [lsort $types]
}

# Records where the animated message is while a run goes on.
proc watch_anim {c} {
    set ids [$c find withtag anim]
    if {[llength $ids] > 0} {
        set x [lindex [$c coords [lindex $ids 0]] 0]
        if {$x ni $::animx} {
            lappend ::animx $x
        }
        # on the link, well past the interface: the screenshot of a frame in flight, taken in
        # the background so that the animation goes on
        if {!$::inflight && $x > $::linkx1 + 40 && $x < $::linkx2 - 40} {
            set ::inflight 1
            bgshot [winfo toplevel $c] ppnet-frame-in-flight.png
        }
    }
    set ::watching [after 15 [list watch_anim $c]]
}

run_tests {
    set net [zrx_object_systemmodule]
    set w .$net-2
    check_true "the network window opened at start-up" {[winfo exists $w]}
    set c $w.c
    set src [zrx_modulebypath ppnet.source]
    set ppif [zrx_modulebypath ppnet.ppif]
    set sink [zrx_modulebypath ppnet.sink]

    # Drawn from the display strings: icons at their positions, the link wider and blue.
    foreach m [list $src $ppif $sink] pos {{90.0 110.0} {260.0 110.0} {500.0 110.0}} {
        check "icon of [zrx_getobjectfullname $m]" image [itemtypes $c "mod&&$m"]
        check "position of [zrx_getobjectfullname $m]" $pos [$c coords "mod&&$m"]
    }
    set link [gateof $ppif lineOut]
    check "two connections" 2 [llength [items $c conn line]]
    set linkline [items $c "conn&&$link" line]
    check "the link's colour" #2d6cc0 [$c itemcget $linkline -fill]
    check "the link's width" 3.0 [$c itemcget $linkline -width]
    check "the link's text" "2000 bit/s" [$c itemcget [items $c "conn&&$link" text] -text]
    check "the enclosing module" {0.0 0.0 600.0 200.0} [$c coords [items $c encl rectangle]]
    check "the queue length" q:0 [$c itemcget qlen-$ppif -text]
    check "a submodule's text" "burst source" [$c itemcget "modtext&&$src" -text]
    winshot $w ppnet-network.png

    # A normal run animates the frames along the link.
    lassign [$c coords $linkline] ::linkx1 - ::linkx2 -
    set ::animx {}
    set ::inflight 0
    zrx_setsimoption animation_speed 2
    watch_anim $c
    zrx_run normal 0 [expr {[eventnum] + 12}]
    after cancel $::watching
    bgshots_wait
    check "a frame was seen in flight on the link" 1 $::inflight
    check_true "the animation moved in many frames" {[llength $::animx] >= 10}
    check "no animation items left" {} [$c find withtag anim]

    # Steps: the next-event marker, and a frame waiting on the link.
    set seen 0
    for {set i 0} {$i < 40 && !$seen} {incr i} {
        zrx_onestep
        set seen [expr {[llength [items $c msg oval]] > 0}]
    }
    check "a message waits on a connection" 1 $seen
    check "one next-event marker" 1 [llength [$c find withtag nexteventmarker]]
    winshot $w ppnet-message-waiting.png

    # Express mode: nothing of the animation runs (the messages are drawn again once it is over).
    set ::animcalls 0
    set animprocs {graphmodwin_animate_on_conn ridud::mw::move graphmodwin_animate_senddirect_horiz
        graphmodwin_animate_methodcall_horiz}
    foreach p $animprocs {
        trace add execution $p enter {apply {args {incr ::animcalls}}}
    }
    zrx_run express 0 [expr {[eventnum] + 200}]
    check "no animation procedure in express mode" 0 $::animcalls
    foreach p $animprocs {
        trace remove execution $p enter {apply {args {incr ::animcalls}}}
    }

    # Relayout from the tool bar keeps the explicit positions.
    $w.toolbar.relayout invoke
    check "positions after relayout" {260.0 110.0} [$c coords "mod&&$ppif"]

    # The gate window: the path of the link from the interface to the sink.
    zrx_inspect $link 2
    update
    set gw .$link-2
    check_true "gate window open" {[winfo exists $gw]}
    check "two gates on the path" 2 [llength [items $gw.c gate rectangle]]
    check "channel text" "datarate 2000bps" [$gw.c itemcget [items $gw.c conn text] -text]
    winshot $gw gate-window.png

    # A module output window receives the module's banners (in a new run: the old one has ended).
    zrx_rebuild
    set ppif [zrx_modulebypath ppnet.ppif]
    zrx_inspect $ppif 3
    set ow .$ppif-3
    check_true "module output window open" {[winfo exists $ow]}
    zrx_run fast 0 [expr {[eventnum] + 10}]
    check_true "banners in the module output window" {[string first "** Event #" [$ow.main.text get 1.0 end]] >= 0}
    winshot $ow module-output.png

    # The message window from the menu.
    set m .menubar.options
    $m invoke [$m index "Message Window"]
    check_true "message window open" {[winfo exists .messagewindow]}
    zrx_onestep
    zrx_onestep
    check_true "message traces" {[string first "DELIVD:" [.messagewindow.main.text get 1.0 end]] >= 0}
    winshot .messagewindow message-window.png
    destroy .messagewindow

    # A ring of 1,000 nodes.
    bignets_write ring.ned {{ring ring1000 1000 "p=40,40,ring,300,300;b=10,10,oval;o=#8fb8ea,#2d6cc0,1"}} 0
    zrx_loadnedfile ring.ned
    lassign [bignets_open ring1000] layout draw total
    puts "ring of 1000: layout $layout ms, drawing $draw ms, total $total ms"
    set rw .[zrx_object_systemmodule]-2
    check "1000 nodes drawn" 1000 [llength [items $rw.c mod oval]]
    check "1000 connections drawn" 1000 [llength [items $rw.c conn line]]
    wm geometry $rw 760x740
    update
    winshot $rw ring-1000.png
}
