#include "nbtesthelpers.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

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

// A private folder for the files the tests write; it goes, with them, when the program ends.
class TempDir {
    std::string dir;
    std::vector<std::string> files;

public:
    TempDir()
    {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/zrx_nbtest_XXXXXX";
        if (mkdtemp(&templ[0]))
            dir = templ;
    }
    ~TempDir()
    {
        for (const std::string& f : files)
            unlink(f.c_str());
        if (!dir.empty())
            rmdir(dir.c_str());
    }
    std::string newFile(const std::string& hint)
    {
        if (dir.empty())
            throw new cRuntimeError("cannot create a temporary folder");
        files.push_back(dir + "/" + hint + "-" + std::to_string(files.size() + 1) + ".ned");
        return files.back();
    }
};

TempDir& tempDir()
{
    static TempDir dir;
    return dir;
}

} // namespace

std::string writeNedFile(const std::string& text, const std::string& hint)
{
    std::string path = tempDir().newFile(hint);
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
