//
// The point-to-point example with a sink that also fills a k-split histogram and a P-squared
// estimator (HistSink, from the tests' library), for the histogram windows.
//

simple HistSink
    gates:
        in: in;
endsimple

module HistNet
    submodules:
        source: PPSource;
        ppif: PointToPointIF;
        sink: HistSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> datarate 2000 --> sink.in;
endmodule

network histnet : HistNet
endnetwork
