# The object inspectors' windows (object, container, message, watch, parameter, compound and
# simple module, gate), the multi-column object lists they and the search dialog share, and the
# "Find objects" dialog. The program fills the widgets by their paths (<window>.nb.info.name.e,
# <window>.main.value.e, <list>.main.list ...) and reads the entries back on Apply.

namespace eval ridud::insp {
    variable styled 0
}

# Our own drawings for the inspectors' tool bars and the search.
set ridud::icons::defs(apply) [list \
    [list seg #2b9a4b 2.5 8.5 6.3 12.3 2.2] \
    [list seg #2b9a4b 6.3 12.3 13.8 3.8 2.2]]
set ridud::icons::defs(refresh) [list \
    [list arc #2d6cc0 8 8 5.2 1.8 200 300] \
    [list poly #2d6cc0 1.2 6.6 6 6.6 3.6 10.8] \
    [list poly #2d6cc0 14.8 9.4 10 9.4 12.4 5.2]]
set ridud::icons::defs(find) [list \
    [list ring #3a4658 6.5 6.5 4.4 1.7] \
    [list seg #3a4658 9.8 9.8 14.2 14.2 2.4]]

proc ridud::insp::styles {} {
    variable styled
    if {$styled} {
        return
    }
    set styled 1
    ttk::style configure Link.TButton -relief flat -borderwidth 0 -anchor w \
        -padding [list [ridud::px 4] [ridud::px 2]] -foreground [ridud::color accent] \
        -background [ridud::color bg]
    ttk::style map Link.TButton -foreground [list disabled [ridud::color muted]] \
        -background [list active [ridud::color hover]]
    ttk::style configure Value.TLabel -padding [list [ridud::px 4] [ridud::px 3]]
    ttk::style configure Caption.TLabel -padding [list 0 [ridud::px 2] [ridud::px 10] [ridud::px 2]]
    ttk::style configure Count.TLabel -foreground [ridud::color muted] \
        -padding [list [ridud::px 6] [ridud::px 3]]
}

#-----------------------------------------------------------------------------------------------
# Multi-column object lists: a treeview with an icon, name, class and info column. Row ids are
# the object references; the program inserts rows with multicolumnlistbox_insert.

# Creates the list pane $f: $f.label (a count) above $f.main.list; returns the list.
proc ridud::insp::listpane {f {height 10}} {
    styles
    ttk::frame $f
    ttk::label $f.label -style Count.TLabel -anchor w
    ttk::frame $f.main
    set l $f.main.list
    ttk::treeview $l -columns {name class info ptr} -displaycolumns {class info} -selectmode browse \
        -height $height -yscrollcommand [list $f.main.vsb set] -xscrollcommand [list $f.main.hsb set]
    ttk::scrollbar $f.main.vsb -orient vertical -command [list $l yview]
    ttk::scrollbar $f.main.hsb -orient horizontal -command [list $l xview]
    $l heading #0 -text "Name" -anchor w
    $l heading class -text "Class" -anchor w
    $l heading info -text "Info" -anchor w
    $l column #0 -width [ridud::px 170] -minwidth [ridud::px 60] -stretch 0
    $l column class -width [ridud::px 120] -minwidth [ridud::px 50] -stretch 0
    $l column info -width [ridud::px 220] -minwidth [ridud::px 60] -stretch 1
    grid $l $f.main.vsb -sticky nsew
    grid $f.main.hsb -sticky we
    grid columnconfigure $f.main 0 -weight 1
    grid rowconfigure $f.main 0 -weight 1
    pack $f.label -side top -fill x
    pack $f.main -side top -fill both -expand 1
    bind $l <Double-1> [list ridud::insp::openfromlist $l %x %y]
    bind $l <Return> [list ridud::insp::openfromlist $l]
    bind $l <KP_Enter> [list ridud::insp::openfromlist $l]
    return $l
}

proc multicolumnlistbox_insert {l rowid data {icon ""}} {
    if {![winfo exists $l]} {
        return
    }
    set name [dict get $data name]
    set class [dict get $data class]
    set info [string map {\n " " \t " "} [dict get $data info]]
    set values [list $name $class $info [dict get $data ptr]]
    set opts [list -text $name -values $values]
    if {$icon ne ""} {
        lappend opts -image $icon
    }
    if {[$l exists $rowid]} {
        $l insert {} end {*}$opts
    } else {
        $l insert {} end -id $rowid {*}$opts
    }
    # the name column follows the widest name
    set need [expr {[font measure TkDefaultFont $name] + [ridud::px 34]}]
    if {$need > [$l column #0 -width] && $need < [ridud::px 360]} {
        $l column #0 -width $need
    }
}

proc multicolumnlistbox_deleteall {l} {
    if {[winfo exists $l]} {
        $l delete [$l children {}]
    }
}

proc multicolumnlistbox_adddummyline {l} {
    if {[winfo exists $l]} {
        $l insert {} end -id "~empty" -text "(no objects)" -values [list "" "" "" ""] -tags dummy
        $l tag configure dummy -foreground [ridud::color muted]
    }
}

proc get_icon_for_object {ref} {
    return [ridud::icons::forclass [zrx_getobjectbaseclass $ref] [zrx_getobjectclassname $ref]]
}

# The reference of a list's row at the pointer (or the focused row); "" for none.
proc ridud::insp::rowref {l {x ""} {y ""}} {
    if {$x ne ""} {
        set item [$l identify item $x $y]
    } else {
        set item [$l focus]
    }
    if {$item eq "" || [string match "~*" $item]} {
        return ""
    }
    return [lindex [$l item $item -values] 3]
}

# Opens the default inspector of a row's object.
proc ridud::insp::openfromlist {l {x ""} {y ""}} {
    set ref [rowref $l $x $y]
    if {$ref ne ""} {
        ridud::insp::open $ref
    }
}

# Opens an inspector; a reference whose object is gone is told to the user, not raised.
proc ridud::insp::open {ref {type 0}} {
    if {[catch {zrx_inspect $ref $type} result]} {
        messagebox "Inspect" "The object no longer exists." info ok
        return ""
    }
    return $result
}

#-----------------------------------------------------------------------------------------------
# Form rows: a frame $parent.$name with a caption $parent.$name.l and the value $parent.$name.e
# (an entry, a label, or a link button that opens another inspector).

proc ridud::insp::row {parent name caption kind {width 16}} {
    set r $parent.$name
    ttk::frame $r
    ttk::label $r.l -text $caption -style Caption.TLabel -width $width -anchor w
    switch -- $kind {
        entry {
            ttk::entry $r.e -width 30
            set w [winfo toplevel $parent]
            bind $r.e <Return> [list ridud::insp::apply $w]
            bind $r.e <KP_Enter> [list ridud::insp::apply $w]
        }
        label {
            ttk::label $r.e -style Value.TLabel -anchor w -width 30
        }
        text {
            ttk::label $r.e -style Value.TLabel -anchor nw -justify left -width 30 \
                -wraplength [ridud::px 380]
        }
        link {
            ttk::button $r.e -style Link.TButton -text "n/a" -state disabled
        }
    }
    pack $r.l -side left -anchor n
    pack $r.e -side left -fill x -expand 1
    pack $r -side top -fill x -pady [ridud::px 2]
    return $r.e
}

# Fills a display-string entry with the program's text of a display string, its escaped bytes
# that are UTF-8 shown as the characters they encode (dispstr.tcl): written back, the entry gives
# the same bytes.
proc ridud::insp::setdispstr {e text} {
    $e delete 0 end
    $e insert 0 [ridud::mw::fieldtext $text]
}

# A titled group of rows.
proc ridud::insp::group {f title} {
    ttk::labelframe $f -text $title -padding [list [ridud::px 8] [ridud::px 4]]
    pack $f -side top -fill x -padx [ridud::px 8] -pady [ridud::px 4]
    return $f
}

# The Apply and Refresh buttons of an inspector that writes back.
proc ridud::insp::writebuttons {w} {
    toolbutton $w apply apply "Apply the edited values (Enter)" [list ridud::insp::apply $w]
    toolbutton $w refresh refresh "Show the current values" [list ridud::insp::refresh $w]
}

# Runs until the next event in the window's module (or below it), animated.
proc ridud::insp::stepinmodule {w} {
    if {[ridud::act::busy] || ![ridud::act::canrun]} {
        return
    }
    ridud::ui::refresh SIM_RUNNING
    if {[catch {zrx_onestepinmodule $w normal} msg]} {
        messagebox "Run" $msg error ok
    }
    ridud::act::after_command
}

proc ridud::insp::modulebuttons {w} {
    ttk::separator $w.toolbar.sep -orient vertical
    pack $w.toolbar.sep -side left -fill y -padx [ridud::px 4] -pady [ridud::px 3]
    toolbutton $w stepin step "Run until the next event in this module" [list ridud::insp::stepinmodule $w]
}

# The object reference in an inspector's window name (".<ref>-<type>").
proc ridud::insp::objectof {w} {
    return [string range $w 1 [expr {[string last "-" $w] - 1}]]
}

proc ridud::insp::findbutton {w} {
    toolbutton $w find find "Find objects inside this one" [list ridud::find::open [objectof $w]]
}

proc ridud::insp::refreshbutton {w} {
    toolbutton $w refresh refresh "Show the current values" [list ridud::insp::refresh $w]
}

# Every write-back goes through here (the Apply button and Enter in an entry field).
proc ridud::insp::apply {w} {
    set failed [catch {zrx_writebackinspector $w} msg]
    # Other windows may show the same object or values derived from it, and even a refused
    # write-back may have changed part of it: all of them are shown anew.
    catch {zrx_updateinspectors}
    if {$failed} {
        if {$msg eq "wrong inspectorname string"} {
            set msg "the object of this window no longer exists."
        }
        messagebox "Apply" "Nothing was written back: $msg" error ok
    }
}

proc ridud::insp::refresh {w} {
    catch {zrx_updateinspector $w}
}

# A notebook filling the window's contents frame, at the path $w.nb that the program uses.
proc ridud::insp::notebook {w contents} {
    ttk::notebook $w.nb
    pack $w.nb -in $contents -fill both -expand 1 -padx [ridud::px 4] -pady [ridud::px 4]
    ttk::notebook::enableTraversal $w.nb
    return $w.nb
}

proc ridud::insp::tab {nb name title} {
    set f [ttk::frame $nb.$name -padding [ridud::px 4]]
    $nb add $f -text $title
    return $f
}

# A list of objects as a notebook page.
proc ridud::insp::listtab {nb name title} {
    listpane $nb.$name
    $nb add $nb.$name -text $title
}

# The struct panel's text: the program writes the field dump into $f.txt.
proc ridud::insp::fieldspane {nb name title} {
    set f [ttk::frame $nb.$name]
    text $f.txt -wrap none -width 60 -height 14 -font TkFixedFont -borderwidth 0 \
        -highlightthickness 0 -padx [ridud::px 6] -pady [ridud::px 4] \
        -yscrollcommand [list $f.vsb set] -xscrollcommand [list $f.hsb set]
    ttk::scrollbar $f.vsb -orient vertical -command [list $f.txt yview]
    ttk::scrollbar $f.hsb -orient horizontal -command [list $f.txt xview]
    $f.txt tag configure field -foreground [ridud::color fg]
    # read-only, but selectable and copyable
    ridud::main::readonly $f.txt
    grid $f.txt $f.vsb -sticky nsew
    grid $f.hsb -sticky we
    grid columnconfigure $f 0 -weight 1
    grid rowconfigure $f 0 -weight 1
    $nb add $f -text $title
    return $f
}

proc ridud::insp::minsize {w width height} {
    wm minsize $w [ridud::px $width] [ridud::px $height]
}

#-----------------------------------------------------------------------------------------------
# The creation procedures the program calls with the window name and the geometry.

proc create_objinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::refreshbutton $w
    set nb [ridud::insp::notebook $w $c]
    set f [ridud::insp::tab $nb info "General"]
    ridud::insp::row $f name "Name:" label
    ridud::insp::row $f fullpath "Full path:" label
    ridud::insp::row $f class "Class:" label
    ridud::insp::row $f info "Info:" text
    ridud::insp::row $f details "Details:" text
    # the field dump only for classes that have a descriptor
    if {![catch {zrx_hasdescriptor $w} has] && $has} {
        ridud::insp::fieldspane $nb fields "Fields"
    }
    ridud::insp::minsize $w 420 260
}

proc create_containerinspector {w geom args} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom main]
    ridud::insp::refreshbutton $w
    ridud::insp::findbutton $w
    # the count goes above the list, at <window>.label
    ttk::label $w.label -style Count.TLabel -anchor w
    pack $w.label -side top -fill x -before $c
    set l $c.list
    ttk::treeview $l -columns {name class info ptr} -displaycolumns {class info} -selectmode browse \
        -height 14 -yscrollcommand [list $c.vsb set] -xscrollcommand [list $c.hsb set]
    ttk::scrollbar $c.vsb -orient vertical -command [list $l yview]
    ttk::scrollbar $c.hsb -orient horizontal -command [list $l xview]
    $l heading #0 -text "Name" -anchor w
    $l heading class -text "Class" -anchor w
    $l heading info -text "Info" -anchor w
    $l column #0 -width [ridud::px 190] -minwidth [ridud::px 60] -stretch 0
    $l column class -width [ridud::px 130] -minwidth [ridud::px 50] -stretch 0
    $l column info -width [ridud::px 260] -minwidth [ridud::px 60] -stretch 1
    grid $l $c.vsb -sticky nsew
    grid $c.hsb -sticky we
    grid columnconfigure $c 0 -weight 1
    grid rowconfigure $c 0 -weight 1
    bind $l <Double-1> [list ridud::insp::openfromlist $l %x %y]
    bind $l <Return> [list ridud::insp::openfromlist $l]
    bind $l <KP_Enter> [list ridud::insp::openfromlist $l]
    ridud::insp::minsize $w 420 260
}

proc create_messageinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    set nb [ridud::insp::notebook $w $c]
    set f [ridud::insp::tab $nb info "General"]
    ridud::insp::row $f name "Name:" entry
    ridud::insp::row $f kind "Kind:" entry
    ridud::insp::row $f length "Length (bits):" entry
    ridud::insp::row $f lengthb "Length (bytes):" label
    ridud::insp::row $f prio "Priority:" entry
    ridud::insp::row $f error "Bit error (0/1):" entry
    ridud::insp::row $f encapmsg "Encapsulated:" link
    set f [ridud::insp::tab $nb send "Sending"]
    ridud::insp::row $f created "Created:" label
    ridud::insp::row $f sent "Sent:" label
    ridud::insp::row $f arrived "Arrival:" label
    ridud::insp::row $f tstamp "Timestamp:" entry
    ridud::insp::row $f owner "Owner:" link
    ridud::insp::row $f src "Source:" link
    ridud::insp::row $f dest "Destination:" link
    ridud::insp::listtab $nb params "Parameters"
    if {![catch {zrx_hasdescriptor $w} has] && $has} {
        ridud::insp::fieldspane $nb fields "Fields"
    }
    ridud::insp::fieldspane $nb controlinfo "Control info"
    ridud::insp::minsize $w 440 300
}

proc create_watchinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    $c configure -padding [ridud::px 10]
    ridud::insp::row $c name "" entry 24
    ttk::label $c.hint -style Hint.TLabel -text "Edit the value and press Enter to assign it."
    pack $c.hint -side top -anchor w -pady [list [ridud::px 6] 0]
    ridud::insp::minsize $w 380 120
}

proc create_parinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    $c configure -padding [ridud::px 10]
    ridud::insp::row $c value "Value:" entry
    ridud::insp::row $c type "Type:" label
    ridud::insp::row $c newtype "New type:" entry
    ridud::insp::row $c prompt "Prompt:" entry
    ridud::insp::row $c input "Input flag (0/1):" entry
    ridud::insp::row $c indirection "Redirected to:" link
    ttk::label $c.hint -style Hint.TLabel -wraplength [ridud::px 400] -justify left -text \
        "New type: a type letter (B, C, D, F, L, M, O, P, S, T, X) to change the type with the value,\
         or empty to keep it."
    pack $c.hint -side top -anchor w -pady [list [ridud::px 6] 0]
    ridud::insp::minsize $w 420 240
}

proc ridud::insp::moduleinfo {f} {
    ridud::insp::row $f name "Name:" entry
    ridud::insp::row $f id "Module id:" label
    ridud::insp::row $f dispstr "Display string:" entry
    ridud::insp::row $f dispstrpt "Background:" entry
}

proc create_compoundmodinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    ridud::insp::findbutton $w
    ridud::insp::modulebuttons $w
    set nb [ridud::insp::notebook $w $c]
    set f [ridud::insp::tab $nb info "General"]
    ridud::insp::moduleinfo $f
    ridud::insp::listtab $nb submods "Submodules"
    ridud::insp::listtab $nb params "Parameters"
    ridud::insp::listtab $nb gates "Gates"
    ridud::insp::minsize $w 460 280
}

proc create_simplemodinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    ridud::insp::modulebuttons $w
    set nb [ridud::insp::notebook $w $c]
    set f [ridud::insp::tab $nb info "General"]
    ridud::insp::moduleinfo $f
    ridud::insp::row $f state "State:" label
    ridud::insp::row $f stacksize "Stack size:" label
    ridud::insp::row $f stackused "Stack used:" label
    ridud::insp::listtab $nb params "Parameters"
    ridud::insp::listtab $nb gates "Gates"
    ridud::insp::listtab $nb vars "Contents"
    ridud::insp::listtab $nb submods "Submodules"
    ridud::insp::minsize $w 460 300
}

proc create_gateinspector {w geom} {
    ridud::insp::styles
    set c [ridud::insp::create $w $geom]
    ridud::insp::writebuttons $w
    $c configure -padding [ridud::px 10]
    ridud::insp::row $c name "Name:" entry
    ridud::insp::row $c id "Gate id:" label
    ridud::insp::row $c dispstr "Display string:" entry
    ridud::insp::row $c delay "Delay (s):" entry
    ridud::insp::row $c error "Error rate:" entry
    ridud::insp::row $c datarate "Data rate (bit/s):" entry
    ridud::insp::row $c trfinish "Transmission ends:" label
    ridud::insp::row $c from "From gate:" link
    ridud::insp::row $c to "To gate:" link
    ridud::insp::minsize $w 420 300
}

#-----------------------------------------------------------------------------------------------
# "Find objects": searches below an object by category, class and name pattern; the results open
# inspectors.

namespace eval ridud::find {
    variable w .findobjects
    variable root ""
    variable classpat ""
    variable namepat ""
    variable order "Name"
    variable maxcount 1000
    # category letter -> checked
    variable cat
    array set cat {a 1 m 0 q 0 s 0 g 0 v 0 p 0 c 0 o 0}
}

proc ridud::find::open {{ref ""}} {
    variable w
    variable root
    ridud::insp::styles
    if {$ref eq ""} {
        set ref [zrx_object_simulation]
    }
    set root $ref
    if {[winfo exists $w]} {
        wm deiconify $w
        raise $w
        showroot
        return $w
    }
    toplevel $w
    ridud::place::ingroup $w
    wm title $w "Find Objects"
    wm iconphoto $w [ridud::icons::get find 16]
    wm protocol $w WM_DELETE_WINDOW [list destroy $w]
    bind $w <Escape> [list destroy $w]
    set f [ttk::frame $w.f -padding [ridud::px 10]]
    pack $f -fill both -expand 1

    ttk::label $f.rootl -text "Search in:" -style Caption.TLabel
    ttk::label $f.root -style Value.TLabel -anchor w
    ttk::label $f.namel -text "Name pattern:" -style Caption.TLabel
    ttk::entry $f.name -textvariable ridud::find::namepat -width 36
    ttk::label $f.classl -text "Class pattern:" -style Caption.TLabel
    ttk::entry $f.class -textvariable ridud::find::classpat -width 36
    ridud::tip::add $f.name "Full path pattern, e.g. *.sink* (case-insensitive, {a,b} and ? allowed)"
    ridud::tip::add $f.class "Class name pattern, e.g. cMessage or PP*"
    grid $f.rootl $f.root -sticky we -pady [ridud::px 2]
    grid $f.namel $f.name -sticky we -pady [ridud::px 2]
    grid $f.classl $f.class -sticky we -pady [ridud::px 2]
    grid configure $f.rootl $f.namel $f.classl -sticky w

    set g [ttk::labelframe $f.cats -text "Categories" -padding [list [ridud::px 8] [ridud::px 4]]]
    set i 0
    foreach {letter label} {a "All objects" m "Modules" q "Queues" s "Statistics" g "Messages"
                            v "Watches, FSMs" p "Parameters" c "Gates, channels" o "Other"} {
        ttk::checkbutton $g.$letter -text $label -variable ridud::find::cat($letter) \
            -command ridud::find::catchanged
        grid $g.$letter -row [expr {$i / 3}] -column [expr {$i % 3}] -sticky w -padx [list 0 [ridud::px 12]]
        incr i
    }
    grid $g - -sticky we -pady [ridud::px 6]

    ttk::frame $f.opts
    ttk::label $f.opts.orderl -text "Sort by:" -style Caption.TLabel
    ttk::combobox $f.opts.order -textvariable ridud::find::order -state readonly -width 12 \
        -values [list "" "Name" "Full name" "Class"]
    ttk::label $f.opts.maxl -text "At most:" -style Caption.TLabel
    ttk::spinbox $f.opts.max -textvariable ridud::find::maxcount -from 1 -to 100000 -increment 100 -width 8
    ttk::button $f.opts.go -text "Find" -image [ridud::icons::get find] -compound left \
        -command ridud::find::search -default active
    pack $f.opts.orderl $f.opts.order -side left
    pack $f.opts.maxl -side left -padx [list [ridud::px 14] 0]
    pack $f.opts.max -side left
    pack $f.opts.go -side right
    grid $f.opts - -sticky we -pady [list 0 [ridud::px 6]]

    set l [ridud::insp::listpane $f.results 12]
    grid $f.results - -sticky nsew
    grid columnconfigure $f 1 -weight 1
    grid rowconfigure $f 5 -weight 1
    $f.results.label configure -text "Enter patterns and press Find; double-click a result to inspect it."
    bind $w <Return> ridud::find::search
    bind $w <KP_Enter> ridud::find::search
    showroot
    catchanged
    wm minsize $w [ridud::px 480] [ridud::px 380]
    focus $f.name
    return $w
}

proc ridud::find::showroot {} {
    variable w
    variable root
    set text "(unknown)"
    catch {set text "([zrx_getobjectclassname $root]) [zrx_getobjectfullpath $root]"}
    $w.f.root configure -text $text
}

# "All objects" and the single categories exclude each other.
proc ridud::find::catchanged {} {
    variable w
    variable cat
    set state [expr {$cat(a) ? "disabled" : "!disabled"}]
    foreach letter {m q s g v p c o} {
        $w.f.cats.$letter state $state
    }
}

proc ridud::find::categories {} {
    variable cat
    if {$cat(a)} {
        return "a"
    }
    set letters ""
    foreach letter {m q s g v p c o} {
        if {$cat($letter)} {
            append letters $letter
        }
    }
    return $letters
}

proc ridud::find::search {} {
    variable w
    variable root
    variable classpat
    variable namepat
    variable order
    variable maxcount
    set l $w.f.results.main.list
    multicolumnlistbox_deleteall $l
    if {![string is integer -strict $maxcount] || $maxcount < 1} {
        set maxcount 1000
    }
    set cats [categories]
    if {$cats eq ""} {
        $w.f.results.label configure -text "Choose at least one category."
        return
    }
    if {[catch {zrx_getsubobjectsfilt $root $cats $classpat $namepat $maxcount $order} found]} {
        $w.f.results.label configure -text "Cannot search: $found"
        return
    }
    set n 0
    foreach ref $found {
        set data [dict create ptr $ref name [zrx_getobjectfullpath $ref] \
                      class [zrx_getobjectclassname $ref] info [zrx_getobjectinfostring $ref]]
        multicolumnlistbox_insert $l $ref $data [get_icon_for_object $ref]
        incr n
    }
    if {$n == 0} {
        multicolumnlistbox_adddummyline $l
    }
    set text "$n objects found"
    if {$n >= $maxcount} {
        append text " (the limit; more may exist)"
    }
    $w.f.results.label configure -text $text
}
