//
// Two point-to-point chains side by side, each a source, an interface and a sink, close to each
// other and to the right edge: frames wait on neighbouring links at the same time, in little
// room between icons, module names and the modules' texts.
//

module TwoChains
    submodules:
        source1: PPSource;
            display: "p=50,75;i=block/source;t=sent,t";
        queue1: PointToPointIF;
            display: "p=190,75;i=block/ifc;q=queue;t=idle,t";
        sink1: PPSink;
            display: "p=400,75;i=block/sink;t=received,t";
        source2: PPSource;
            display: "p=50,185;i=block/source;t=sent,t";
        queue2: PointToPointIF;
            display: "p=190,185;i=block/ifc;q=queue;t=idle,t";
        sink2: PPSink;
            display: "p=400,185;i=block/sink;t=received,t";
    connections nocheck:
        source1.out --> delay 0.2 --> queue1.in;
        queue1.lineOut --> datarate 2000 --> sink1.in;
        source2.out --> delay 0.2 --> queue2.in;
        queue2.lineOut --> datarate 2000 --> sink2.in;
    display: "b=450,260";
endmodule

network twochains : TwoChains
endnetwork
