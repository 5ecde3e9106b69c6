// The GUI script, generated at build time from the files that gui/tcl/scripts.list names, in
// that order, stored with every byte inverted.
#ifndef ZRX_GUI_GUISCRIPT_H
#define ZRX_GUI_GUISCRIPT_H

#include <cstddef>

extern const unsigned char zrx_gui_script[];
extern const size_t zrx_gui_script_size;

#endif
