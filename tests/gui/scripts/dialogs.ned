//
// A network whose one submodule has 4001 gates: its window asks before drawing it.
//

module Wide
    gates:
        out: out[];
    connections nocheck:
endmodule

module WideNet
    submodules:
        wide: Wide;
            gatesizes: out[4001];
    connections nocheck:
endmodule

network widenet : WideNet
endnetwork
