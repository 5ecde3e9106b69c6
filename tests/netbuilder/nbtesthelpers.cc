/*
 * Puts NED text into numbered files in one temporary folder per process and loads them through the
 * global simulation object. A text meant to run is written first and its path handed on to be
 * loaded. Loading has to come before the search for the network, since the name is known only once
 * the file has registered it.
 */
#include "nbtesthelpers.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "kernel/cexception.h"
#include "kernel/cmessage.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"

Define_Module(NbNode);
Define_Module(NbPar);

void NbNode::handleMessage(cMessage* msg)
{
    delete msg;
}

namespace {

const std::string& tempDir()
{
    static std::string dir = [] {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/zrx_nbtest_XXXXXX";
        // mkdtemp() replaces the six X in place, so the string then holds the real path.
        if (!mkdtemp(&templ[0]))
            throw new cRuntimeError("cannot create a temporary folder");
        return templ;
    }();
    return dir;
}

} // namespace

std::string writeNedFile(const std::string& text, const std::string& hint)
{
    static int counter = 0;
    std::string path = tempDir() + "/" + hint + "-" + std::to_string(++counter) + ".ned";
    std::ofstream out(path);
    out << text;
    return path;
}

void loadNedText(const std::string& text)
{
    simulation.loadNedFile(writeNedFile(text).c_str());
}

void loadAndSetupNetwork(const std::string& path, const char* networkName)
{
    simulation.loadNedFile(path.c_str());
    cNetworkType* network = findNetwork(networkName);
    if (!network)
        throw new cRuntimeError("network `%s' not found", networkName);
    simulation.setupNetwork(network, 1);
}

void setupNetworkFromText(const std::string& text, const char* networkName)
{
    loadAndSetupNetwork(writeNedFile(text), networkName);
}
