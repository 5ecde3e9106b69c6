# Look and feel of the Ridud windows: fonts, theme, pixel scaling and tooltips.
#
# Sizes are given in "design pixels" of a 96 dpi screen and go through
# ridud::px, so that the windows grow with [tk scaling] on high-DPI screens.
# Fonts get point sizes for the same reason.

namespace eval ridud {
    # 1.0 on a 96 dpi screen; set by ridud::style::init from [tk scaling]
    variable scale 1.0
    # When true, message boxes answer with their default and input boxes are
    # cancelled instead of waiting for a person (set by start-up command files
    # or, before the network is set up, by ZORVANE_BATCH=1).
    variable batch 0
    # Run mode last chosen through the user interface, shown in the toolbar
    variable mode normal

    namespace eval style {
        variable palette
        array set palette {
            bg          #eceef1
            bg2         #e2e6eb
            field       #ffffff
            fg          #1c2330
            muted       #5c6675
            border      #b7bdc7
            accent      #2d6cc0
            accentfg    #ffffff
            hover       #dde4ee
            pressed     #c9d3e0
            event       #1e5aa8
            log         #677182
            trough      #d8dde4
        }
    }
}

# Design pixels to screen pixels.
proc ridud::px {n} {
    variable scale
    set v [expr {round($n * $scale)}]
    if {$n > 0 && $v < 1} {
        set v 1
    }
    return $v
}

proc ridud::color {name} {
    return $ridud::style::palette($name)
}

proc ridud::style::init {} {
    variable palette
    # 72 points per inch: [tk scaling] is 4/3 on a 96 dpi screen
    set s [expr {[tk scaling] * 72.0 / 96.0}]
    if {$s < 1.0} {
        set s 1.0
    }
    set ridud::scale $s

    # Point sizes, so that text follows [tk scaling]
    font configure TkDefaultFont -size 10
    font configure TkTextFont -size 10
    font configure TkMenuFont -size 10
    font configure TkHeadingFont -size 10 -weight bold
    font configure TkCaptionFont -size 11 -weight bold
    font configure TkSmallCaptionFont -size 9
    font configure TkTooltipFont -size 9
    font configure TkIconFont -size 10
    font configure TkFixedFont -size 10
    catch {font delete RidudEventFont RidudSmallFont RidudStrongFont}
    font create RidudEventFont {*}[font configure TkFixedFont] -weight bold
    font create RidudSmallFont {*}[font configure TkDefaultFont] -size 8
    font create RidudStrongFont {*}[font configure TkDefaultFont] -weight bold

    ttk::style theme use clam
    ttk::style configure . \
        -background $palette(bg) -foreground $palette(fg) \
        -bordercolor $palette(border) -lightcolor $palette(bg) -darkcolor $palette(bg) \
        -troughcolor $palette(trough) -fieldbackground $palette(field) \
        -selectbackground $palette(accent) -selectforeground $palette(accentfg) \
        -focuscolor $palette(accent) -font TkDefaultFont
    ttk::style map . -foreground [list disabled #9aa1ab]

    ttk::style configure TButton -padding [list [ridud::px 10] [ridud::px 4]] -anchor center
    ttk::style map TButton -background [list pressed $palette(pressed) active $palette(hover)]

    ttk::style configure Toolbutton -padding [list [ridud::px 6] [ridud::px 4]] -relief flat \
        -background $palette(bg)
    ttk::style map Toolbutton \
        -background [list disabled $palette(bg) pressed $palette(pressed) active $palette(hover)] \
        -relief [list disabled flat pressed sunken active flat]

    set rowh [expr {max([font metrics TkDefaultFont -linespace], [ridud::px 16]) + [ridud::px 6]}]
    ttk::style configure Treeview -rowheight $rowh -fieldbackground $palette(field) \
        -background $palette(field) -indent [ridud::px 18]
    ttk::style configure Item -indicatorsize [ridud::px 11]
    ttk::style configure Treeview.Heading -font RidudStrongFont \
        -padding [list [ridud::px 6] [ridud::px 3]]
    ttk::style map Treeview -background [list selected $palette(accent)] \
        -foreground [list selected $palette(accentfg)]

    ttk::style configure TScrollbar -arrowsize [ridud::px 14]
    ttk::style configure TCheckbutton -indicatorsize [ridud::px 12]
    ttk::style configure TEntry -padding [ridud::px 3]
    ttk::style configure TSpinbox -padding [ridud::px 3] -arrowsize [ridud::px 12]
    ttk::style configure TCombobox -padding [ridud::px 3] -arrowsize [ridud::px 14]
    ttk::style map TCombobox -fieldbackground [list readonly $palette(field)] \
        -selectbackground [list readonly $palette(field)] -selectforeground [list readonly $palette(fg)]
    ttk::style configure TNotebook.Tab -padding [list [ridud::px 12] [ridud::px 4]]
    ttk::style configure Sash -sashthickness [ridud::px 6]

    # Status bar cells: white fields with a thin frame, like read-only entries
    ttk::style configure Cell.TLabel -background $palette(field) -relief solid -borderwidth 1 \
        -padding [list [ridud::px 6] [ridud::px 2]] -bordercolor $palette(border)
    ttk::style configure Strip.TFrame -background $palette(bg)
    ttk::style configure Dialog.TLabel -padding [list 0 0 0 [ridud::px 6]]
    ttk::style configure Hint.TLabel -foreground $palette(muted)
    # Run state indicator in the toolbar
    foreach {name bg fg} {
        Idle #d7dce3 #3a4351
        Ready #d4ebdb #1c5e31
        Running #fbe3c4 #8a4a08
        Ended #dfe3f4 #2b3a7a
        Error #f6d3d0 #8d2118
    } {
        ttk::style configure State$name.TLabel -background $bg -foreground $fg -font RidudStrongFont \
            -padding [list [ridud::px 10] [ridud::px 3]] -anchor center
    }

    # Classic widgets (menus, text, canvas) take their colours from the option database
    option add *Menu.background $palette(field) widgetDefault
    option add *Menu.activeBackground $palette(accent) widgetDefault
    option add *Menu.activeForeground $palette(accentfg) widgetDefault
    option add *Menu.activeBorderWidth 0 widgetDefault
    option add *Menu.relief solid widgetDefault
    option add *Menu.borderWidth 1 widgetDefault
    option add *Menu.font TkMenuFont widgetDefault
    option add *Menu.tearOff 0 widgetDefault
    option add *Text.background $palette(field) widgetDefault
    option add *Text.foreground $palette(fg) widgetDefault
    option add *Text.selectBackground $palette(accent) widgetDefault
    option add *Text.selectForeground $palette(accentfg) widgetDefault
    option add *Text.inactiveSelectBackground $palette(pressed) widgetDefault
    option add *Canvas.highlightThickness 0 widgetDefault
    option add *Listbox.font TkDefaultFont widgetDefault
    option add *TCombobox*Listbox.font TkDefaultFont widgetDefault
    . configure -background $palette(bg)
}

# Small help texts that appear when the pointer rests on a widget.
namespace eval ridud::tip {
    # widget -> help text
    variable texts
    variable pending ""
}

proc ridud::tip::add {w text} {
    variable texts
    set texts($w) $text
    bind $w <Enter> [list ridud::tip::schedule $w]
    bind $w <Leave> [list ridud::tip::hide]
    bind $w <ButtonPress> [list ridud::tip::hide]
}

proc ridud::tip::schedule {w} {
    variable pending
    after cancel $pending
    set pending [after 600 [list ridud::tip::show $w]]
}

proc ridud::tip::show {w {msg ""}} {
    variable texts
    if {![winfo exists $w]} {
        return
    }
    if {$msg eq ""} {
        if {![info exists texts($w)]} {
            return
        }
        set msg $texts($w)
    }
    set t .ridudtip
    if {![winfo exists $t]} {
        toplevel $t -background [ridud::color border] -borderwidth 0
        wm overrideredirect $t 1
        wm withdraw $t
        label $t.l -background #fffbe6 -foreground [ridud::color fg] -font TkTooltipFont \
            -justify left -padx [ridud::px 6] -pady [ridud::px 3]
        pack $t.l -padx 1 -pady 1
    }
    $t.l configure -text $msg
    set x [expr {[winfo pointerx $w] + [ridud::px 12]}]
    set y [expr {[winfo pointery $w] + [ridud::px 20]}]
    update idletasks
    set maxx [expr {[winfo screenwidth $w] - [winfo reqwidth $t] - 2}]
    if {$x > $maxx} {
        set x $maxx
    }
    set maxy [expr {[winfo screenheight $w] - [winfo reqheight $t] - 2}]
    if {$y > $maxy} {
        set y [expr {[winfo pointery $w] - [winfo reqheight $t] - [ridud::px 8]}]
    }
    wm geometry $t +$x+$y
    wm deiconify $t
    raise $t
}

proc ridud::tip::hide {} {
    variable pending
    after cancel $pending
    if {[winfo exists .ridudtip]} {
        wm withdraw .ridudtip
    }
}
