//
// The example network "ppnet" of the point-to-point model (its simple modules are declared in
// model/ppmodel.ned): a burst source feeds an interface that queues frames and transmits them,
// one at a time, over a 2000 bit/s link to a sink. The submodules' parameters are left to the
// configuration (the [Parameters] section of ppnet.ini).
//

module PPNet
    submodules:
        source: PPSource;
        ppif: PointToPointIF;
        sink: PPSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> datarate 2000 --> sink.in;
endmodule

network ppnet : PPNet
endnetwork
