/*
 * Passes timestamped values, single or in pairs, to the output vector store behind ev. The vector
 * is registered once, when it gets a name or else at the first value recorded while enabled, and
 * the destructor gives the handle back. Both record() forms add the current simulation time and go
 * through recordWithTimestamp(), where accept() checks and counts the value before it is stored.
 */
#include "stats/coutvector.h"

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/errmsg.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"

Register_Class(cOutVector);

cOutVector::cOutVector(const char* name, int tuple) : cObject(name)
{
    if (tuple != 1 && tuple != 2)
        throw new cRuntimeError(this, "constructor: invalid value (%d) for tuple; supported values are 1 and 2", tuple);
    tupl = tuple;
    // Without a name, registration waits, and the context module is looked up at that later time.
    if (name)
        registerVector();
}

cOutVector::cOutVector(const cOutVector& other) : cObject(other.name())
{
    copyNotSupported();
}

cOutVector& cOutVector::operator=(const cOutVector&)
{
    copyNotSupported();
    return *this;
}

cPolymorphic* cOutVector::dup() const
{
    copyNotSupported();
    return nullptr;
}

cOutVector::~cOutVector()
{
    if (handle)
        ev.deregisterOutputVector(handle);
}

// Outside any module the vector registers under an empty module path.
void cOutVector::registerVector()
{
    cModule* mod = simulation.contextModule();
    std::string path = mod ? mod->fullPath() : std::string();
    handle = ev.registerOutputVector(path.c_str(), name()[0] ? name() : nullptr, tupl);
}

void cOutVector::setName(const char* nam)
{
    // The handle decides, not the number of values: a vector registered by its constructor can no
    // longer be renamed.
    if (handle)
        throw new cRuntimeError("setName(): changing name of an output vector after record() calls is not allowed");
    cObject::setName(nam);
    if (nam)
        registerVector();
}

std::string cOutVector::info() const
{
    if (!handle)
        return "(no values recorded yet)";
    return "received " + std::to_string(num_received) + " values, stored " + std::to_string(num_stored);
}

void cOutVector::netPack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netPack() not supported");
}

void cOutVector::netUnpack(cCommBuffer*)
{
    throw new cRuntimeError(this, "netUnpack(): not supported");
}

bool cOutVector::record(double value)
{
    return recordWithTimestamp(simulation.simTime(), value);
}

bool cOutVector::record(double value1, double value2)
{
    return recordWithTimestamp(simulation.simTime(), value1, value2);
}

bool cOutVector::accept(int expectedTuple, simtime_t t, double value1, double value2)
{
    // Both checks come before any change, so a rejected value leaves the counters and last_t as
    // they were. Equal timestamps pass: after t = 7, another 7 is accepted and 5 throws.
    if (tupl != expectedTuple)
        throw new cRuntimeError(eNUMARGS, expectedTuple);
    if (t < last_t)
        throw new cRuntimeError(
            "Cannot record data with an earlier timestamp (t=%s) than the previously recorded value", simtimeToStr(t));
    last_t = t;
    num_received++;
    // The inspector gets values even while recording is disabled, and they count as received and
    // advance last_t.
    if (record_in_inspector)
        record_in_inspector(data_for_inspector, t, value1, value2);
    if (!enabled)
        return false;
    if (!handle)
        registerVector();
    return handle != nullptr;
}

bool cOutVector::recordWithTimestamp(simtime_t t, double value)
{
    if (!accept(1, t, value, 0))
        return false;
    // Only values that ev reports as stored are counted, so num_stored never grows faster than
    // num_received. False can mean disabled, unregistered or not stored.
    bool stored = ev.recordInOutputVector(handle, t, value);
    if (stored)
        num_stored++;
    return stored;
}

bool cOutVector::recordWithTimestamp(simtime_t t, double value1, double value2)
{
    if (!accept(2, t, value1, value2))
        return false;
    bool stored = ev.recordInOutputVector(handle, t, value1, value2);
    if (stored)
        num_stored++;
    return stored;
}
