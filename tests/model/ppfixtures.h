// Fixtures for the point-to-point model: the model's NED file (it declares the modules'
// parameters and gates) and the example network loaded once, the model's modules made through
// their module types inside a test network, a module that sends frames at chosen times, a module
// that records the frames it receives, and a test that captures ev's output and the output vectors.
#ifndef ZRX_TESTS_MODEL_PPFIXTURES_H
#define ZRX_TESTS_MODEL_PPFIXTURES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/cchannel.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "stats/vectortesthelpers.h"

// A file of the source tree: its tests/data (which need not exist), else this header's
// tests/model, three folders up.
inline std::string ppSourceFile(const char* name)
{
    const char* data = getenv("ZRX_TEST_DATA");
    std::string path = data && *data ? std::string(data) + "/x" : std::string(__FILE__);
    for (int up = 0; up < 3; up++)
        path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    return (path.empty() ? std::string(".") : path) + "/" + name;
}

// The model's NED file, which declares the modules' parameters and gates.
inline std::string ppModelNedFile()
{
    return ppSourceFile("model/ppmodel.ned");
}

// The example network ppnet's NED file, next to its ini file.
inline std::string ppNedFile()
{
    return ppSourceFile("examples/ppnet.ned");
}

// Loads the model's NED file and the example's network the first time; the interfaces and the
// network then stay registered.
inline void loadPPNedFile()
{
    static bool loaded = false;
    if (loaded)
        return;
    for (const std::string& file : {ppModelNedFile(), ppNedFile()}) {
        try {
            simulation.loadNedFile(file.c_str());
        }
        catch (cException* e) {
            ADD_FAILURE() << "loading " << file << ": " << e->message();
            delete e;
            return;
        }
    }
    loaded = true;
}

// Sends frames through its gate "out", each at its own time.
class FrameFeeder : public cSimpleModule {
public:
    struct Frame {
        simtime_t t;
        std::string name;
        long bits;
        simtime_t timestamp; // negative: not set
    };
    std::vector<Frame> frames;

private:
    size_t next = 0;
    cMessage* timer = nullptr;

public:
    ~FrameFeeder() override { cancelAndDelete(timer); }

protected:
    void initialize() override
    {
        timer = new cMessage("feed");
        if (!frames.empty())
            scheduleAt(frames[0].t, timer);
    }
    void handleMessage(cMessage*) override
    {
        for (; next < frames.size() && frames[next].t <= simTime(); next++) {
            cMessage* frame = new cMessage(frames[next].name.c_str());
            frame->setLength(frames[next].bits);
            if (frames[next].timestamp >= 0)
                frame->setTimestamp(frames[next].timestamp);
            send(frame, "out");
        }
        if (next < frames.size())
            scheduleAt(frames[next].t, timer);
    }
};

// Notes each frame as "name@time" (and its length and timestamp) and deletes it.
class FrameRecorder : public cSimpleModule {
public:
    std::vector<std::string> arrivals;
    std::vector<long> lengths;
    std::vector<simtime_t> timestamps;

protected:
    void handleMessage(cMessage* msg) override
    {
        char t[32];
        snprintf(t, sizeof(t), "@%g", simTime());
        arrivals.push_back(msg->name() + std::string(t));
        lengths.push_back(msg->length());
        timestamps.push_back(msg->timestamp());
        delete msg;
    }
};

class PPModelTest : public ::testing::Test {
protected:
    VectorAppGuard app; // destroyed last: the network reports to it while it goes
    NetworkGuard cleanup;
    cModule* net;

    PPModelTest()
    {
        loadPPNedFile();
        net = addModule<cCompoundModule>(nullptr, "net");
    }

    // A module of one of the model's types, with its declared gates and parameters.
    cModule* create(const char* type, const char* name)
    {
        cModuleType* moduleType = findModuleType(type);
        if (!moduleType)
            throw new cRuntimeError("no module type %s", type);
        return moduleType->create(name, net);
    }
    cModule* createSource(double sleepTime, double burstTime, double sendIaTime, long msgLength)
    {
        cModule* source = create("PPSource", "source");
        source->par("sleepTime").setDoubleValue(sleepTime);
        source->par("burstTime").setDoubleValue(burstTime);
        source->par("sendIaTime").setDoubleValue(sendIaTime);
        source->par("msgLength").setLongValue(msgLength);
        return source;
    }
    cModule* createInterface(long frameCapacity)
    {
        cModule* ppif = create("PointToPointIF", "ppif");
        ppif->par("frameCapacity").setLongValue(frameCapacity);
        return ppif;
    }
    template <class T> T* addHelper(const char* name, const char* gate, char type)
    {
        T* mod = addModule<T>(net, name);
        mod->addGate(gate, type);
        return mod;
    }
    static cBasicChannel* link(double datarate)
    {
        cBasicChannel* channel = new cBasicChannel("channel");
        channel->setDatarate(datarate);
        return channel;
    }
    // Checks the declared parameters of every module, then initializes the network.
    void start()
    {
        for (cSubModIterator it(net); !it.end(); it++)
            it()->buildInside();
        simulation.startRun();
    }
    // Runs until the first event at or after the time; returns the message of what stopped
    // the run early, "" when the time was reached.
    std::string runUntil(simtime_t limit)
    {
        while (simulation.simTime() < limit) {
            RunStop stop = runEvents(1);
            if (!stop.message.empty())
                return stop.message;
        }
        return "";
    }
    // What ev printed since the last call, one line per element.
    std::vector<std::string> lines()
    {
        std::vector<std::string> result;
        std::istringstream in(app.guard.app->output);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        app.guard.app->output.clear();
        return result;
    }
    // An object a module owns, found by name (its state machine, watches, queue, statistic).
    template <class T> static T* owned(cModule* mod, const char* name)
    {
        for (int k = 0; k < mod->defaultListItems(); k++)
            if (mod->defaultListGet(k)->isName(name))
                return dynamic_cast<T*>(mod->defaultListGet(k));
        return nullptr;
    }
    static std::string watched(cModule* mod, const char* name)
    {
        cObject* w = owned<cObject>(mod, name);
        return w ? w->info() : "(no watch)";
    }
};

#endif
