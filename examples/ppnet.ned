//
// The example network "ppnet" of the point-to-point model (its simple modules are declared in
// model/ppmodel.ned): a burst source feeds an interface that queues frames and transmits them,
// one at a time, over a 2000 bit/s link to a sink. The submodules' parameters are left to the
// configuration (the [Parameters] section of ppnet.ini).
//

module PPNet
    submodules:
        source: PPSource;
            display: "p=90,110;i=block/source;t=burst source,t";
        ppif: PointToPointIF;
            display: "p=260,110;i=block/ifc;q=queue;t=interface,t";
        sink: PPSink;
            display: "p=500,110;i=block/sink;t=sink,t";
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> datarate 2000 --> sink.in display "o=#2d6cc0,3;t=2000 bit/s";
    display: "b=600,200;o=#eef2f6";
endmodule

network ppnet : PPNet
endnetwork
