# A value written back in one inspector shows at once in the other open windows that show the
# same object or something derived from it, without their refresh buttons: after the Apply
# button and after Enter in the edited field, for each kind of inspector that writes back.
source [file join [file dirname [info script]] guitest.tcl]

proc object_named {root cats pattern} {
    return [lindex [zrx_getsubobjectsfilt $root $cats "" $pattern 1 ""] 0]
}

# A row of an object list, as {name info}; "" when the list has no row for the object.
proc row {list ref} {
    if {![$list exists $ref]} {
        return ""
    }
    return [list [$list item $ref -text] [lindex [$list item $ref -values] 2]]
}

# Writes a value into an inspector's entry and has it written back as a person would.
proc write {w entry value how} {
    $w$entry delete 0 end
    $w$entry insert 0 $value
    switch -- $how {
        button {
            $w.toolbar.apply invoke
        }
        enter {
            focus -force $w$entry
            update
            event generate $w$entry <Return> -when now
        }
    }
    update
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
}
