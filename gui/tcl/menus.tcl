# The menu bar, the toolbar and the keyboard shortcuts.

# A shelf of books: a library of model code.
set ridud::icons::defs(loadlib) [list \
    [list box #2d6cc0 1.5 2 5 14.5 0.8] \
    [list box #2b9a4b 5.8 4 9.3 14.5 0.8] \
    [list poly #c98514 10.2 5.4 13.2 4.6 15.4 13.7 12.4 14.5]]

namespace eval ridud::menus {
    # the keys whose shortcut is Ctrl and a letter
    variable letterkeys {}
    # key label icon accelerator binding command
    variable file {
        newnetwork "New Network..." newnet Ctrl+N <Control-n> ridud::act::newnetwork
        newrun "New Run..." newrun Ctrl+R <Control-r> ridud::act::newrun
        loadned "Load NED File..." loadned Ctrl+O <Control-o> ridud::act::loadned
        loadlib "Load Library..." loadlib "" "" ridud::act::loadlib
        - - - - - -
        snapshot "Create Snapshot..." snapshot "" "" ridud::act::snapshot
        - - - - - -
        exit "Exit" exit Ctrl+Q <Control-q> ridud::act::exit
    }
    variable simulate {
        step "Step" step F4 <F4> ridud::act::step
        - - - - - -
        run "Run" run F5 <F5> {ridud::act::run normal}
        fast "Fast Run" fast F6 <F6> {ridud::act::run fast}
        express "Express Run" express F7 <F7> {ridud::act::run express}
        until "Run Until..." until Ctrl+F5 <Control-F5> ridud::act::rununtil
        - - - - - -
        stop "Stop" stop F8 <F8> ridud::act::stop
        - - - - - -
        finish "Call finish()" finish "" "" ridud::act::finish
        rebuild "Rebuild Network" rebuild Ctrl+B <Control-b> ridud::act::rebuild
    }
    variable inspect {
        findobj "Find Objects..." find Ctrl+F <Control-f> ridud::find::open
    }
    variable options {
        options "Simulation Options..." options "" "" ridud::dlg::options
        - - - - - -
        messagewindow "Message Window" obj_message "" "" ridud::mw::messagewindow
    }
    variable help {
        about "About Zorvane" about "" "" ridud::dlg::about
    }
    # toolbar: key, text shown next to the icon ("" = icon only), tooltip
    variable toolbar {
        newnetwork "" "New network (Ctrl+N)"
        newrun "" "New run (Ctrl+R)"
        loadned "" "Load NED file (Ctrl+O)"
        snapshot "" "Create snapshot"
        | | |
        step "Step" "Execute one event (F4)"
        run "Run" "Run with animation and event banners (F5)"
        fast "Fast" "Run, updating the windows now and then (F6)"
        express "Express" "Run at full speed, with rare updates (F7)"
        until "Until..." "Run until a simulation time or event number (Ctrl+F5)"
        stop "Stop" "Stop the running simulation (F8)"
        | | |
        finish "" "Call finish() of every module"
        rebuild "" "Rebuild the network (Ctrl+B)"
        | | |
        options "" "Simulation options"
    }
}

proc ridud::menus::build {} {
    variable cmds
    variable icons
    variable letterkeys
    menu .menubar -tearoff 0
    . configure -menu .menubar
    foreach {name label} {file File simulate Simulate inspect Inspect options Options help Help} {
        variable $name
        set m .menubar.$name
        menu $m -tearoff 0
        .menubar add cascade -label $label -menu $m -underline 0
        foreach {key text icon accel seq cmd} [set $name] {
            if {$key eq "-"} {
                $m add separator
                continue
            }
            $m add command -label $text -command $cmd -accelerator $accel \
                -image [ridud::icons::padded $icon] -compound left
            ridud::ui::register $key menu $m [$m index end]
            set cmds($key) $cmd
            set icons($key) $icon
            if {$seq ne ""} {
                # on the tag every widget has, so that the shortcuts work in every window of the
                # program, those opened later included
                bind all $seq [list ridud::menus::shortcut $key %W]
                if {[regexp {^<Control-([a-z])>$} $seq -> letter]} {
                    # the same with Caps Lock on
                    bind all <Control-[string toupper $letter]> [list ridud::menus::shortcut $key %W]
                    lappend letterkeys $key
                }
            }
        }
    }
}

# The shortcut of $key, pressed in the widget $w: acts only when the control it stands for is
# enabled, and not while a modal dialog holds the input. In a field the user types into, the
# Ctrl+letter keys are the field's own editing keys (Tk's Ctrl+B, Ctrl+F...), so there only
# the function keys act.
proc ridud::menus::shortcut {key {w ""}} {
    variable cmds
    variable letterkeys
    if {[grab current] ne ""} {
        return
    }
    if {$key in $letterkeys && [typing $w]} {
        return
    }
    if {$key ni [ridud::ui::enabled [ridud::act::state]]} {
        return
    }
    uplevel #0 $cmds($key)
}

# Whether $w is a field that takes typed text now.
proc ridud::menus::typing {w} {
    if {![winfo exists $w]} {
        return 0
    }
    switch -- [winfo class $w] {
        Entry - Spinbox {
            return [expr {[$w cget -state] eq "normal"}]
        }
        TEntry - TCombobox - TSpinbox {
            return [$w instate {!disabled !readonly}]
        }
        Text {
            # read-only texts go without the class's editing bindings
            return [expr {[$w cget -state] eq "normal" && "Text" in [bindtags $w]}]
        }
    }
    return 0
}

proc ridud::menus::toolbar {} {
    variable toolbar
    variable cmds
    variable icons
    set t [ttk::frame .toolbar -padding [list [ridud::px 4] [ridud::px 3]]]
    set i 0
    foreach {key text tip} $toolbar {
        if {$key eq "|"} {
            ttk::separator $t.sep[incr i] -orient vertical
            pack $t.sep$i -side left -fill y -padx [ridud::px 6] -pady [ridud::px 3]
            continue
        }
        set b [ttk::button $t.$key -style Toolbutton -image [list [ridud::icons::get $icons($key) 20] \
                             disabled [ridud::icons::get $icons($key) 20 1]] \
                   -command $cmds($key) -takefocus 0]
        if {$text ne ""} {
            $b configure -text $text -compound left
        }
        pack $b -side left -padx [list 0 [ridud::px 1]]
        ridud::tip::add $b $tip
        ridud::ui::register $key button $b
    }
    ttk::label $t.state -style StateIdle.TLabel -text "No network" -width -12
    pack $t.state -side right -padx [ridud::px 4] -pady [ridud::px 2]
    return $t
}
