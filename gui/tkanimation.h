// The path a sendDirect or a method call takes through the module tree, for animating it one
// window at a time.
#ifndef ZRX_GUI_TKANIMATION_H
#define ZRX_GUI_TKANIMATION_H

#include <vector>

class cModule;

// One move: (m, null) up from m to its parent, (a, b) between the siblings a and b, (null, m)
// down from m's parent into m.
struct DirectPathStep {
    cModule* from;
    cModule* to;
};

// Up from src to the lowest module that contains dest (or is dest), across, then down to dest;
// empty when the two have no common ancestor.
std::vector<DirectPathStep> findDirectPath(cModule* src, cModule* dest);

#endif
