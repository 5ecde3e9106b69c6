// Fuzzes the ini-file reader and its lookups: the input is written to "fuzz.ini" in a private
// scratch directory that also holds a few small ini files to include, then read; keys of the
// entries read are looked up again through the getters. Includes stay inside that directory
// (names with a separator are skipped) so that no input reaches other files, devices or pipes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "environment/cinifile.h"
#include "fuzzmain.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"

namespace {

void writeText(const char* name, const char* text)
{
    zrx_fuzzWriteFile(name, text, strlen(text));
}

// Whether an include line names something outside the scratch directory.
bool includesOutside(const std::string& input)
{
    size_t pos = 0;
    while ((pos = input.find("include", pos)) != std::string::npos) {
        size_t end = input.find_first_of("\r\n", pos);
        std::string line = input.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.find_first_of("/\\") != std::string::npos)
            return true;
        pos += 7;
    }
    return false;
}

char scratch[] = "/tmp/zrxfuzzXXXXXX";
const char* const scratchFiles[] = {"a.ini", "b.ini", "c.ini", "fuzz.ini"};

void removeScratch()
{
    for (const char* name : scratchFiles)
        unlink((std::string(scratch) + "/" + name).c_str());
    rmdir(scratch);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zrx_fuzzInit();
    ev.disable_tracing = true; // the getters' complaints about values would drown the fuzzer's output
    if (!mkdtemp(scratch) || chdir(scratch) != 0)
        abort();
    atexit(removeScratch);
    writeText("a.ini", "[General]\nnetwork=net\ninclude b.ini\n**.p = 1\n");
    writeText("b.ini", "[Run 1]\nnet.*.q = \"x\"\ninclude a.ini\n");
    writeText("c.ini", "x=1\n#% old-wildcards\n*.y=2\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input((const char*)data, size);
    if (includesOutside(input))
        return 0;
    zrx_fuzzWriteFile("fuzz.ini", data, size);
    cIniFile ini;
    try {
        ini.readFile("fuzz.ini");
    }
    catch (cException* e) {
        delete e;
    }
    // Enough entries to reach every getter, not so many that one input takes long.
    int n = 0;
    for (cIniFileIterator it(&ini); !it.end() && n < 32; ++it, ++n) {
        const char* section = it.section();
        const char* key = it.entry();
        ini.getAsBool(section, key);
        ini.getAsInt2("Run 1", section, key);
        // A time that does not parse is an error.
        try {
            ini.getAsTime(nullptr, key);
        }
        catch (cException* e) {
            delete e;
        }
        ini.getAsFilenames(section, key);
        ini.getLocation(section, "General", key);
        std::string prefix(key, strlen(key) / 2);
        ini.getEntriesWithPrefix(section, prefix.c_str(), "");
    }
    return 0;
}
