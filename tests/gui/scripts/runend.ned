//
// A module of the tests' library that ticks five times and then schedules nothing: a run of
// endnet ends with the event list.
//

simple EndTicker
endsimple

module EndNet
    submodules:
        ticker: EndTicker;
            display: "p=80,60;i=block/source";
endmodule

network endnet : EndNet
endnetwork
