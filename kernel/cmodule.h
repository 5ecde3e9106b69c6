// cModule: a node of the module tree. It owns, as a soft owner, the objects created while it is
// the context module, is identified by its id within the simulation, and maps its local
// random-number-generator indices to global generators.
#ifndef ZRX_KERNEL_CMODULE_H
#define ZRX_KERNEL_CMODULE_H

#include "kernel/cdefaultlist.h"

class cRNG;

class cModule : public cDefaultList {
    int32_t mod_id = -1;
    short rngmapsize = 0;
    int* rngmap = nullptr;

protected:
    void setId(int32_t id) { mod_id = id; }

public:
    explicit cModule(const char* name = nullptr) : cDefaultList(name) {}
    ~cModule() noexcept(false) override;
    int32_t id() const { return mod_id; }

    // Stores the generator map; the module takes the array.
    void setRNGMap(short size, int* map);
    short rngMapSize() const { return rngmapsize; }
    // The global generator index for local index k: map[k] when mapped, else k itself.
    int mapRNG(int k) const { return k >= 0 && k < rngmapsize ? rngmap[k] : k; }
    // The generator for local index k, through the map.
    cRNG* rng(int k) const;
};

#endif
