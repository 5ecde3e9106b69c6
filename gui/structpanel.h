// TStructPanel: the part of an inspector window that dumps every field of an object through its
// class's struct descriptor, and answers the script's questions about single fields.
#ifndef ZRX_GUI_STRUCTPANEL_H
#define ZRX_GUI_STRUCTPANEL_H

#include <string>

#include "gui/tinspector.h"

class cStructDescriptor;

// "basic", "special", "struct", "basic array", "special array", "struct array"; else "invalid".
const char* structFieldTypeName(int fieldType);

class TStructPanel : public TInspectorPanel {
    std::string buf;
    // Where the pieces go instead of the text widget (dumpText).
    std::string* sink = nullptr;

    void flushIfFull(bool force);
    void dump(cStructDescriptor* desc, int depth);

public:
    TStructPanel(const char* widgetname, cObject* obj) : TInspectorPanel(widgetname, obj) {}
    void update() override;
    void writeBack() override {}
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;

    // The whole field dump of the object, as update() sends it to the text widget.
    static std::string dumpText(cObject* obj);
    // A field's value as text, whole however long it is; false when the descriptor refuses.
    static bool fieldValue(cStructDescriptor* desc, int field, int index, std::string& value);
};

#endif
