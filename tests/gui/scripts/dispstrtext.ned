//
// Display strings whose texts hold letters with diacritics and symbols of three UTF-8 bytes
// beside escaped separators: module texts, a "tt" text, connection texts and a queue name (the
// tests' library names its queue so).
//

simple QueueHolder
endsimple

module DispStrText
    submodules:
        source: PPSource;
            display: "p=90,110;i=block/source;t=Quelle für Daten,t;tt=Größe ✓ \= 3\, klein";
        ppif: PointToPointIF;
            display: "p=300,110;i=block/ifc;q=queue;t=ünïcödé ✓\, 1\;2\=3,t";
        sink: PPSink;
            display: "p=510,110;i=block/sink;t=Senke,t";
        holder: QueueHolder;
            display: "p=300,240;b=40,24;q=Aufträge ✓;t=Warteschlange,r";
    connections nocheck:
        source.out --> ppif.in display "t=Daten → ✓";
        ppif.lineOut --> datarate 2000 --> sink.in display "t=2000 bit/s \; schnell";
    display: "b=620,320";
endmodule

network dispstrtext : DispStrText
endnetwork
