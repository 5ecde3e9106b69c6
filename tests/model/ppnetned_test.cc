// The example network ppnet as its NED file describes it, with the parameter values of its ini
// file, runs exactly as the same network built by hand from the model's module types: the same
// events in the same order (number, time, module, message), the same printed lines and the same
// recorded values, up to the 3 s limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "environment/cinifile.h"
#include "kernel/cchannel.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "ppfixtures.h"

namespace {

const simtime_t TIME_LIMIT = 3;

// ppnet wired in code: source.out --> ppif.in; ppif.lineOut --> (2000 bit/s) --> sink.in.
class PPNetInCode : public cNetworkType {
    static cModule* create(const char* type, const char* name, cModule* parent)
    {
        cModuleType* moduleType = findModuleType(type);
        if (!moduleType)
            throw new cRuntimeError("no module type %s", type);
        return moduleType->create(name, parent);
    }

public:
    PPNetInCode() : cNetworkType("ppnet") {}

    void setupNetwork() override
    {
        cModule* net = addModule<cCompoundModule>(nullptr, "ppnet");
        cModule* source = create("PPSource", "source", net);
        source->par("sleepTime").setDoubleValue(1);
        source->par("burstTime").setDoubleValue(0.5);
        source->par("sendIaTime").setDoubleValue(0.125);
        source->par("msgLength").setLongValue(1000);
        cModule* ppif = create("PointToPointIF", "ppif", net);
        ppif->par("frameCapacity").setLongValue(1);
        cModule* sink = create("PPSink", "sink", net);
        source->gate("out")->connectTo(ppif->gate("in"));
        cBasicChannel* link = new cBasicChannel("channel");
        link->setDatarate(2000);
        ppif->gate("lineOut")->connectTo(sink->gate("in"), link);
        for (cModule* mod : {source, ppif, sink})
            mod->buildInside();
    }
};

struct RunRecord {
    std::vector<std::string> trace; // "#number t=time module message", one per event
    std::string output;             // everything ev printed, finish() included
    std::vector<std::string> vectors;
    std::string link; // the channel on ppif.lineOut
};

// Sets the network up and runs it as the example does: it stops after the first event at or
// past the time limit; then finish() runs.
RunRecord runNetwork(cNetworkType* network)
{
    RunRecord run;
    // The NED file leaves the parameters to the example's ini file, next to it.
    std::string iniFile = ppNedFile();
    iniFile.replace(iniFile.size() - 3, 3, "ini");
    cIniFile* ini = new cIniFile;
    TestAppGuard app(ini);
    ini->readFile(iniFile.c_str());
    RecordingVectorManager* vectors = new RecordingVectorManager;
    app.app->setOutVectorManager(vectors);
    NetworkGuard cleanup;
    simulation.setupNetwork(network, 1);
    cGate* lineOut = simulation.systemModule()->submodule("ppif")->gate("lineOut");
    if (auto* link = dynamic_cast<cBasicChannel*>(lineOut->channel())) {
        char text[96];
        snprintf(text, sizeof(text), "datarate %g delay %g error %g", link->datarate(), link->delay(), link->error());
        run.link = text;
    }
    simulation.startRun();
    while (simulation.simTime() < TIME_LIMIT) {
        cSimpleModule* mod = simulation.selectNextModule();
        if (!mod)
            break;
        cMessage* msg = simulation.guessNextEvent();
        char time[32];
        snprintf(time, sizeof(time), "%.17g", msg->arrivalTime());
        std::string event = std::string(" t=") + time + " " + mod->fullPath() + " " + msg->name();
        simulation.doOneEvent(mod);
        run.trace.push_back("#" + std::to_string(simulation.eventNumber()) + event);
    }
    simulation.callFinish();
    run.output = app.app->output;
    run.vectors = vectors->log;
    return run;
}

TEST(PPNetNed, RunsAsTheNetworkBuiltInCode)
{
    loadPPNedFile();
    cNetworkType* fromNed = findNetwork("ppnet");
    ASSERT_NE(fromNed, nullptr);
    PPNetInCode inCode;

    RunRecord expected = runNetwork(&inCode);
    RunRecord actual = runNetwork(fromNed);

    // The reference run itself: two bursts of three frames, the last event the first at 3 s.
    ASSERT_EQ(expected.trace.size(), 21u);
    EXPECT_EQ(expected.trace.front(), "#1 t=0 ppnet.source startStopBurst");
    EXPECT_EQ(expected.trace.back(), "#21 t=3 ppnet.source startStopBurst");
    EXPECT_EQ(expected.link, "datarate 2000 delay 0 error 0");
    EXPECT_NE(expected.output.find("Total jobs processed: 2\n"), std::string::npos);

    EXPECT_EQ(actual.trace, expected.trace);
    EXPECT_EQ(actual.output, expected.output);
    EXPECT_EQ(actual.vectors, expected.vectors);
    EXPECT_EQ(actual.link, expected.link);
}

} // namespace
