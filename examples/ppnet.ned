//
// The point-to-point model and its example network "ppnet": a burst source feeds an interface
// that queues frames and transmits them, one at a time, over a 2000 bit/s link to a sink.
//

// Sleeps and sends bursts of frames alternately; times in seconds, frame length in bits.
simple PPSource
    parameters:
        sleepTime: numeric,
        burstTime: numeric,
        sendIaTime: numeric,
        msgLength: numeric;
    gates:
        out: out;
endsimple

// Frames from "in" go onto the link at "lineOut", one at a time, the others wait in a queue of
// frameCapacity frames (0: unlimited); frames from the link at "lineIn" go up through "out".
simple PointToPointIF
    parameters:
        frameCapacity: numeric;
    gates:
        in: in, lineIn;
        out: out, lineOut;
endsimple

// Absorbs frames and measures their queueing time.
simple PPSink
    gates:
        in: in;
endsimple

module PPNet
    submodules:
        source: PPSource
            parameters:
                sleepTime = 1,
                burstTime = 0.5,
                sendIaTime = 0.125,
                msgLength = 1000;
        ppif: PointToPointIF
            parameters:
                frameCapacity = 1;
        sink: PPSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> datarate 2000 --> sink.in;
endmodule

network ppnet : PPNet
endnetwork
