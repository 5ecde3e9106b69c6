// A vector manager for tests: logs every call it receives as a line of text and can be told to
// decline values. A scoped guard installs it in a TestApp as ev's user interface.
#ifndef ZRX_TESTS_STATS_VECTORTESTHELPERS_H
#define ZRX_TESTS_STATS_VECTORTESTHELPERS_H

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "environment/coutputvectormanager.h"
#include "testapp.h"

class RecordingVectorManager : public cOutputVectorManager {
    struct Vector {
        int id;
    };
    std::deque<Vector> vectors; // stable addresses: the handles point at them

    static std::string num(double d)
    {
        char buf[32];
        snprintf(buf, sizeof(buf), "%g", d);
        return buf;
    }
    int idOf(void* handle) const { return static_cast<Vector*>(handle)->id; }

public:
    std::vector<std::string> log;
    bool accepting = true; // false: every value is declined

    void startRun() override {}
    void endRun() override {}
    void* registerVector(const char* modulePath, const char* vectorName, int tuple) override
    {
        vectors.push_back({(int)vectors.size()});
        log.push_back("register #" + std::to_string(vectors.back().id) + " '" + modulePath + "' " +
                      (vectorName ? "'" + std::string(vectorName) + "'" : std::string("null")) + " tuple " +
                      std::to_string(tuple));
        return &vectors.back();
    }
    void deregisterVector(void* handle) override { log.push_back("deregister #" + std::to_string(idOf(handle))); }
    bool record(void* handle, simtime_t t, double value1, double value2) override
    {
        log.push_back("record #" + std::to_string(idOf(handle)) + " t=" + num(t) + " " + num(value1) + " " +
                      num(value2));
        return accepting;
    }
    bool record(void* handle, simtime_t t, double value) override
    {
        log.push_back("record #" + std::to_string(idOf(handle)) + " t=" + num(t) + " " + num(value));
        return accepting;
    }
    const char* fileName() const override { return ""; }
    void flush() override {}
};

// Installs a TestApp holding a RecordingVectorManager for its lifetime.
class VectorAppGuard {
public:
    TestAppGuard guard;
    RecordingVectorManager* manager = new RecordingVectorManager;
    VectorAppGuard() { guard.app->setOutVectorManager(manager); }
    std::vector<std::string>& log() { return manager->log; }
};

#endif
