//
// The point-to-point model's simple modules: a burst source, an interface that queues frames and
// transmits them at the data rate of its outgoing link, and a sink. zorvane loads this file at
// start-up, so any NED file may use the three types; networks built of them live in files of
// their own (examples/ppnet.ned is one).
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
// The connection leaving "lineOut" must have a data rate: it sets the transmission time.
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
