//
// The example network meant to be split over processes: "parsimring", a ring of numNodes
// RingNodes in which every node's "out" leads to the next node's "in" over a link with a
// propagation delay. The delay of the links between partitions is the lookahead of the
// null-message protocol: the longer it is, the less the processes wait for each other.
//

// Sends a packet round the ring every sendInterval (first at (index+1)*startOffset), records
// the age of every packet it receives in the vector "delay" and passes packets on until they
// have made maxHops hops, spending "work" loop iterations on each.
simple RingNode
    parameters:
        sendInterval: numeric,
        startOffset: numeric,
        maxHops: numeric,
        work: numeric;
    gates:
        in: in;
        out: out;
endsimple

module ParsimRing
    parameters:
        numNodes: numeric const,
        linkDelay: numeric const;
    submodules:
        node: RingNode[numNodes];
    connections:
        for i=0..numNodes-2 do
            node[i].out --> delay linkDelay --> node[i+1].in;
        endfor;
        node[numNodes-1].out --> delay linkDelay --> node[0].in;
endmodule

network parsimring : ParsimRing
endnetwork
