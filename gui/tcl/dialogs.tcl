# Modal dialogs: message box, input box, network and run choosers, run until,
# simulation options and about.

namespace eval ridud::dlg {
    variable result
    variable seq 0
    # dialog -> command that accepts or refuses its input on OK
    variable validator
    # Set by the program once SIGINT, SIGTERM or SIGHUP asked it to end: dialogs no longer wait.
    variable interrupted 0
    # For each dialog waiting for an answer, the script that gives it its cautious one.
    variable waiting {}
    # Tk's own dialog commands, moved here by wraptk.
    namespace eval tk {}
    # The buttons of a message box of each type, the default one first (for ours and Tk's).
    variable buttontypes {ok ok okcancel {ok cancel} yesno {yes no} yesnocancel {yes no cancel}
        retrycancel {retry cancel} abortretryignore {abort retry ignore}}
}

# Every dialog asks here first whether it may wait for an answer. It may not in batch mode (nobody
# at the display), where it takes its default answer, nor once a signal asked the program to end,
# where it takes its cautious one. answers is {default cautious} for a choice among buttons, or
# the one answer of a dialog that takes input: its cancellation. When the dialog may not wait,
# this says what it asked, as "<title>: <text>" followed by the answer taken when the two differ,
# or by why nothing was entered; stores the answer in the caller's variable and returns 1.
proc ridud::dlg::atonce {title text answers answerVar} {
    variable interrupted
    upvar 1 $answerVar answer
    if {$interrupted} {
        set answer [lindex $answers end]
        set why "no answer: the program was interrupted"
    } elseif {$ridud::batch} {
        set answer [lindex $answers 0]
        set why "no answer without a person at the display"
    } else {
        return 0
    }
    if {[llength $answers] == 1} {
        append text " ($why)"
    } elseif {[lindex $answers 0] ne [lindex $answers 1]} {
        append text " ($answer)"
    }
    # Standard output may be gone (its reader ended): the answer stands all the same.
    catch {
        puts stdout "$title: $text"
        flush stdout
    }
    return 1
}

# Evaluates a dialog's wait in the caller, with the script that ends it with the cautious answer
# on record meanwhile.
proc ridud::dlg::waitfor {cancel script} {
    variable waiting
    lappend waiting $cancel
    catch {uplevel 1 $script} result options
    set i [lsearch -exact $waiting $cancel]
    if {$i >= 0} {
        set waiting [lreplace $waiting $i $i]
    }
    dict incr options -level
    return -options $options $result
}

# Called by the program while SIGINT, SIGTERM or SIGHUP asks it to end, again at short intervals:
# every dialog waiting for an answer gets its cautious one. A dialog answered before its wait
# began, or one that waits inside another, is answered again at the next call.
proc ridud::dlg::interrupt {} {
    variable interrupted 1
    variable waiting
    foreach cancel $waiting {
        catch {uplevel #0 $cancel}
    }
}

# Tk's own dialogs go through tkdialog, so that they too never wait when nobody will answer.
proc ridud::dlg::wraptk {} {
    foreach command {tk_messageBox tk_getOpenFile tk_getSaveFile tk_chooseDirectory tk_chooseColor tk_dialog} {
        auto_load $command
        rename ::$command ::ridud::dlg::tk::$command
        interp alias {} ::$command {} ridud::dlg::tkdialog $command
    }
    # Each of Tk's dialogs is shown by PlaceWindow: there it is kept above the program's windows
    # as ours are, instead of above the one window it names as its parent.
    rename ::tk::PlaceWindow ::ridud::dlg::tk::PlaceWindow
    proc ::tk::PlaceWindow {w args} {
        ridud::dlg::stackabove $w
        tailcall ridud::dlg::tk::PlaceWindow $w {*}$args
    }
    # Tk's report of an error in an event handler is a dialog as well.
    auto_load ::tk::dialog::error::bgerror
    catch {rename ::bgerror {}}
    interp alias {} ::ridud::dlg::tk::bgerror {} ::tk::dialog::error::bgerror
    interp alias {} ::bgerror {} ridud::dlg::tkdialog bgerror
}

# One of Tk's dialogs: answered at once as atonce says, or shown by Tk with the variable that it
# waits on as the way to give it its cautious answer.
proc ridud::dlg::tkdialog {command args} {
    set o [dict create -title "" -message "" -detail "" -type ok -default ""]
    if {$command ni {tk_dialog bgerror} && [llength $args] % 2 == 0} {
        set o [dict merge $o $args]
    }
    set title [dict get $o -title]
    set text cancelled
    set answers [list ""]
    switch -- $command {
        tk_messageBox {
            variable buttontypes
            # Tk's own answer to Escape
            set cancels {abortretryignore abort ok ok okcancel cancel retrycancel cancel yesno no
                yesnocancel cancel}
            set type [dict get $o -type]
            set answers {ok ok}
            if {[dict exists $cancels $type]} {
                set default [dict get $o -default]
                if {$default eq ""} {
                    set default [lindex [dict get $buttontypes $type] 0]
                }
                set answers [list $default [dict get $cancels $type]]
            }
            set text [string trim "[dict get $o -message] [dict get $o -detail]"]
            set cancel [list set ::tk::Priv(button) [lindex $answers 1]]
        }
        tk_getOpenFile - tk_getSaveFile - tk_chooseDirectory {
            if {$title eq ""} {
                set title [dict get {tk_getOpenFile Open tk_getSaveFile "Save As"
                    tk_chooseDirectory "Choose Directory"} $command]
            }
            set cancel {set ::tk::Priv(selectFilePath) ""}
        }
        tk_chooseColor {
            if {$title eq ""} {
                set title Color
            }
            set cancel {set ::tk::Priv(selectColor) ""}
        }
        tk_dialog {
            lassign $args - title text - default
            set answers [list $default -1]
            set cancel {set ::tk::Priv(button) -1}
        }
        bgerror {
            set title Error
            set text [lindex $args 0]
            set answers {{} {}}
            set cancel {set ::tk::dialog::error::button 0}
        }
    }
    if {[atonce $title $text $answers answer]} {
        return $answer
    }
    tailcall waitfor $cancel [list ridud::dlg::tk::$command {*}$args]
}

# A dialog that waits for an answer holds the input, so it must stay in view: the window manager
# is asked to keep it above every window of the program, however the user clicks into them and
# whichever window it was opened from. All the program's windows are one window group (led by
# the main window, see ridud::place::ingroup), and a dialog typed as one that is transient for no
# window in particular is a dialog of the whole group. One opened while another dialog waits
# (the one holding the grab) is kept above that one. Called for the unmapped dialog $w, ours
# and Tk's alike.
proc ridud::dlg::stackabove {w} {
    ridud::place::ingroup $w
    wm attributes $w -type dialog
    set over [grab current $w]
    if {$over ne ""} {
        set over [winfo toplevel $over]
    }
    if {$over ne "" && $over ne $w && [winfo ismapped $over]} {
        wm transient $w $over
    } else {
        wm transient $w ""
    }
}

# Creates a hidden dialog toplevel; returns its content frame.
proc ridud::dlg::create {title} {
    variable seq
    set w .ridud_dlg[incr seq]
    toplevel $w -class Dialog
    wm withdraw $w
    wm title $w $title
    wm protocol $w WM_DELETE_WINDOW [list ridud::dlg::close $w cancel]
    bind $w <Escape> [list ridud::dlg::close $w cancel]
    ttk::frame $w.f -padding [ridud::px 14]
    pack $w.f -fill both -expand 1
    return $w.f
}

# A row of buttons at the bottom right, one per {value label ?default?} in rows.
# The first button marked default also answers the Return key.
proc ridud::dlg::buttons {w rows} {
    set b $w.f.buttons
    ttk::frame $b -padding [list 0 [ridud::px 12] 0 0]
    set i 0
    foreach row [lreverse $rows] {
        lassign $row value label isdefault
        set btn $b.b[incr i]
        ttk::button $btn -text $label -command [list ridud::dlg::close $w $value] \
            -width -9 -default [expr {$isdefault eq "default" ? "active" : "normal"}]
        pack $btn -side right -padx [list [ridud::px 8] 0]
        if {$isdefault eq "default"} {
            bind $w <Return> [list $btn invoke]
            bind $w <KP_Enter> [list $btn invoke]
        }
    }
    return $b
}

proc ridud::dlg::close {w value} {
    variable result
    variable validator
    # a dialog with a validator stays open while its input is rejected
    if {$value eq "ok" && [info exists validator($w)] && ![uplevel #0 $validator($w)]} {
        return
    }
    set result($w) $value
}

# Shows the dialog centred over the main window, waits for an answer, and
# returns it ("cancel" when the window is closed).
proc ridud::dlg::run {w {focus ""}} {
    variable result
    variable validator
    if {[atonce [wm title $w] cancelled cancel answer]} {
        unset -nocomplain validator($w)
        destroy $w
        return $answer
    }
    update idletasks
    set pw [winfo width .]
    set ph [winfo height .]
    set rw [winfo reqwidth $w]
    set rh [winfo reqheight $w]
    if {[winfo ismapped .] && $pw > 1} {
        set x [expr {[winfo rootx .] + ($pw - $rw) / 2}]
        set y [expr {[winfo rooty .] + ($ph - $rh) / 3}]
    } else {
        set x [expr {([winfo screenwidth $w] - $rw) / 2}]
        set y [expr {([winfo screenheight $w] - $rh) / 3}]
    }
    set x [expr {max(0, min($x, [winfo screenwidth $w] - $rw))}]
    set y [expr {max(0, min($y, [winfo screenheight $w] - $rh))}]
    wm geometry $w +$x+$y
    stackabove $w
    wm deiconify $w
    catch {tkwait visibility $w}
    set oldfocus [focus]
    # a dialog opened from another one (a refusal of its input) hands the grab back
    set oldgrab [grab current $w]
    catch {grab $w}
    if {$focus ne ""} {
        focus $focus
    } else {
        focus $w
    }
    unset -nocomplain result($w)
    waitfor [wm protocol $w WM_DELETE_WINDOW] [list tkwait variable ridud::dlg::result($w)]
    set answer $result($w)
    unset result($w)
    unset -nocomplain validator($w)
    catch {grab release $w}
    destroy $w
    if {$oldgrab ne "" && [winfo exists $oldgrab]} {
        catch {grab $oldgrab}
    }
    if {$oldfocus ne "" && [winfo exists $oldfocus]} {
        catch {focus $oldfocus}
    }
    return $answer
}

# messagebox title text icon type: returns the name of the pressed button.
proc messagebox {title text icon type} {
    if {$icon ni {error info question warning}} {
        set icon info
    }
    if {![dict exists $ridud::dlg::buttontypes $type]} {
        set type ok
    }
    set buttons [dict get $ridud::dlg::buttontypes $type]
    set default [lindex $buttons 0]
    # closing the window or Escape: the cautious answer
    set escape [dict get {ok ok okcancel cancel yesno no yesnocancel cancel retrycancel cancel
        abortretryignore ignore} $type]
    if {[ridud::dlg::atonce $title $text [list $default $escape] answer]} {
        return $answer
    }
    set f [ridud::dlg::create $title]
    set w [winfo toplevel $f]
    ttk::label $f.icon -image [ridud::icons::get msg_$icon 32]
    ttk::label $f.text -text $text -justify left -wraplength [ridud::px 440]
    grid $f.icon $f.text -sticky nw
    grid configure $f.icon -padx [list 0 [ridud::px 14]]
    grid configure $f.text -pady [list [ridud::px 6] 0]
    set labels {ok OK cancel Cancel yes Yes no No retry Retry abort Abort ignore Ignore}
    set rows {}
    foreach b $buttons {
        lappend rows [list $b [dict get $labels $b] [expr {$b eq $default ? "default" : ""}]]
    }
    ridud::dlg::buttons $w $rows
    grid $f.buttons - -sticky we
    wm protocol $w WM_DELETE_WINDOW [list ridud::dlg::close $w $escape]
    bind $w <Escape> [list ridud::dlg::close $w $escape]
    wm resizable $w 0 0
    return [ridud::dlg::run $w [lindex [winfo children $f.buttons] end]]
}

# inputbox title prompt varName: asks for a line of text, offering the
# variable's value as the default. Returns 0 when cancelled, else 1 with the
# answer stored in the variable (a global or namespace variable name).
proc inputbox {title prompt varName} {
    upvar #0 $varName var
    if {![info exists var]} {
        set var ""
    }
    # nobody to answer: an invented value would be worse than stopping
    if {[ridud::dlg::atonce $title $prompt 0 answer]} {
        return 0
    }
    set f [ridud::dlg::create $title]
    set w [winfo toplevel $f]
    set ridud::dlg::input($w) $var
    ttk::label $f.prompt -text $prompt -style Dialog.TLabel -justify left \
        -wraplength [ridud::px 420]
    ttk::entry $f.entry -textvariable ridud::dlg::input($w) -width 44
    pack $f.prompt -anchor w
    pack $f.entry -fill x
    ridud::dlg::buttons $w {{ok OK default} {cancel Cancel}}
    pack $f.buttons -fill x
    $f.entry selection range 0 end
    $f.entry icursor end
    set answer [ridud::dlg::run $w $f.entry]
    set text $ridud::dlg::input($w)
    unset ridud::dlg::input($w)
    if {$answer ne "ok"} {
        return 0
    }
    set var $text
    return 1
}

# A list to choose from: a table with the given column titles and rows.
# Returns the index of the chosen row, or -1.
proc ridud::dlg::choose {title prompt columns rows {selected 0}} {
    set f [create $title]
    set w [winfo toplevel $f]
    ttk::label $f.prompt -text $prompt -style Dialog.TLabel
    ttk::frame $f.list
    set cols {}
    for {set i 1} {$i < [llength $columns]} {incr i} {
        lappend cols c$i
    }
    set t $f.list.t
    set height [expr {min(max([llength $rows], 4), 12)}]
    ttk::treeview $t -columns $cols -show {tree headings} -selectmode browse -height $height \
        -yscrollcommand [list $f.list.sb set]
    ttk::scrollbar $f.list.sb -orient vertical -command [list $t yview]
    $t heading #0 -text [lindex $columns 0] -anchor w
    $t column #0 -width [ridud::px [expr {[llength $cols] == 0 ? 300 : 160}]] -stretch 1
    set i 1
    foreach c $cols {
        $t heading $c -text [lindex $columns $i] -anchor w
        $t column $c -width [ridud::px [expr {$i == [llength $cols] ? 240 : 120}]] -stretch 1
        incr i
    }
    set i 0
    foreach row $rows {
        $t insert {} end -id r$i -text [lindex $row 0] -values [lrange $row 1 end]
        incr i
    }
    if {[llength $rows] > 0} {
        set selected [expr {max(0, min($selected, [llength $rows] - 1))}]
        $t selection set r$selected
        $t focus r$selected
        $t see r$selected
    }
    pack $f.prompt -anchor w
    pack $f.list.sb -side right -fill y
    pack $t -side left -fill both -expand 1
    pack $f.list -fill both -expand 1
    buttons $w {{ok OK default} {cancel Cancel}}
    pack $f.buttons -fill x
    bind $t <Double-1> [list ridud::dlg::close $w ok]
    variable validator
    variable chosen -1
    set validator($w) [list ridud::dlg::recordchoice $t]
    if {[run $w $t] ne "ok"} {
        return -1
    }
    return $chosen
}

# Remembers the chosen row before the chooser is destroyed; nothing chosen
# keeps the dialog open.
proc ridud::dlg::recordchoice {t} {
    variable chosen
    set sel [lindex [$t selection] 0]
    if {$sel eq ""} {
        return 0
    }
    set chosen [string range $sel 1 end]
    return 1
}

# Whether the text is a simulation time of 0 or more that the program reads as such: numbers
# followed by a unit (ns, us, ms, s, m, h or d), the last one possibly without (seconds), as in
# "10", "2.5s" or "1m 30s". Signs, hexadecimal numbers, infinities and NaN are not times.
proc ridud::dlg::istime {text} {
    set num {(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?}
    set unit {ns|us|ms|s|m|h|d}
    if {![regexp "^\\s*(?:$num\\s*(?:$unit)\\s*)*(?:$num)?\\s*\$" $text] || [string trim $text] eq ""} {
        return 0
    }
    set factors {ns 1e-9 us 1e-6 ms 1e-3 s 1 m 60 h 3600 d 86400}
    set sum 0.0
    foreach {- n u} [regexp -all -inline "($num)\\s*($unit)?" $text] {
        set sum [expr {$sum + $n * ($u eq "" ? 1 : [dict get $factors $u])}]
    }
    return [expr {$sum < Inf}]
}

proc ridud::dlg::untilvalid {} {
    variable until
    set t [string trim $until(time)]
    if {$t ne "" && ![istime $t]} {
        messagebox "Run Until" "The simulation time must be a time of 0 or more, such as 10, 2.5s or 1m 30s." \
            warning ok
        return 0
    }
    # decimal digits only: the program reads other forms of numbers (0x10) as 0, no limit
    set n [string trim $until(event)]
    if {$n ne "" && ![regexp {^0*[0-9]{1,18}$} $n]} {
        messagebox "Run Until" "The event number must be a whole number of 0 or more." warning ok
        return 0
    }
    return 1
}

# Run until: simulation time, event number and mode. Returns
# {mode time event} or "" when cancelled.
proc ridud::dlg::rununtil {} {
    variable until
    variable validator
    if {![info exists until(time)]} {
        array set until {time "" event "" mode fast}
    }
    set f [create "Run Until"]
    set w [winfo toplevel $f]
    ttk::label $f.intro -text "Run the simulation until one of these limits is reached.\nLeave a field empty for no limit." \
        -style Dialog.TLabel -justify left
    ttk::label $f.tl -text "Simulation time:"
    ttk::entry $f.te -textvariable ridud::dlg::until(time) -width 18
    ttk::label $f.th -text "e.g. 10 or 2.5s" -style Hint.TLabel
    ttk::label $f.el -text "Event number:"
    ttk::entry $f.ee -textvariable ridud::dlg::until(event) -width 18
    ttk::label $f.ml -text "Mode:"
    ttk::combobox $f.mc -textvariable ridud::dlg::until(mode) -values {slow normal fast express} \
        -state readonly -width 16
    grid $f.intro - - -sticky w
    grid $f.tl $f.te $f.th -sticky w -pady [ridud::px 3]
    grid $f.el $f.ee -sticky w -pady [ridud::px 3]
    grid $f.ml $f.mc -sticky w -pady [ridud::px 3]
    grid configure $f.te $f.ee $f.mc -padx [list [ridud::px 8] [ridud::px 8]] -sticky we
    buttons $w {{ok Run default} {cancel Cancel}}
    grid $f.buttons - - -sticky we
    set validator($w) ridud::dlg::untilvalid
    if {[run $w $f.te] ne "ok"} {
        return ""
    }
    set t [string trim $until(time)]
    set n [string trim $until(event)]
    if {$t eq ""} {
        set t 0
    }
    if {$n eq ""} {
        set n 0
    }
    return [list $until(mode) $t $n]
}

# Simulation options, read with zrx_getsimoption and written back on OK.
namespace eval ridud::dlg {
    variable boolopts {
        print_banners "Print event banners"
        use_mainwindow "Copy module output to the main window"
        expressmode_autoupdate "Update inspectors in Express mode"
        bkpts_enabled "Stop at breakpoints"
    }
    variable animopts {
        animation_enabled "Animate messages"
        nexteventmarkers "Mark the module of the next event"
        senddirect_arrows "Show arrows for direct sends"
        anim_methodcalls "Animate method calls"
        animation_msgnames "Show message names"
        animation_msgclassnames "Show message class names"
        animation_msgcolors "Colour messages by kind"
        penguin_mode "Penguin mode"
        showlayouting "Show layouting"
        bubbles "Show bubbles"
    }
    # whole-number options: the name used in refusals, smallest and largest value
    variable numopts {
        stepdelay {"Slow mode delay" 0 100000}
        updatefreq_fast {"Fast mode update interval" 1 1000000}
        updatefreq_express {"Express mode update interval" 1 100000000}
        methodcalls_delay {"method call delay" 0 10000}
    }
}

proc ridud::dlg::options {} {
    variable opt
    variable validator
    variable numopts
    variable boolopts
    variable animopts
    array unset opt
    foreach {key label} [concat $boolopts $animopts] {
        if {[catch {zrx_getsimoption $key} v]} {
            continue
        }
        set opt($key) [expr {$v eq "1"}]
    }
    foreach key {updatefreq_fast updatefreq_express methodcalls_delay animation_speed} {
        if {![catch {zrx_getsimoption $key} v]} {
            set opt($key) $v
        }
    }
    if {![catch {zrx_getsimoption stepdelay} v]} {
        scan $v %d opt(stepdelay)
    }
    set orig [array get opt]

    set f [create "Simulation Options"]
    set w [winfo toplevel $f]
    ttk::notebook $f.nb
    set g [ttk::frame $f.nb.general -padding [ridud::px 12]]
    set a [ttk::frame $f.nb.anim -padding [ridud::px 12]]
    $f.nb add $g -text "General"
    $f.nb add $a -text "Animation"

    set row 0
    foreach {key label unit inc} {
        stepdelay "Delay between events in Slow mode:" ms 50
        updatefreq_fast "Update the windows in Fast mode every" events 10
        updatefreq_express "Update the windows in Express mode every" events 1000
    } {
        if {![info exists opt($key)]} {
            continue
        }
        lassign [dict get $numopts $key] - from to
        ttk::label $g.l$row -text $label
        ttk::spinbox $g.s$row -textvariable ridud::dlg::opt($key) -from $from -to $to \
            -increment $inc -width 10
        ttk::label $g.u$row -text $unit
        grid $g.l$row $g.s$row $g.u$row -sticky w -pady [ridud::px 3]
        grid configure $g.s$row -padx [ridud::px 8]
        incr row
    }
    ttk::separator $g.sep
    grid $g.sep - - -sticky we -pady [ridud::px 8]
    incr row
    foreach {key label} $boolopts {
        if {[info exists opt($key)]} {
            ttk::checkbutton $g.c$row -text $label -variable ridud::dlg::opt($key)
            grid $g.c$row - - -sticky w -pady [ridud::px 2]
            incr row
        }
    }

    set i 0
    foreach {key label} $animopts {
        if {[info exists opt($key)]} {
            ttk::checkbutton $a.c$i -text $label -variable ridud::dlg::opt($key)
            grid $a.c$i -row [expr {$i / 2}] -column [expr {$i % 2 ? 3 : 0}] -columnspan 3 -sticky w \
                -pady [ridud::px 2] -padx [list 0 [ridud::px 16]]
            incr i
        }
    }
    set row [expr {($i + 1) / 2}]
    if {[info exists opt(methodcalls_delay)]} {
        ttk::label $a.ml -text "Delay for method calls:"
        lassign [dict get $numopts methodcalls_delay] - from to
        ttk::spinbox $a.ms -textvariable ridud::dlg::opt(methodcalls_delay) -from $from -to $to \
            -increment 50 -width 10
        ttk::label $a.mu -text ms
        grid $a.ml -row $row -column 0 -sticky w -pady [list [ridud::px 10] [ridud::px 2]]
        grid $a.ms -row $row -column 1 -sticky w -padx [ridud::px 8] -pady [list [ridud::px 10] [ridud::px 2]]
        grid $a.mu -row $row -column 2 -sticky w -pady [list [ridud::px 10] [ridud::px 2]]
        incr row
    }
    if {[info exists opt(animation_speed)]} {
        ttk::label $a.sl -text "Animation speed:"
        ttk::scale $a.ss -from 0 -to 3 -variable ridud::dlg::opt(animation_speed) -length [ridud::px 160] \
            -command [list ridud::dlg::showspeed $a.sv]
        ttk::label $a.sv -width 4
        showspeed $a.sv $opt(animation_speed)
        grid $a.sl -row $row -column 0 -sticky w -pady [ridud::px 2]
        grid $a.ss -row $row -column 1 -columnspan 2 -sticky w -padx [ridud::px 8] -pady [ridud::px 2]
        grid $a.sv -row $row -column 3 -sticky w -pady [ridud::px 2]
    }

    pack $f.nb -fill both -expand 1
    buttons $w {{ok OK default} {cancel Cancel}}
    pack $f.buttons -fill x
    set validator($w) ridud::dlg::optionsvalid
    if {[run $w] ne "ok"} {
        return
    }
    apply_options $orig
}

# Decimal digits only: the program reads other forms of numbers (0x10) as 0.
proc ridud::dlg::optionsvalid {} {
    variable opt
    variable numopts
    dict for {key range} $numopts {
        if {![info exists opt($key)]} {
            continue
        }
        lassign $range label from to
        set v [string trim $opt($key)]
        if {![regexp {^0*[0-9]{1,9}$} $v] || [scan $v %d] < $from || [scan $v %d] > $to} {
            messagebox "Simulation Options" "The $label must be a whole number from $from to $to." warning ok
            return 0
        }
    }
    return 1
}

proc ridud::dlg::showspeed {label value} {
    $label configure -text [format %.1f $value]
}

proc ridud::dlg::apply_options {orig} {
    variable opt
    variable numopts
    array set before $orig
    foreach key [array names opt] {
        set v [string trim $opt($key)]
        if {[dict exists $numopts $key]} {
            # "010" is ten, not Tcl's octal eight
            set v [scan $v %d]
        }
        if {[info exists before($key)] && $before($key) eq $v} {
            continue
        }
        switch -- $key {
            stepdelay {
                # seconds, as a plain number
                catch {zrx_setsimoption stepdelay [expr {$v / 1000.0}]}
            }
            animation_speed {
                catch {zrx_setsimoption animation_speed [format %.2f $v]}
            }
            default {
                catch {zrx_setsimoption $key $v}
            }
        }
    }
}

proc ridud::dlg::about {} {
    set release "zorvane"
    set edition ""
    catch {set release $::ZORVANE_RELEASE}
    catch {set edition $::ZORVANE_EDITION}
    set text "Zorvane discrete-event network simulator\nRidud graphical user interface\n\nRelease: $release"
    if {$edition ne ""} {
        append text "\nEdition: $edition"
    }
    messagebox "About Zorvane" $text info ok
}

ridud::dlg::wraptk
