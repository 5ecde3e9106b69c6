// Model output through ev. A statement written as PP_EV << ... is skipped whole while ev is
// disabled (the GUI's express mode), so the text is not even formatted.
#ifndef ZRX_MODEL_PPEV_H
#define ZRX_MODEL_PPEV_H

#include "kernel/cenvir.h"

#define PP_EV                                                                                                          \
    if (ev.disabled()) {                                                                                               \
    }                                                                                                                  \
    else                                                                                                               \
        ev

#endif
