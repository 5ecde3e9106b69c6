module MyNet
    submodules:
        source: PPSource;
        ppif: PointToPointIF;
        sink: PPSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> delay 10ms datarate 9600 --> sink.in;
endmodule

network mynet : MyNet
endnetwork
