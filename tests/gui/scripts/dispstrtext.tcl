# Display strings whose texts hold letters with diacritics and symbols of three UTF-8 bytes, which
# the kernel keeps as escaped bytes, show as written: the script reads them as the kernel does,
# the network window draws them (module and connection texts, the queue length of a queue so
# named, an icon so named), and the display-string fields of the module and gate
# inspectors show them; an edit written back keeps them, and so does writing back what the field
# then shows. Bytes that are not UTF-8 show as their escapes and are kept as well. The tables
# write characters beyond ASCII as \u escapes, so that this file reads the same in any locale.
source [file join [file dirname [info script]] guitest.tcl]

# An error in an event handler fails the test instead of waiting in a dialog.
proc bgerror {msg} {
    incr ::failed
    puts "ERROR in an event handler: $msg"
}

# Parsed tags as "tag{arg|arg...}", in order.
proc shown_tags {d} {
    set out {}
    dict for {tag args} $d {
        lappend out "$tag\{[join $args |]\}"
    }
    return [join $out " "]
}

run_tests {
    # The script reads display strings as the kernel does: escaped bytes read together as UTF-8
    # (digits in either case, one or two of them), beside characters as they are and escaped
    # separators; a "\x" without digits or of code 0 drops the rest of the argument. Bytes that
    # are not UTF-8 (a lone lead or follow byte, a cut sequence, an overlong form, a surrogate)
    # show as their escapes.
    # text, the tags read, whether the kernel reads the same characters
    set cases {
        "t=f\\xC3\\xBCr,l"                                 "t{f\u00fcr|l}"                 same
        "t=f\\xc3\\xbcr"                                   "t{f\u00fcr}"                   same
        "t=\\xE2\\x9C\\x93\\,\\;\\=\\\\\\xC3\\xA9"         "t{\u2713,;=\\\u00e9}"          same
        "t=caf\u00e9 \\xC3\\xA9;i=x"                       "t{caf\u00e9 \u00e9} i{x}"      same
        "t=a\\x9,b\\x41\\n\u2713"                          "t{a\t|bA\n\u2713}"             same
        "t=ab\\x00cd,e\\xq;u=1"                            "t{ab|e} u{1}"                  same
        "t=\\xC3\\xA9\\x00\\xC3\\xA9,\\xE2\\x9C\\x93"      "t{\u00e9|\u2713}"              same
        "tt=a\\xC3b\\xFF \\xE2\\x9C \\xC0\\x80\\xED\\xA0\\x80"
            "tt{a\\xC3b\\xFF \\xE2\\x9C \\xC0\\x80\\xED\\xA0\\x80}"                         -
        "t=\\xC3\\xBC\\xFC\\xBC"                           "t{\u00fc\\xFC\\xBC}"           -
    }
    foreach {text expected kernel} $cases {
        set d [ridud::mw::parseds $text]
        check "the script reads $text" $expected [shown_tags $d]
        if {$kernel eq "same"} {
            array unset k
            zrx_displaystring $text parse k
            set read {}
            foreach tag [dict keys $d] {
                lappend read "$tag\{[join $k($tag) |]\}"
            }
            check "the kernel reads $text alike" [lsort [array names k]] [lsort [dict keys $d]]
            check "the kernel reads $text to the same characters" $expected [join $read " "]
        }
    }

    # The network as its NED file gives it (no event has run, so the models have changed none of
    # their texts yet): texts, the tt text, connection texts, the length of the queue named in the "q"
    # tag, and the inspectors' fields.
    set sys [zrx_object_systemmodule]
    set netw [zrx_inspect $sys 2]
    set c $netw.c
    set source [zrx_modulebypath dispstrtext.source]
    set ppif [zrx_modulebypath dispstrtext.ppif]
    set holder [zrx_modulebypath dispstrtext.holder]
    set srcout [object_named $source c *.out]
    set lineout [object_named $ppif c *.lineOut]
    check_true "objects found" {$source ne "" && $ppif ne "" && $holder ne "" && $srcout ne "" && $lineout ne ""}
    update
    # what, a script giving what is shown, what it must be
    set cases {
        "the source's text"          {texts $c modtext&&$source}   "Quelle f\u00fcr Daten"
        "the source's tt as read"    {tt_read $source}             "Gr\u00f6\u00dfe \u2713 = 3, klein"
        "the interface's text"       {texts $c modtext&&$ppif}     "\u00fcn\u00efc\u00f6d\u00e9 \u2713, 1;2=3"
        "the holder's queue length"  {texts $c qlen-$holder}       "q:2"
        "the first connection"       {texts $c conn&&$srcout}      "Daten \u2192 \u2713"
        "the link"                   {texts $c conn&&$lineout}     "2000 bit/s ; schnell"
        "the kernel's text of the source"
            {zrx_getobjectfield $source displayString}
            "p=90,110;i=block/source;t=Quelle f\\xC3\\xBCr Daten,t;tt=Gr\\xC3\\xB6\\xC3\\x9Fe \\xE2\\x9C\\x93 \\= 3\\, klein"
    }
    foreach {what script expected} $cases {
        check "NED: $what" $expected [eval $script]
    }
    shotwin $netw dispstrtext-network.png

    set srcw [zrx_inspect $source 1]
    set gatew [zrx_inspect $srcout 1]
    set sysw [zrx_inspect $sys 1]
    update
    check "NED: the source's field" \
        "p=90,110;i=block/source;t=Quelle f\u00fcr Daten,t;tt=Gr\u00f6\u00dfe \u2713 \\= 3\\, klein" \
        [$srcw.nb.info.dispstr.e get]
    check "NED: the connection's field" "t=Daten \u2192 \u2713" [$gatew.main.dispstr.e get]

    # Edits in the source's field: what is typed and how it is written back; what the field then
    # shows, the kernel's text, and the module's text drawn and its tt text as read.
    set cases {
        "p=90,110;i=block/source;t=F\u00fcr \u00fcbermorgen \u2713,t;tt=\u00e9t\u00e9\\, s\u00fc\u00df\\;" enter
            "p=90,110;i=block/source;t=F\u00fcr \u00fcbermorgen \u2713,t;tt=\u00e9t\u00e9\\, s\u00fc\u00df\\;"
            "p=90,110;i=block/source;t=F\\xC3\\xBCr \\xC3\\xBCbermorgen \\xE2\\x9C\\x93,t;tt=\\xC3\\xA9t\\xC3\\xA9\\, s\\xC3\\xBC\\xC3\\x9F\\;"
            "F\u00fcr \u00fcbermorgen \u2713" "\u00e9t\u00e9, s\u00fc\u00df;"
        "p=90,110;i=block/source;t=\u00efn \\= \u00f6\\, \u2713\\;\\\\,l;tt=\u2713" button
            "p=90,110;i=block/source;t=\u00efn \\= \u00f6\\, \u2713\\;\\\\,l;tt=\u2713"
            "p=90,110;i=block/source;t=\\xC3\\xAFn \\= \\xC3\\xB6\\, \\xE2\\x9C\\x93\\;\\\\,l;tt=\\xE2\\x9C\\x93"
            "\u00efn = \u00f6, \u2713;\\" "\u2713"
        "p=90,110;i=block/source;t=f\\xc3\\xbcr \\xE2\\x9C\\x93,t;tt=\\xC3\\xA9" enter
            "p=90,110;i=block/source;t=f\u00fcr \u2713,t;tt=\u00e9"
            "p=90,110;i=block/source;t=f\\xC3\\xBCr \\xE2\\x9C\\x93,t;tt=\\xC3\\xA9"
            "f\u00fcr \u2713" "\u00e9"
        "p=90,110;i=block/source;t=a\\xC3b\\xFF \\xE2\\x9C c,t;tt=\u00fc\\xFC" button
            "p=90,110;i=block/source;t=a\\xC3b\\xFF \\xE2\\x9C c,t;tt=\u00fc\\xFC"
            "p=90,110;i=block/source;t=a\\xC3b\\xFF \\xE2\\x9C c,t;tt=\\xC3\\xBC\\xFC"
            "a\\xC3b\\xFF \\xE2\\x9C c" "\u00fc\\xFC"
        "p=90,110;i=block/source;t=C:\\\\xC3 \u00e9,t;tt=\\\\x41" enter
            "p=90,110;i=block/source;t=C:\\\\xC3 \u00e9,t;tt=\\\\x41"
            "p=90,110;i=block/source;t=C:\\\\xC3 \\xC3\\xA9,t;tt=\\\\x41"
            "C:\\xC3 \u00e9" "\\x41"
    }
    foreach {typed how field stored text tip} $cases {
        write $srcw .nb.info.dispstr.e $typed $how
        check "$typed by $how: the field" $field [$srcw.nb.info.dispstr.e get]
        check "$typed by $how: the kernel's text" $stored [zrx_getobjectfield $source displayString]
        check "$typed by $how: the text drawn" $text [texts $c modtext&&$source]
        check "$typed by $how: the tt text as read" $tip [tt_read $source]
        # what the field shows, written back again, is the same display string
        write $srcw .nb.info.dispstr.e [$srcw.nb.info.dispstr.e get] button
        check "$typed written again: the kernel's text" $stored [zrx_getobjectfield $source displayString]
        check "$typed written again: the field" $field [$srcw.nb.info.dispstr.e get]
        check "$typed written again: the text drawn" $text [texts $c modtext&&$source]
    }

    # An icon named in such letters: an image the user made.
    set img [image create photo "Bild \u00e4 \u2713" -width 24 -height 24]
    $img put #2b9a4b -to 0 0 24 24
    write $srcw .nb.info.dispstr.e "p=90,110;i=Bild \u00e4 \u2713;t=gr\u00fcn,t" enter
    set icons {}
    foreach i [$c find withtag mod&&$source] {
        if {[$c type $i] eq "image"} {
            lappend icons [$c itemcget $i -image]
        }
    }
    check "the icon named in the display string" [list $img] $icons

    # The connection's display string in the gate inspector, and the network's background.
    write $gatew .main.dispstr.e "t=Verbindung \u2713\\; \u00e9" enter
    check "gate: the field" "t=Verbindung \u2713\\; \u00e9" [$gatew.main.dispstr.e get]
    check "gate: the kernel's text" "t=Verbindung \\xE2\\x9C\\x93\\; \\xC3\\xA9" [zrx_getobjectfield $srcout displayString]
    check "gate: the text drawn" "Verbindung \u2713; \u00e9" [texts $c conn&&$srcout]
    write $sysw .nb.info.dispstrpt.e "b=620,320;tt=\u00dcbersicht \u2713" button
    check "background: the field" "b=620,320;tt=\u00dcbersicht \u2713" [$sysw.nb.info.dispstrpt.e get]
    check "background: the kernel's text" "b=620,320;tt=\\xC3\\x9Cbersicht \\xE2\\x9C\\x93" \
        [zrx_getobjectfield $sys backgroundDisplayString]

    check "nothing refused" {} $::messages
    write $srcw .nb.info.dispstr.e "p=90,110;i=block/source;t=\u00efn \\= \u00f6\\, \u2713\\;,t" enter
    shotwin $netw dispstrtext-edited.png
    shotwin $srcw dispstrtext-source.png
    shotwin $gatew dispstrtext-gate.png
}
