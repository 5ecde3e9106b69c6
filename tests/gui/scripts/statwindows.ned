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

//
// The same with a link of 1 ms delay and a very high data rate: the queueing times differ only
// in their last digits, so the histogram's tick labels are long.
//
module JitterNet
    submodules:
        source: PPSource;
        ppif: PointToPointIF;
        sink: HistSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> delay 0.001 datarate 100000000000 --> sink.in;
endmodule

network jitternet : JitterNet
endnetwork
