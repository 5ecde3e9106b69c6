# A value written back in one inspector shows at once in the other open windows that show the
# same object or something derived from it, without their refresh buttons: after the Apply
# button and after Enter in the edited field, for each kind of inspector that writes back.
source [file join [file dirname [info script]] guitest.tcl]

# A row of an object list, as {name info}; "" when the list has no row for the object.
proc row {list ref} {
    if {![$list exists $ref]} {
        return ""
    }
    return [list [$list item $ref -text] [lindex [$list item $ref -values] 2]]
}

# What canvas items with all the given tags show: their texts, or another option of the items
# that have it (-fill of lines).
proc items {c tags {option -text}} {
    set type [expr {$option eq "-text" ? "text" : "line"}]
    set shown {}
    foreach item [$c find withtag $tags] {
        if {[$c type $item] eq $type} {
            lappend shown [$c itemcget $item $option]
        }
    }
    return [join $shown |]
}

# The texts that the timeline shows of its messages when the pointer is over them.
proc timeline_tips {} {
    return [lmap {id text} [array get ridud::timeline::tips] {set text}]
}

# Steps until the module's event is the next one; false when none comes within 200 events.
proc step_until_next {mod} {
    for {set i 0} {$i < 200} {incr i} {
        if {[zrx_getobjectfullpath $mod] eq [regsub {^Next: (.*) \(id=\d+\)$} [labeltext .statusbar.nextlabel] {\1}]} {
            return 1
        }
        zrx_onestep
    }
    return 0
}

run_tests {
    for {set i 0} {$i < 12} {incr i} {
        zrx_onestep
    }
    set sys [zrx_object_systemmodule]
    set source [zrx_modulebypath ppnet.source]
    set ppif [zrx_modulebypath ppnet.ppif]
    set sleep [object_named $source p *.sleepTime]
    set watch [object_named $source v *.i]
    set msg [lindex [zrx_fesmsgs 1] 0]
    check_true "objects found" {$sleep ne "" && $watch ne "" && $msg ne ""}

    # The windows that look on: the network's inspector (its submodules), the source's (its
    # parameters and contents), the event set's (the messages) and the parameter's own window.
    set netw [zrx_inspect $sys 1]
    set srcw [zrx_inspect $source 1]
    set fesw [zrx_inspect [zrx_object_messagequeue] 1]
    set parw [zrx_inspect $sleep 1]
    set watchw [zrx_inspect $watch 1]
    set msgw [zrx_inspect $msg 1]
    set modw [zrx_inspect $ppif 1]
    update

    # edited window, entry, value, how it is written back, the window looking on, what it shows
    # of the object (a script), and the pattern that this must match afterwards
    set cases {
        parw .main.value.e 2.5 enter
            srcw {row $srcw.nb.params.main.list $sleep} {sleepTime *2.5*}
        parw .main.value.e 3.25 button
            srcw {row $srcw.nb.params.main.list $sleep} {sleepTime *3.25*}
        watchw .main.name.e 17 enter
            srcw {row $srcw.nb.vars.main.list $watch} {i *17*}
        msgw .nb.info.name.e renamed-by-enter enter
            fesw {row $fesw.main.list $msg} {renamed-by-enter *}
        msgw .nb.info.name.e renamed-by-button button
            fesw {row $fesw.main.list $msg} {renamed-by-button *}
        modw .nb.info.name.e iface enter
            netw {row $netw.nb.submods.main.list $ppif} {iface *}
        srcw .nb.info.name.e src button
            parw {wm title $parw} {*ppnet.src.sleepTime}
        srcw .nb.info.name.e origin enter
            watchw {wm title $watchw} {*ppnet.origin.i}
    }
    foreach {edited entry value how observer shown pattern} $cases {
        set what "[zrx_getobjectclassname [ridud::insp::objectof [set $edited]]] written back by $how"
        set before [eval $shown]
        write [set $edited] $entry $value $how
        check_true "$what: written" {[[set $edited]$entry get] eq $value}
        set after [eval $shown]
        check_true "$what: shown in $observer at once ($before -> $after)" {[string match $pattern $after]}
    }
    check "nothing refused" {} $::messages
    shotwin $srcw writeback-source.png

    # The drawings and the status bar follow too: names, display strings and the parameter values
    # that display strings show, in the network window, a gate window on the link (module paths,
    # the connection, its channel) and the status bar, the tree and the titles.
    set tree $ridud::tree::w
    set netgw [zrx_inspect $sys 2]
    set lineout [object_named $ppif c *.lineOut]
    set rate [object_named $ppif a *.lineOut*.datarate]
    set cap [object_named $ppif p *.frameCapacity]
    check_true "link objects found" {$lineout ne "" && $rate ne "" && $cap ne ""}
    set gatew [zrx_inspect $lineout 1]
    set gategw [zrx_inspect $lineout 2]
    set ratew [zrx_inspect $rate 1]
    set capw [zrx_inspect $cap 1]
    check_true "the interface's event is next" {[step_until_next $ppif]}
    set frame [lindex [zrx_fesmsgs 1] 0]
    set framew [zrx_inspect $frame 1]
    update

    # edited window, entry, value, how it is written back; then for each window looking on: its
    # name, what it shows (a script) and the pattern that this must match afterwards
    set cases {
        modw .nb.info.name.e renamed enter {
            "network window: the name" {items $netgw.c modname&&$ppif} renamed
            "gate window: the module" {items $gategw.c mod&&$ppif} ppnet.renamed
            "gate window: the title" {wm title $gategw} {*ppnet.renamed.lineOut}
            "status bar" {labeltext .statusbar.nextlabel} {Next: ppnet.renamed (id=*)}
            "tree" {$tree item $ppif -text} renamed
        }
        netw .nb.info.name.e net button {
            "network window: the frame" {items $netgw.c encl} net
            "network window: the title" {wm title $netgw} {*) net}
            "gate window: the module" {items $gategw.c mod&&$ppif} net.renamed
            "status bar" {labeltext .statusbar.nextlabel} {Next: net.renamed (id=*)}
        }
        gatew .main.dispstr.e {o=#c02020,3;t=2000 bit/s} enter {
            "network window: the connection" {items $netgw.c conn&&$lineout -fill} #c02020
            "gate window: the connection" {items $gategw.c conn&&$lineout -fill} #c02020
        }
        modw .nb.info.dispstr.e {p=260,110;i=block/ifc;q=queue;t=$frameCapacity,t} button {
            "network window: the text" {items $netgw.c modtext&&$ppif} 1
        }
        capw .main.value.e 7 enter {
            "network window: the text" {items $netgw.c modtext&&$ppif} 7
            "the module's parameters" {lindex [row $modw.nb.params.main.list $cap] 1} *7*
        }
        gatew .main.datarate.e 4000 button {
            "gate window: the channel" {items $gategw.c conn&&$lineout} {datarate 4000bps}
        }
        ratew .main.value.e 8000 enter {
            "gate window: the channel" {items $gategw.c conn&&$lineout} {datarate 8000bps}
        }
        framew .nb.info.name.e frame-renamed button {
            "timeline" {timeline_tips} {*frame-renamed (*}
        }
    }
    foreach {edited entry value how seen} $cases {
        set what "[zrx_getobjectclassname [ridud::insp::objectof [set $edited]]] $entry written back by $how"
        write [set $edited] $entry $value $how
        check_true "$what: written" {[[set $edited]$entry get] eq $value}
        foreach {observer shown pattern} $seen {
            set now [eval $shown]
            check_true "$what: $observer shows it at once (\"$now\")" {[string match $pattern $now]}
        }
    }
    check "nothing refused" {} $::messages
    shotwin $netgw writeback-network.png
    shotwin $gategw writeback-gate.png
    shot writeback-main.png
}
