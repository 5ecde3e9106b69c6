// 1,001 sources, each with a sink of its own: more submodules than the network window draws
// without asking.
module BigNet
    submodules:
        src: PPSource[1001];
        dst: PPSink[1001];
    connections:
        for i=0..1000 do
            src[i].out --> dst[i].in;
        endfor;
endmodule

network bignet : BigNet
endnetwork
