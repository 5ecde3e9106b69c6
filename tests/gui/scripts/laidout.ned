//
// Networks without positions in their display strings, laid out by the spring embedder, for the
// placement of message names and bubbles: two chains of plain boxes, four lines of icons from
// submodule vectors, and a dense ring of interfaces whose links run in every direction.
//

// Two chains side by side, a fast and a slow one, without any display string.
module TwoChainsLaidOut
    submodules:
        fastSource: PPSource;
        fastIf: PointToPointIF;
        fastSink: PPSink;
        slowSource: PPSource;
        slowIf: PointToPointIF;
        slowSink: PPSink;
    connections nocheck:
        fastSource.out --> fastIf.in;
        fastIf.lineOut --> delay 5ms datarate 9600 --> fastSink.in;
        slowSource.out --> slowIf.in;
        slowIf.lineOut --> delay 200ms datarate 4800 --> slowSink.in;
endmodule

network chainslaidout : TwoChainsLaidOut
endnetwork

// Four lines of source, interface and sink, from submodule vectors.
module FourLines
    submodules:
        src: PPSource[4];
            display: "i=block/source";
        ppif: PointToPointIF[4];
            display: "i=block/ifc;q=queue";
        dst: PPSink[4];
            display: "i=block/sink";
    connections nocheck:
        for i=0..3 do
            src[i].out --> ppif[i].in;
            ppif[i].lineOut --> delay 10ms datarate 4800 --> dst[i].in;
        endfor;
endmodule

network fourlines : FourLines
endnetwork

// A ring of six interfaces in little room: each sends its source's frames to the next one,
// which passes them on to its sink.
module DenseRing
    submodules:
        src: PPSource[6];
        node: PointToPointIF[6];
            display: "q=queue";
        sink: PPSink[6];
    connections nocheck:
        for i=0..5 do
            src[i].out --> node[i].in;
            node[i].out --> sink[i].in;
        endfor;
        for i=0..4 do
            node[i].lineOut --> delay 20ms datarate 4800 --> node[i+1].lineIn;
        endfor;
        node[5].lineOut --> delay 20ms datarate 4800 --> node[0].lineIn;
    display: "b=520,380";
endmodule

network densering : DenseRing
endnetwork
