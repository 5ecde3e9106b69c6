//
// Two sources each squeezed between modules right above and right below it, one at the left
// edge and one at the right edge: a bubble has room beside its source only, on the side that
// faces the middle.
//

module Squeezed
    submodules:
        topL: PPSink;
            display: "p=80,92;i=block/sink";
        srcL: PPSource;
            display: "p=80,170;i=block/source;t=,t";
        botL: PPSink;
            display: "p=80,230;i=block/sink";
        topR: PPSink;
            display: "p=520,92;i=block/sink";
        srcR: PPSource;
            display: "p=520,170;i=block/source;t=,t";
        botR: PPSink;
            display: "p=520,230;i=block/sink";
        ifL: PointToPointIF;
            display: "p=200,330;i=block/ifc;q=queue";
        sinkL: PPSink;
            display: "p=300,330;i=block/sink";
        ifR: PointToPointIF;
            display: "p=400,330;i=block/ifc;q=queue";
        sinkR: PPSink;
            display: "p=500,330;i=block/sink";
    connections nocheck:
        srcL.out --> ifL.in;
        ifL.lineOut --> datarate 4800 --> sinkL.in;
        srcR.out --> ifR.in;
        ifR.lineOut --> datarate 4800 --> sinkR.in;
    display: "b=600,400";
endmodule

network squeezed : Squeezed
endnetwork
