# An inspector of each class opens for the point-to-point network's objects, shows them, writes
# edits back, and is kept as a screenshot.
source [file join [file dirname [info script]] guitest.tcl]

proc first {cats class {root ""}} {
    if {$root eq ""} {
        set root [zrx_object_systemmodule]
    }
    return [lindex [zrx_getsubobjectsfilt $root $cats $class "" 1 ""] 0]
}
proc entry {w path} { return [$w$path get] }
proc setentry {w path text} {
    $w$path delete 0 end
    $w$path insert 0 $text
}
proc text_of {w path} { return [$w$path cget -text] }

run_tests {
    set sys [zrx_object_systemmodule]
    for {set i 0} {$i < 12} {incr i} {
        zrx_onestep
    }

    # The network and each module: a compound and simple module inspectors.
    set w [zrx_inspect $sys 1]
    check "compound window" ".$sys-1" $w
    check "compound name" [zrx_getobjectfullname $sys] [entry $w .nb.info.name.e]
    check_true "submodules listed" {[llength [$w.nb.submods.main.list children {}]] >= 3}
    check "submodule count" "[llength [$w.nb.submods.main.list children {}]] modules" \
        [text_of $w .nb.submods.label]
    check_true "title holds the class" {[string first "([zrx_getobjectclassname $sys])" [wm title $w]] >= 0}
    $w.nb select $w.nb.submods
    shotwin $w insp_compound.png
    $w.nb select $w.nb.info
    setentry $w .nb.info.dispstr.e "bgb=300,200"
    zrx_writebackinspector $w
    check "display string written back" "bgb=300,200" [zrx_getobjectfield $sys displayString]

    set mods [zrx_getsubobjectsfilt $sys m "" "" 100 "Full name"]
    set n 0
    foreach m $mods {
        if {$m eq $sys} {
            continue
        }
        set mw [zrx_inspect $m 0]
        check "module [zrx_getobjectfullpath $m] opens" ".$m-1" $mw
        check "state of [zrx_getobjectfullpath $m]" "Ready" [text_of $mw .nb.info.state.e]
        if {[incr n] == 1} {
            $mw.nb select $mw.nb.params
            shotwin $mw insp_simple_params.png
            $mw.nb select $mw.nb.info
            shotwin $mw insp_simple.png
        }
    }
    check_true "three modules inspected" {$n >= 3}

    # A parameter: a value that does not parse is refused with its message.
    set par [first p ""]
    set pw [zrx_inspect $par 0]
    check "parameter window" ".$par-1" $pw
    set owner [zrx_getobjectfullpath $par]
    set old [entry $pw .main.value.e]
    set ::messages {}
    setentry $pw .main.value.e "1+"
    setentry $pw .main.prompt.e "Enter it"
    zrx_writebackinspector $pw
    check "syntax error shown" [list "Syntax error, value not changed."] $::messages
    check "value kept" $old [entry $pw .main.value.e]
    check "prompt written anyway" "Enter it" [entry $pw .main.prompt.e]
    setentry $pw .main.value.e "42"
    setentry $pw .main.newtype.e "L"
    zrx_writebackinspector $pw
    check "new value" "42" [entry $pw .main.value.e]
    check "type shown" " L long int" [text_of $pw .main.type.e]
    shotwin $pw insp_par.png

    # A gate: negative delays and error rates above 1 are clamped.
    set gate [first c cGate]
    set gw [zrx_inspect $gate 1]
    check "gate inspector" ".$gate-1" $gw
    setentry $gw .main.delay.e -1
    setentry $gw .main.error.e 2
    setentry $gw .main.datarate.e 9600
    zrx_writebackinspector $gw
    check "delay clamped" 0 [entry $gw .main.delay.e]
    check "error clamped" 1 [entry $gw .main.error.e]
    check "data rate" 9600 [entry $gw .main.datarate.e]
    shotwin $gw insp_gate.png

    # A message in the future event set, and the event set itself.
    set msg [lindex [zrx_fesmsgs 1] 0]
    set mw [zrx_inspect $msg 0]
    check "message window" ".$msg-1" $mw
    check "message name" [zrx_getobjectfullname $msg] [entry $mw .nb.info.name.e]
    setentry $mw .nb.info.prio.e 3
    zrx_writebackinspector $mw
    check "priority written" 3 [entry $mw .nb.info.prio.e]
    shotwin $mw insp_message.png
    $mw.nb select $mw.nb.send
    shotwin $mw insp_message_send.png
    $mw.nb select $mw.nb.controlinfo
    check "no control info" "<none>" [string trim [$mw.nb.controlinfo.txt get 1.0 end]]

    set fes [zrx_object_messagequeue]
    set fw [zrx_inspect $fes 0]
    check "event set window" ".$fes-1" $fw
    check "event set count" "[zrx_getnumchildobjects $fes] objects" [text_of $fw .label]
    shotwin $fw insp_fes.png

    # A watch, written back.
    set watch ""
    foreach v [zrx_getsubobjectsfilt $sys v "" "" 100 ""] {
        if {[zrx_getobjectbaseclass $v] eq "cWatchBase"} {
            set watch $v
            break
        }
    }
    set ww [zrx_inspect $watch 0]
    check "watch window" ".$watch-1" $ww
    setentry $ww .main.name.e 7
    zrx_writebackinspector $ww
    check "watch assigned" 7 [zrx_getobjectinfostring $watch]
    shotwin $ww insp_watch.png

    # The generic object inspector, for the simulation object.
    set ow [zrx_inspect [zrx_object_simulation] "As Object"]
    check "container for the simulation" ".[zrx_object_simulation]-1" $ow
    shotwin $ow insp_container.png
    set fsm [first v cFSM]
    set objw [zrx_inspect $fsm 0]
    check "object inspector" ".$fsm-1" $objw
    check "object class" cFSM [text_of $objw .nb.info.class.e]
    check "no fields page without a descriptor" 1 [llength [$objw.nb tabs]]
    shotwin $objw insp_object.png

    # Find objects: the results open inspectors.
    ridud::find::open
    set ridud::find::cat(a) 0
    set ridud::find::cat(m) 1
    set ridud::find::cat(q) 1
    ridud::find::catchanged
    set ridud::find::classpat ""
    set ridud::find::namepat ""
    ridud::find::search
    set rows [.findobjects.f.results.main.list children {}]
    check_true "modules and queues found" {[llength $rows] >= 4}
    shotwin .findobjects find_objects.png

    # Searching inside the network from its inspector.
    ".$sys-1.toolbar.find" invoke
    check "search root" "([zrx_getobjectclassname $sys]) [zrx_getobjectfullpath $sys]" [.findobjects.f.root cget -text]
    ridud::find::search
    check_true "the event set is not inside the network" \
        {[lsearch [.findobjects.f.results.main.list children {}] [zrx_object_messagequeue]] < 0}
    set rows [.findobjects.f.results.main.list children {}]

    # A result of the search opens its inspector.
    set l .findobjects.f.results.main.list
    $l focus [lindex $rows 0]
    set ref [lindex [$l item [lindex $rows 0] -values] 3]
    ridud::insp::openfromlist $l
    check_true "a result opens its inspector" {[winfo exists [zrx_inspect $ref 0]]}

    # Double click or Enter in the object tree opens the object's inspector.
    set tree $ridud::tree::w
    set fes [zrx_object_messagequeue]
    zrx_deleteinspector ".$fes-1"
    check "closed" 0 [winfo exists ".$fes-1"]
    updateTreeManager
    $tree see $fes
    $tree focus $fes
    ridud::tree::inspect
    check "tree opens an inspector" 1 [winfo exists ".$fes-1"]

    # Running until the next event of a module from its inspector.
    set ppif [zrx_modulebypath ppnet.ppif]
    set kw [zrx_inspect $ppif 0]
    $kw.toolbar.stepin invoke
    check "still running" SIM_READY [state]
    set text [maintext]
    set last [string range $text [string last "Module #" $text] end]
    # it stops before the module's next event, or ran it when it was already next
    check_true "stopped at the module" {[string match "Module #* `ppnet.ppif'*" $last] ||
                                        [string match "Next: ppnet.ppif *" [labeltext .statusbar.nextlabel]]}

    # Inspectors follow each step: the watch shows the variable's new value.
    zrx_onestep
    check "watch refreshed after a step" [zrx_getobjectinfostring $watch] [entry $ww .main.name.e]

    # A frame on its way: its inspector closes when the sink deletes it.
    set frame ""
    foreach m [zrx_fesmsgs 50] {
        if {[string first "selfmsg" [zrx_getobjectinfostring $m]] < 0} {
            set frame $m
            break
        }
    }
    for {set i 0} {$frame eq "" && $i < 200} {incr i} {
        zrx_onestep
        foreach m [zrx_fesmsgs 50] {
            if {[string first "selfmsg" [zrx_getobjectinfostring $m]] < 0} {
                set frame $m
                break
            }
        }
    }
    check_true "a frame in the event set" {$frame ne ""}
    set fw [zrx_inspect $frame 0]
    check "frame inspector open" 1 [winfo exists $fw]
    for {set i 0} {$i < 2000 && ![catch {zrx_getobjectfullname $frame}]} {incr i} {
        zrx_onestep
    }
    check "the frame was deleted" 1 [catch {zrx_getobjectfullname $frame}]
    check "its inspector closed" 0 [winfo exists $fw]
    check "writing back into it is refused" 1 [catch {zrx_writebackinspector $fw}]

    # A tinted image: a white photo becomes the colour's shade.
    image create photo tint -width 4 -height 4
    tint put white -to 0 0 4 4
    zrx_colorizeimage tint #ff0000 100
    check "tinted" {255 0 0} [tint get 1 1]
    check "bad colour" "invalid color" [catch {zrx_colorizeimage tint nosuchcolour 50} m; set m]
    check "bad weight" "colorizing weight is out of range, should be between 0 and 100" \
        [catch {zrx_colorizeimage tint red 101} m; set m]

    # Inspectors follow the run and stay consistent.
    zrx_run fast 0 2000
    check "still open after a run" 1 [winfo exists $pw]
    zrx_updateinspectors
}
