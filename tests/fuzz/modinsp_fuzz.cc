// Fuzzes the graphical module window's geometry: display strings parsed, turned into submodule
// positions and sizes, and laid out. The first byte picks the number of submodules (1 to 8),
// whether they form one vector and whether a chain of connections joins them; the rest is split
// at newlines into the enclosing module's background display string and one display string per
// submodule. "$big" and "$small" name parameters at the ends of the long parameter range. Every
// position and size handed on must lie within the canvas limit; a missing parameter may only
// raise its error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzmain.h"
#include "gui/inspectorfactory.h"
#include "gui/modinsp.h"
#include "kernel/ccompoundmodule.h"
#include "kernel/cdispstr.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cpar.h"
#include "kernel/csimul.h"

namespace {

// Places modules in the tree as module types do, through the protected operations.
class FuzzModule : public cCompoundModule {
public:
    static FuzzModule* place(const char* name, cModule* parent, int index = -1, int size = -1)
    {
        FuzzModule* mod = new FuzzModule;
        mod->setName(name);
        if (size > 0)
            mod->setIndex(index, size);
        if (parent)
            (parent->*(&FuzzModule::insertSubmodule))(mod);
        else
            simulation.setSystemModule(mod);
        (mod->*(&FuzzModule::setId))(simulation.registerModule(mod));
        return mod;
    }
};

void checkInCanvas(int v)
{
    if (v < -maxCanvasCoord || v > maxCanvasCoord)
        abort();
}

std::vector<std::string> lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\n')
            out.emplace_back();
        else if (data[i] != 0)
            out.back() += (char)data[i];
    }
    return out;
}

void layOut(const uint8_t* data, size_t size)
{
    const int count = 1 + (data[0] & 7);
    const bool vector = data[0] & 8;
    const bool chained = data[0] & 16;
    std::vector<std::string> text = lines(data + 1, size - 1);

    cModule* parent = FuzzModule::place("net", nullptr);
    parent->addPar("big")->setLongValue(2147483647);
    parent->addPar("small")->setLongValue(-2147483647 - 1);
    parent->setBackgroundDisplayString(text[0].c_str());
    // An iteration count from the input would only make the run slow.
    cDisplayString& bg = parent->backgroundDisplayString();
    if (bg.getNumArgs("l") > 3)
        bg.setTagArg("l", 3, "50");

    std::vector<cModule*> subs;
    for (int i = 0; i < count; i++) {
        cModule* sub = vector ? FuzzModule::place("m", parent, i, count) : FuzzModule::place("m", parent);
        if ((size_t)i + 1 < text.size())
            sub->setDisplayString(text[i + 1].c_str());
        sub->addGate("in", 'I');
        sub->addGate("out", 'O');
        subs.push_back(sub);
    }
    if (chained)
        for (int i = 0; i + 1 < count; i++)
            subs[i]->gate("out")->connectTo(subs[i + 1]->gate("in"));

    for (cModule* sub : subs) {
        SubmoduleCoords c = getSubmoduleCoords(sub, nullptr);
        checkInCanvas(c.x);
        checkInCanvas(c.y);
        if (c.sx < 0 || c.sy < 0)
            abort();
        checkInCanvas(c.sx);
        checkInCanvas(c.sy);
    }

    TGraphicalModWindow window(parent, INSP_GRAPHICAL, "", nullptr);
    window.relayoutAndRedrawAll();
    for (cModule* sub : subs) {
        int x, y;
        if (!window.submodulePosition(sub, x, y))
            abort();
        checkInCanvas(x);
        checkInCanvas(y);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zrx_fuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    try {
        layOut(data, size);
    }
    catch (cException* e) {
        delete e; // "$name" of a parameter that does not exist
    }
    simulation.deleteNetwork();
    return 0;
}
