# NED files and libraries loaded from the File menu: the main window says which file was loaded
# and which networks and types it added, or why loading failed (with the program's own error,
# which also shows in a message box); what was loaded can be set up at once. The library is the
# tests' own (ZRX_GUITESTLIB, not loaded at start), whose network names hold Tcl metacharacters.
source [file join [file dirname [info script]] guitest.tcl]

# The file dialog answers as a person picking ::pick would; its titles are recorded.
set ::pick ""
set ::asked {}
proc tk_getOpenFile {args} {
    lappend ::asked [dict get $args -title]
    return $::pick
}

proc writefile {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

# Uses the File menu entry, picking the file; returns the lines that the GUI itself wrote into
# the main window meanwhile ("** ..." and the indented lines that detail it), without their
# first three characters.
proc load_from_menu {label file} {
    set ::pick $file
    set ::messages {}
    set mark [.main.text index "end - 1 char"]
    menu_invoke file $label
    update
    set lines {}
    foreach line [split [.main.text get $mark end] \n] {
        if {[string match "\\*\\* *" $line] || ([string match "   *" $line] && [llength $lines] > 0)} {
            lappend lines [string range $line 3 end]
        }
    }
    return $lines
}

# The text of an error box whose lines below an empty line detail the error.
proc detailed {error args} {
    return "Error: $error.\n\n[join $args \n]"
}

# The lines that the program wrote on standard error (rungui.sh sends them to output.log in the
# working folder, with standard output).
proc output_lines {} {
    set f [open output.log]
    set text [read $f]
    close $f
    return [split $text \n]
}

proc on_stderr {line} {
    return [expr {$line in [output_lines]}]
}

proc networks {} {
    return [lmap ref [zrx_getchildobjects [zrx_object_networks]] {zrx_getobjectfullname $ref}]
}

# A network of the example's simple modules over a channel type of its own.
set ::pair {
channel RlSlow
    delay 0.1;
endchannel

module RlPair
    submodules:
        source: PPSource
            parameters: sleepTime = 1, burstTime = 0.5, sendIaTime = 0.125, msgLength = 1000;
        sink: PPSink;
    connections nocheck:
        source.out --> RlSlow --> sink.in;
endmodule

network rlpair : RlPair
endnetwork
}

# Whether the text is the pattern, whose only wildcard is "*".
proc like {pattern text} {
    return [string match [string map {\\ \\\\ [ \\[ ] \\] ? \\?} $pattern] $text]
}

run_tests {
    set pairned [writefile "pair \[1\] {\$x}.ned" $::pair]
    set broken [writefile broken.ned "module RlBroken\n    submodules\nendmodule\n"]
    set semicolon [writefile semicolon.ned "simple RlSemi\n    gates:\n        in: ;\nendsimple\n"]
    set twice [writefile twice.ned "simple RlTwice\n    parameters: a, b, a;\nendsimple\nmodule RlTwiceNet\n\
                                    submodules:\n        x: RlTwice;\n        x: RlTwice;\nendmodule\n"]
    set many [writefile many.ned "simple RlMany\n    parameters: a, a, a, a, a, a;\nendsimple\n"]
    # what the NED library reports about them
    set brokenat "error: $broken:3: syntax error, unexpected ENDMODULE, expecting ':'"
    set semicolonat "error: $semicolon:3: syntax error, unexpected ';', expecting NAME"
    set twiceat [list "$twice:2: error: name 'a' not unique" "$twice:7: error: name 'x' not unique"]
    set manyat [lrepeat 10 "$many:2: error: name 'a' not unique"]
    set partly [writefile partly.ned \
                    "module RlFirst endmodule\nnetwork rlfirst : RlFirst endnetwork\ncplusplus {{ int x; }};\n"]
    set notalib [writefile notalib.so "not a library\n"]
    set lib $::env(ZRX_GUITESTLIB)
    set versioned [file join [file dirname $lib] libsomething.so.1]

    # menu entry, file, the GUI's lines in the main window (patterns), message boxes (patterns)
    set cases [list \
        "Load NED File..." $pairned \
            [list "Loaded NED file `$pairned': networks rlpair; module types RlPair; channel types RlSlow."] {} \
        "Load NED File..." $pairned \
            [list "Loaded NED file `$pairned': no new networks or types."] {} \
        "Load NED File..." $broken \
            [list "Could not load NED file `$broken': errors while loading or parsing file `$broken'." \
                  $brokenat] \
            [list [detailed "errors while loading or parsing file `$broken'" $brokenat]] \
        "Load NED File..." $semicolon \
            [list "Could not load NED file `$semicolon': errors while loading or parsing file `$semicolon'." \
                  $semicolonat] \
            [list [detailed "errors while loading or parsing file `$semicolon'" $semicolonat]] \
        "Load NED File..." $twice \
            [concat [list "Could not load NED file `$twice': errors during validation of file `$twice'."] $twiceat] \
            [list [detailed "errors during validation of file `$twice'" {*}$twiceat]] \
        "Load NED File..." $many \
            [concat [list "Could not load NED file `$many': errors during validation of file `$many'."] \
                 $manyat [list "(5 more on standard error)"]] \
            [list [detailed "errors during validation of file `$many'" {*}$manyat "(5 more on standard error)"]] \
        "Load NED File..." $partly \
            [list "Could not load NED file `$partly': Error loading `cplusplus': unsupported element.\
                   Loaded before the error: networks rlfirst; module types RlFirst."] \
            [list "Error: Error loading `cplusplus': unsupported element."] \
        "Load Library..." $lib \
            [list "Loaded library `$lib': networks errnet, \{net\}\[exec touch pwned\]\$x;\
                   module types BkptTicker, EndTicker, ErrTicker, HistSink, QueueHolder."] {} \
        "Load Library..." $lib \
            [list "Loaded library `$lib': no new networks or types."] {} \
        "Load Library..." $notalib \
            [list "Could not load library `$notalib': Cannot load library '$notalib': *."] \
            [list "Could not load the library: Cannot load library '$notalib': *"] \
        "Load Library..." $versioned \
            [list "Could not load library `$versioned': only libraries whose name ends in .so can be loaded."] \
            [list "Could not load the library: only libraries whose name ends in .so can be loaded"] \
    ]
    foreach {label file lines boxes} $cases {
        set what "$label [file tail $file]"
        set ::asked {}
        set shown [load_from_menu $label $file]
        check "$what: the file asked for" [list [string trimright $label .]] $::asked
        check "$what: one line of its own" [llength $lines] [llength $shown]
        foreach pattern $lines line $shown {
            check_true "$what: says \"$line\"" {[like $pattern $line]}
        }
        check "$what: message boxes" [llength $boxes] [llength $::messages]
        foreach pattern $boxes text $::messages {
            check_true "$what: message box \"$text\"" {[like $pattern $text]}
        }
    }
    # The NED library's lines stay on standard error.
    foreach line [list $brokenat $semicolonat {*}$twiceat [lindex $manyat 0]] {
        check_true "on standard error: $line" {[on_stderr $line]}
    }
    check "nothing ran from a name" 0 [file exists pwned]

    # More errors than the NED library keeps (100): the box and the main window show the first ten,
    # then count all the others that it printed on standard error.
    set hugetext ""
    for {set i 0} {$i < 150} {incr i} {
        append hugetext "simple RlHuge$i\n    parameters: a, a;\nendsimple\n"
    }
    set huge [writefile huge.ned $hugetext]
    set shown [load_from_menu "Load NED File..." $huge]
    set printed [lmap line [output_lines] {
        if {[string first "$huge:" $line] != 0} continue
        set line
    }]
    check "huge.ned: errors on standard error" 150 [llength $printed]
    set more "([expr {[llength $printed] - 10}] more on standard error)"
    set cause "errors during validation of file `$huge'"
    check "huge.ned: main window" [list "Could not load NED file `$huge': $cause." {*}[lrange $printed 0 9] $more] \
        $shown
    check "huge.ned: message box" [list [detailed $cause {*}[lrange $printed 0 9] $more]] $::messages
    check "huge.ned: the first error" "$huge:2: error: name 'a' not unique" [lindex $printed 0]
    shot loading.png
    # the File menu as it opens
    .menubar.file post [winfo rootx .] [expr {[winfo rooty .] + [ridud::px 2]}]
    update
    after 300
    exec -ignorestderr import -window root png:[file join $::env(ZRX_ARTEFACTS) loading-filemenu.png]
    .menubar.file unpost
    check_true "the NED file's network can be set up" {"rlpair" in [networks] && "rlfirst" in [networks]}
    zrx_newnetwork rlpair
    check "set up" "Run #?: rlpair" [labeltext .statusbar.networklabel]
    check_true "the library's network can be set up" {"errnet" in [networks]}
    zrx_newnetwork errnet
    check "set up" "Run #?: errnet" [labeltext .statusbar.networklabel]

    # Cancelling the dialog loads nothing and says nothing.
    foreach label {"Load NED File..." "Load Library..."} {
        check "$label cancelled" {{} {}} [list [load_from_menu $label ""] $::messages]
    }
}
