# The frame that every inspector window shares: a toplevel named after the object and the
# inspector type, a tool bar whose first button opens the owner's inspector, and an info bar
# with the object's class, path and reference. The program fills the tool bar's owner button
# and the info bar (.toolbar.owner, .infobar.name); each kind of inspector adds its contents
# below them, in the frame that ridud::insp::create returns.

namespace eval ridud::insp {}

# Creates the toplevel $w for an inspector with the window geometry $geom (may be empty);
# returns the frame that holds the inspector's own contents ($w.main unless given).
proc ridud::insp::create {w geom {contents main}} {
    toplevel $w -class RidudInspector
    wm withdraw $w
    ridud::place::ingroup $w
    wm iconphoto $w [ridud::icons::get obj_sim 16]
    if {$geom ne ""} {
        wm geometry $w $geom
    }
    wm protocol $w WM_DELETE_WINDOW [list ridud::insp::close $w]

    ttk::frame $w.toolbar -padding [list [ridud::px 4] [ridud::px 3]]
    ttk::button $w.toolbar.owner -image [ridud::icons::get obj_compound] -style Toolbutton -state disabled
    ridud::tip::add $w.toolbar.owner "Inspect the owner"
    pack $w.toolbar.owner -side left
    ttk::separator $w.toolsep -orient horizontal

    ttk::frame $w.infobar -padding [list [ridud::px 6] [ridud::px 2]]
    ttk::label $w.infobar.name -anchor w
    pack $w.infobar.name -side left -fill x -expand 1

    pack $w.toolbar -side top -fill x
    pack $w.toolsep -side top -fill x
    pack $w.infobar -side bottom -fill x
    ttk::frame $w.$contents
    pack $w.$contents -side top -fill both -expand 1

    bind $w <Escape> [list ridud::insp::close $w]
    after idle [list ridud::insp::show $w]
    return $w.$contents
}

# Adds a tool bar button to an inspector window; returns its path.
proc ridud::insp::toolbutton {w name icon tip command} {
    set b $w.toolbar.$name
    ttk::button $b -image [ridud::icons::get $icon] -style Toolbutton -command $command
    ridud::tip::add $b $tip
    pack $b -side left
    return $b
}

# Shows a new inspector window on the screen; the network's own window near the main window.
proc ridud::insp::show {w} {
    if {![winfo exists $w]} {
        return
    }
    set network 0
    if {![catch {zrx_object_systemmodule} sys] && $sys ne "ptr0" && $w eq ".$sys-2"} {
        set network 1
    }
    ridud::place::show $w $network
}

# The user closed the window: while the program holds the simulation, the program removes the
# inspector at its next refresh; otherwise at once.
proc ridud::insp::close {w} {
    if {[ridud::act::busy]} {
        catch {zrx_markinspectorfordeletion $w}
        catch {wm withdraw $w}
    } else {
        catch {zrx_deleteinspector $w}
    }
    # whatever the program did, the window goes
    catch {destroy $w}
}

# Called by the program when it deletes an inspector.
proc destroy_inspector_toplevel {w} {
    catch {destroy $w}
}

# Called by the program when the inspected object is deleted; the program deletes the inspector
# right after.
proc inspector_hostobjectdeleted {w} {
}
