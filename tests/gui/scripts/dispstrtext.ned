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

// The same kind of texts on a model of one's own that the spring embedder lays out: submodule
// vectors without positions, and a ticker of the tests' library, whose third tick (at T=3) ends
// a run in an error. The models rewrite the "t" texts of the point-to-point modules as they run;
// the ticker's, the holder's and the connections' stay. (The library declares the ticker.)

module DispStrLaidOut
    submodules:
        quelle: PPSource[2];
            display: "i=block/source;t=Quelle für Daten,t;tt=Größe ✓";
        schnittstelle: PointToPointIF[2];
            display: "i=block/ifc;q=queue;t=ünïcödé ✓\, 1\;2\=3,t";
        senke: PPSink[2];
            display: "i=block/sink;t=Senke,t";
        holder: QueueHolder;
            display: "q=Aufträge ✓;t=Warteschlange ✓,r";
        uhr: ErrTicker;
            display: "i=block/source;t=Fehler um drei ✓,t";
    connections nocheck:
        for i=0..1 do
            quelle[i].out --> schnittstelle[i].in display "t=Daten → ✓";
            schnittstelle[i].lineOut --> delay 10ms datarate 4800 --> senke[i].in display "t=Leitung ✓";
        endfor;
endmodule

network dispstrlaidout : DispStrLaidOut
endnetwork
