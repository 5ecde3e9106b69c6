// The object view (type "As Object") of the kernel's objects: a generic inspector, a container
// inspector that lists children, and inspectors for messages, watches, parameters, compound and
// simple modules and gates. Each fills the script's widgets and writes edited values back.
#ifndef ZRX_GUI_OBJINSPECTORS_H
#define ZRX_GUI_OBJINSPECTORS_H

#include <memory>

#include "gui/structpanel.h"
#include "gui/tinspector.h"

// The type text that the parameter inspector shows for a type letter (with a leading blank).
const char* parTypeText(char type);

class TObjInspector : public TInspector {
    std::unique_ptr<TStructPanel> fieldspanel;

public:
    TObjInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;
};

class TContainerInspector : public TInspector {
    bool deep;

public:
    TContainerInspector(cObject* obj, int type, const char* geometry, void* data);
    bool isDeep() const { return deep; }
    void createWindow() override;
    void update() override;
};

class TMessageInspector : public TInspector {
    std::unique_ptr<TStructPanel> fieldspanel;
    std::unique_ptr<TStructPanel> controlinfopanel;

public:
    TMessageInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
    int inspectorCommand(Tcl_Interp* interp, int argc, const char** argv) override;
};

class TWatchInspector : public TInspector {
public:
    TWatchInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
};

class TParInspector : public TInspector {
public:
    TParInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
};

class TCompoundModInspector : public TInspector {
public:
    TCompoundModInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
};

class TSimpleModInspector : public TInspector {
public:
    TSimpleModInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
};

class TGateInspector : public TInspector {
public:
    TGateInspector(cObject* obj, int type, const char* geometry, void* data);
    void createWindow() override;
    void update() override;
    void writeBack() override;
};

#endif
