/*
 * Inspector windows for single simulation objects, with the factories that choose and make them. A
 * factory says through supportsObject whether it can show an object and through qualityAsDefault
 * how well its window suits it, then builds the inspector. In an inspector, createWindow runs a
 * script procedure that makes the widgets, update copies the object's state into them, and
 * writeBack, where defined, carries edited entries back into the object. The inspectors cast the
 * object without a check in these steps, so they rely on the factory's supportsObject test. Plain
 * object and message windows also hand work to TStructPanel members, which exist only after
 * createWindow.
 */
#include "gui/objinspectors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/inspectorfactory.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/carray.h"
#include "kernel/cchannel.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cdispstr.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodule.h"
#include "kernel/cmsgheap.h"
#include "kernel/cpar.h"
#include "kernel/cqueue.h"
#include "kernel/csimplemodule.h"
#include "kernel/csimul.h"
#include "kernel/cstruct.h"
#include "kernel/cwatch.h"
#include "kernel/zrxutil.h"

namespace {

// The descriptor is made just to learn whether the class has one and is deleted on return. A null
// object counts as having none.
bool hasDescriptor(cPolymorphic* obj)
{
    std::unique_ptr<cStructDescriptor> desc(obj ? obj->createDescriptor() : nullptr);
    return desc != nullptr;
}

// The returned string holds its own copy of the text, so it stays valid after the local buffer is
// gone.
std::string timeText(simtime_t t)
{
    char buf[64]; // simtimeToStr writes at most 48
    return simtimeToStr(t, buf);
}

} // namespace

// The result is a string literal, so the caller must not free it. The letter in the text is the
// type code itself, and a code not listed here still gives a text rather than null.
const char* parTypeText(char type)
{
    switch (type) {
    case 'B':
        return " B boolean";
    case 'C':
        return " C character";
    case 'D':
        return " D double";
    case 'F':
        return " F function";
    case 'L':
        return " L long int";
    case 'M':
        return " M XML element";
    case 'O':
        return " O object ptr";
    case 'P':
        return " P void* ptr";
    case 'S':
        return " S string";
    case 'T':
        return " T distribution";
    case 'X':
        return " X expression";
    default:
        return " ??? unknown";
    }
}

//----------------------------------------------------------------------------------------------

TObjInspector::TObjInspector(cObject* obj, int typ, const char* geom, void* dat) : TInspector(obj, typ, geom, dat) {}

// The panel is made last because it is given the path of a widget inside the window. An object
// without a descriptor leaves fieldspanel null, which the other methods test before use.
void TObjInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_objinspector");
    if (hasDescriptor(object))
        fieldspanel.reset(new TStructPanel(widget(".nb.fields").c_str(), object));
}

// The info page is filled with labels, not entries, so nothing on it is edited. Changes to the
// object go through the fields panel alone.
void TObjInspector::update()
{
    TInspector::update();
    setLabel(".nb.info.name.e", object->fullName());
    setLabel(".nb.info.fullpath.e", object->fullPath().c_str());
    setLabel(".nb.info.class.e", object->className());
    setLabel(".nb.info.info.e", object->info().c_str());
    setLabel(".nb.info.details.e", object->detailedInfo().c_str());
    if (fieldspanel)
        fieldspanel->update();
}

void TObjInspector::writeBack()
{
    if (fieldspanel)
        fieldspanel->writeBack();
}

// Script commands for this window are meant for the fields panel. Without a panel there is nothing
// to carry them out, so the command fails with TCL_ERROR.
int TObjInspector::inspectorCommand(Tcl_Interp* in, int argc, const char** argv)
{
    return fieldspanel ? fieldspanel->inspectorCommand(in, argc, argv) : TCL_ERROR;
}

//----------------------------------------------------------------------------------------------

TContainerInspector::TContainerInspector(cObject* obj, int typ, const char* geom, void* dat)
    : TInspector(obj, typ, geom, dat), deep(dat && static_cast<const char*>(dat)[0] == 'd')
{
}

void TContainerInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_containerinspector", {"(default)", "object", "container", "graphical"});
}

// The list is emptied and filled anew at each update, so objects that have left the container do
// not linger in it. The deep flag is fixed in the constructor: it is set when the data text begins
// with 'd' and is false for null data.
void TContainerInspector::update()
{
    TInspector::update();
    deleteInspectorListbox("");
    fillInspectorListbox("", object, deep);
}

//----------------------------------------------------------------------------------------------

TMessageInspector::TMessageInspector(cObject* obj, int typ, const char* geom, void* dat)
    : TInspector(obj, typ, geom, dat)
{
}

void TMessageInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_messageinspector");
    if (hasDescriptor(object))
        fieldspanel.reset(new TStructPanel(widget(".nb.fields").c_str(), object));
    // Made even when the message has no control info: the panel starts without an object and gets
    // one in update(). This differs from fieldspanel, whose object is fixed here and which may
    // stay null.
    controlinfopanel.reset(new TStructPanel(widget(".nb.controlinfo").c_str(), nullptr));
}

// Values the user may change go into entries, which writeBack() reads again under the same widget
// names. Derived values, times and links are only shown. A new editable field therefore needs a
// line in both methods.
void TMessageInspector::update()
{
    TInspector::update();
    cMessage* msg = static_cast<cMessage*>(object);
    setEntry(".nb.info.name.e", msg->name());
    setEntry(".nb.info.kind.e", (long)msg->kind());
    setEntry(".nb.info.length.e", msg->length());
    setEntry(".nb.info.prio.e", (long)msg->priority());
    setEntry(".nb.info.error.e", msg->hasBitError() ? 1L : 0L);
    setEntry(".nb.send.tstamp.e", (double)msg->timestamp());
    // Rounded up to whole groups of eight: a length of 8 gives 1, 9 gives (9 + 7) / 8 = 2, and 0
    // gives 0.
    setLabel(".nb.info.lengthb.e", (msg->length() + 7) / 8);
    setLabel(".nb.send.created.e", timeText(msg->creationTime()).c_str());
    setLabel(".nb.send.sent.e", timeText(msg->sendingTime()).c_str());
    setLabel(".nb.send.arrived.e", timeText(msg->arrivalTime()).c_str());
    setInspectLink(".nb.info.encapmsg", msg->encapsulatedMsg(), false, INSP_DEFAULT);
    setInspectLink(".nb.send.owner", msg->owner(), true, INSP_DEFAULT);
    // The message knows its sender and destination by module id, not by pointer, so the modules
    // are looked up again at each update.
    setInspectLink(".nb.send.src", simulation.module(msg->senderModuleId()), true, INSP_DEFAULT);
    setInspectLink(".nb.send.dest", simulation.module(msg->arrivalModuleId()), true, INSP_DEFAULT);
    if (fieldspanel)
        fieldspanel->update();
    if (controlinfopanel) {
        // Read again at every update: the control info may have been replaced or deleted.
        controlinfopanel->setObject(dynamic_cast<cObject*>(msg->controlInfo()));
        // Must follow setObject(), so that the panel reads the present control info and not the
        // object it was given at the previous update.
        controlinfopanel->update();
    }
    deleteInspectorListbox(".nb.params");
    fillInspectorListbox(".nb.params", &msg->parList(), false);
}

// The message's own entries are written first and the panels afterwards, so where a panel writes
// the same value, the panel's text has the last word.
void TMessageInspector::writeBack()
{
    cMessage* msg = static_cast<cMessage*>(object);
    msg->setName(getEntry(".nb.info.name.e").c_str());
    // atol takes the number the text begins with and gives 0 when there is none: "12abc" sets 12,
    // while "abc" or an empty entry sets 0. No error is reported for such text.
    msg->setKind((int)atol(getEntry(".nb.info.kind.e").c_str()));
    msg->setLength(atol(getEntry(".nb.info.length.e").c_str()));
    msg->setPriority((int)atol(getEntry(".nb.info.prio.e").c_str()));
    // Any nonzero number sets the flag: "1" and "2" both do, while "0" or text without a leading
    // number clears it.
    msg->setBitError(atol(getEntry(".nb.info.error.e").c_str()) != 0);
    msg->setTimestamp(atof(getEntry(".nb.send.tstamp.e").c_str()));
    if (fieldspanel)
        fieldspanel->writeBack();
    if (controlinfopanel)
        controlinfopanel->writeBack();
}

int TMessageInspector::inspectorCommand(Tcl_Interp* in, int argc, const char** argv)
{
    return fieldspanel ? fieldspanel->inspectorCommand(in, argc, argv) : TCL_ERROR;
}

//----------------------------------------------------------------------------------------------

TWatchInspector::TWatchInspector(cObject* obj, int typ, const char* geom, void* dat) : TInspector(obj, typ, geom, dat)
{
}

void TWatchInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_watchinspector");
}

// The entry shows what info() gives, and writeBack() hands the text of that same entry to
// assign().
void TWatchInspector::update()
{
    TInspector::update();
    cWatchBase* watch = static_cast<cWatchBase*>(object);
    setLabel(".main.name.l", (std::string(watch->className()) + " " + watch->name()).c_str());
    setEntry(".main.name.e", watch->info().c_str());
}

// Only a watch that supports assignment is changed; otherwise the typed text is dropped and the
// user is told so. The message box is the last step, so neither the watch nor the window is used
// after it closes.
void TWatchInspector::writeBack()
{
    cWatchBase* watch = static_cast<cWatchBase*>(object);
    if (watch->supportsAssignment())
        watch->assign(getEntry(".main.name.e").c_str());
    else if (TZorvaTkApp* app = getTkApplication())
        app->messageBox("Warning", "This inspector doesn't support changing the value.", "warning", "ok");
}

//----------------------------------------------------------------------------------------------

TParInspector::TParInspector(cObject* obj, int typ, const char* geom, void* dat) : TInspector(obj, typ, geom, dat) {}

void TParInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_parinspector");
}

void TParInspector::update()
{
    TInspector::update();
    cPar* par = static_cast<cPar*>(object);
    setEntry(".main.value.e", par->getAsText().c_str());
    setLabel(".main.type.e", parTypeText(par->type()));
    // The new type is a request for one writeBack(), not a property of the parameter, so the entry
    // is cleared at each update. The present type stands in the label above it.
    setEntry(".main.newtype.e", "");
    setEntry(".main.prompt.e", par->prompt() ? par->prompt() : "");
    setEntry(".main.input.e", par->isInput() ? "1" : "0");
    setInspectLink(".main.indirection", par->redirection(), true, INSP_DEFAULT);
}

// The value is tried first, since it is the step that can fail. A refused value does not stop the
// prompt and the input flag from being stored, provided the parameter and the window outlive the
// error box.
void TParInspector::writeBack()
{
    cPar* par = static_cast<cPar*>(object);
    std::string newType = getEntry(".main.newtype.e");
    // Only the first character counts: "D" and "Double" both ask for type D. '?' stands for no
    // type given, and it also selects the wording of the error below.
    char letter = newType.empty() ? '?' : newType[0];
    // The remaining entries are read before the value is set, because an error box may close the
    // window, and after that its widgets could not be read.
    std::string value = getEntry(".main.value.e");
    std::string prompt = getEntry(".main.prompt.e");
    std::string input = getEntry(".main.input.e");
    try {
        // A false result is turned into an exception, so that a plain refusal and an exception
        // thrown while setting the value are reported by the same handler.
        if (!par->setFromText(value.c_str(), letter))
            throw new cRuntimeError(letter == '?' ? "Syntax error, value not changed."
                                                  : "Syntax error or wrong type, value not changed.");
        // Reached only on success; after an error the typed letter stays in place for another try.
        setEntry(".main.newtype.e", "");
    }
    catch (cException* e) {
        // Exceptions are thrown as pointers here, so the handler must delete them. The text is
        // copied first because the message belongs to the exception.
        std::string text = e->message() ? e->message() : "";
        delete e;
        // While the box is open other commands run: they may close this window and delete the
        // parameter.
        TLivenessCheck held(nullptr, {par});
        if (TZorvaTkApp* app = getTkApplication())
            app->messageBox("Error", text.c_str(), "error", "ok");
        // A lost check means par or this window may be gone, so the method leaves without touching
        // either.
        if (held.lost())
            return;
    }
    par->setPrompt(prompt.c_str());
    // Only a leading '1' means true, which matches what update() writes. An empty entry or a word
    // such as "yes" gives false.
    par->setInput(!input.empty() && input[0] == '1');
}

//----------------------------------------------------------------------------------------------

namespace {

// Shared by the compound and simple module windows, so both script procedures must provide these
// widgets under the same names.
void updateModuleInfo(TInspector* insp, cModule* mod)
{
    insp->setEntry(".nb.info.name.e", mod->name());
    insp->setLabel(".nb.info.id.e", (long)mod->id());
    insp->setDisplayStringEntry(".nb.info.dispstr.e", mod->hasDisplayString() ? mod->displayString().getString() : "");
    insp->setDisplayStringEntry(".nb.info.dispstrpt.e",
                                mod->hasBackgroundDisplayString() ? mod->backgroundDisplayString().getString() : "");
}

// The counterpart of updateModuleInfo(), using the same widget names. The three texts are read
// before the module is changed.
void writeBackModule(TInspector* insp, cModule* mod)
{
    std::string name = insp->getEntry(".nb.info.name.e");
    std::string dispstr = insp->getEntry(".nb.info.dispstr.e");
    std::string bgdispstr = insp->getEntry(".nb.info.dispstrpt.e");
    mod->setName(name.c_str());
    // An empty text leaves a module without display string as it is.
    if (!dispstr.empty() || mod->hasDisplayString())
        mod->displayString().parse(dispstr.c_str());
    // The same rule for the background: clearing the entry of a module that has such a display
    // string parses the empty text, while a module without one is left alone.
    if (!bgdispstr.empty() || mod->hasBackgroundDisplayString())
        mod->backgroundDisplayString().parse(bgdispstr.c_str());
}

} // namespace

TCompoundModInspector::TCompoundModInspector(cObject* obj, int typ, const char* geom, void* dat)
    : TInspector(obj, typ, geom, dat)
{
}

void TCompoundModInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_compoundmodinspector");
}

// The lists of submodules, parameters and gates are rebuilt at each update, so they follow modules
// and gates created or deleted during the run. They are only shown: writeBack() covers just the
// name and the display strings.
void TCompoundModInspector::update()
{
    TInspector::update();
    cModule* mod = static_cast<cModule*>(object);
    updateModuleInfo(this, mod);
    deleteInspectorListbox(".nb.submods");
    fillModuleListbox(".nb.submods", mod);
    deleteInspectorListbox(".nb.params");
    fillInspectorListbox(".nb.params", mod->paramArray(), false);
    deleteInspectorListbox(".nb.gates");
    fillInspectorListbox(".nb.gates", mod->gateArray(), false);
}

void TCompoundModInspector::writeBack()
{
    writeBackModule(this, static_cast<cModule*>(object));
}

//----------------------------------------------------------------------------------------------

TSimpleModInspector::TSimpleModInspector(cObject* obj, int typ, const char* geom, void* dat)
    : TInspector(obj, typ, geom, dat)
{
}

void TSimpleModInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_simplemodinspector");
}

void TSimpleModInspector::update()
{
    TInspector::update();
    cSimpleModule* mod = static_cast<cSimpleModule*>(object);
    updateModuleInfo(this, mod);
    setLabel(".nb.info.state.e", mod->moduleState() == 1 ? "Ready" : "Ended");
    // Stack figures apply only to a module that runs activity(). stackSize() includes the extra
    // part for the environment, so the module's own share is the difference: with 20000 in total
    // and 4000 extra the label reads "16000 + 4000 = 20000 bytes".
    if (mod->usesActivity()) {
        unsigned stack = mod->stackSize();
        unsigned extra = ev.extraStackForEnvir();
        char buf[128];
        snprintf(buf, sizeof(buf), "%u + %u = %u bytes", stack - extra, extra, stack);
        setLabel(".nb.info.stacksize.e", buf);
        snprintf(buf, sizeof(buf), "approx. %u bytes", mod->stackUsage());
        setLabel(".nb.info.stackused.e", buf);
    }
    else {
        // Written in the other case too, so that both labels always have a definite text.
        setLabel(".nb.info.stacksize.e", "n/a");
        setLabel(".nb.info.stackused.e", "n/a");
    }
    deleteInspectorListbox(".nb.params");
    fillInspectorListbox(".nb.params", mod->paramArray(), false);
    deleteInspectorListbox(".nb.gates");
    fillInspectorListbox(".nb.gates", mod->gateArray(), false);
    deleteInspectorListbox(".nb.vars");
    // The module itself is passed as the container here, unlike the parameter and gate lists,
    // which come from its arrays.
    fillInspectorListbox(".nb.vars", mod, false);
    deleteInspectorListbox(".nb.submods");
    fillModuleListbox(".nb.submods", mod);
}

void TSimpleModInspector::writeBack()
{
    writeBackModule(this, static_cast<cModule*>(object));
}

//----------------------------------------------------------------------------------------------

TGateInspector::TGateInspector(cObject* obj, int typ, const char* geom, void* dat) : TInspector(obj, typ, geom, dat) {}

void TGateInspector::createWindow()
{
    TInspector::createWindow();
    createWindowWithProc("create_gateinspector");
}

void TGateInspector::update()
{
    TInspector::update();
    cGate* gate = static_cast<cGate*>(object);
    setEntry(".main.name.e", gate->name());
    char id[32];
    snprintf(id, sizeof(id), "#%d", gate->id());
    setLabel(".main.id.e", id);
    setDisplayStringEntry(".main.dispstr.e", gate->hasDisplayString() ? gate->displayString().getString() : "");
    // Null both for a gate without a channel and for a channel of another class, as dynamic_cast
    // gives null in either case. The three channel entries then show 0.
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(gate->channel());
    setEntry(".main.delay.e", ch ? ch->delay() : 0.0);
    setEntry(".main.error.e", ch ? ch->error() : 0.0);
    setEntry(".main.datarate.e", ch ? ch->datarate() : 0.0);
    // Taken from the gate and not from the channel, so it is shown even when ch is null.
    setLabel(".main.trfinish.e", (double)gate->transmissionFinishes());
    setInspectLink(".main.from", gate->fromGate(), true, INSP_DEFAULT);
    setInspectLink(".main.to", gate->toGate(), true, INSP_DEFAULT);
}

// The name and display string are stored before the channel is looked at, so they are kept even
// when the method returns early for lack of channel values.
void TGateInspector::writeBack()
{
    cGate* gate = static_cast<cGate*>(object);
    std::string name = getEntry(".main.name.e");
    std::string dispstr = getEntry(".main.dispstr.e");
    double d = atof(getEntry(".main.delay.e").c_str());
    double e = atof(getEntry(".main.error.e").c_str());
    double r = atof(getEntry(".main.datarate.e").c_str());
    gate->setName(name.c_str());
    if (!dispstr.empty() || gate->hasDisplayString())
        gate->displayString().parse(dispstr.c_str());
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(gate->channel());
    // Three zeros are what update() shows when there is no cBasicChannel, so writing them back
    // unchanged must not create one. A delay of 0.5 with the other two at 0 does create it.
    if (!ch) {
        if (d == 0 && e == 0 && r == 0)
            return;
        ch = new cBasicChannel("channel");
        gate->setChannel(ch);
    }
    // Values out of range are clamped rather than refused.
    ch->setDelay(d < 0 ? 0 : d);
    // For example 1.5 becomes 1 and -0.2 becomes 0. The zero test above sees the values before
    // clamping, so a delay of -1 on a gate without a channel still creates one, with delay 0.
    ch->setError(e < 0 ? 0 : e > 1 ? 1 : e);
    ch->setDatarate(r < 0 ? 0 : r);
}

//----------------------------------------------------------------------------------------------
// Factories, at their places in "inspectorfactories".

namespace {

// False for a null pointer, and true for classes derived from T as well as for T itself.
template <class T> bool is(cObject* obj)
{
    return dynamic_cast<T*>(obj) != nullptr;
}

// Supplies what the factories below have in common, so that each adds only its test and its score.
// Insp needs a constructor with the four arguments passed on here.
template <class Insp> class TSimpleFactory : public cInspectorFactory {
public:
    using cInspectorFactory::cInspectorFactory;
    int inspectorType() override { return INSP_OBJECT; }
    // The object is not tested again here: supportsObject() must have accepted it, since the
    // inspectors cast it statically. The data pointer is passed on as it is; TContainerInspector
    // reads it as text.
    TInspector* createInspectorFor(cObject* obj, int type, const char* geometry, void* data) override
    {
        return new Insp(obj, type, geometry, data);
    }
};

class TParInspectorFactory : public TSimpleFactory<TParInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject* obj) override { return is<cPar>(obj); }
    double qualityAsDefault(cObject*) override { return 2.0; }
};

// A watch with a descriptor is refused here, which leaves it to the two factories that accept any
// object: TObjInspectorFactory at 1.0 and TContainerInspectorFactory at 0.9.
class TWatchInspectorFactory : public TSimpleFactory<TWatchInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    // A watch whose variable has a descriptor is better shown field by field.
    bool supportsObject(cObject* obj) override { return is<cWatchBase>(obj) && !hasDescriptor(obj); }
    double qualityAsDefault(cObject*) override { return 2.0; }
};

class TMessageInspectorFactory : public TSimpleFactory<TMessageInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject* obj) override { return is<cMessage>(obj); }
    double qualityAsDefault(cObject*) override { return 2.0; }
};

class TContainerInspectorFactory : public TSimpleFactory<TContainerInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject*) override { return true; }
    // Accepts any object but scores high only for the real containers. A cQueue gets 2.0 against
    // the 1.0 of TObjInspectorFactory, while any other object gets 0.9 and so ranks just below it.
    double qualityAsDefault(cObject* obj) override
    {
        return is<cArray>(obj) || is<cQueue>(obj) || is<cMessageHeap>(obj) || is<cDefaultList>(obj) ||
                       is<cSimulation>(obj)
                   ? 2.0
                   : 0.9;
    }
};

// The general fallback: it accepts any object, and its 1.0 lies below the scores of the factories
// for particular classes.
class TObjInspectorFactory : public TSimpleFactory<TObjInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject*) override { return true; }
    double qualityAsDefault(cObject*) override { return 1.0; }
};

class TGateInspectorFactory : public TSimpleFactory<TGateInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject* obj) override { return is<cGate>(obj); }
    double qualityAsDefault(cObject*) override { return 2.9; }
};

// A simple module is also a cModule, so TCompoundModInspectorFactory accepts it too. The score of
// 4.0 against 2.9 ranks this window first, and lowering it below 2.9 would reverse that.
class TSimpleModInspectorFactory : public TSimpleFactory<TSimpleModInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject* obj) override { return is<cSimpleModule>(obj); }
    double qualityAsDefault(cObject*) override { return 4.0; }
};

class TCompoundModInspectorFactory : public TSimpleFactory<TCompoundModInspector> {
public:
    using TSimpleFactory::TSimpleFactory;
    bool supportsObject(cObject* obj) override { return is<cModule>(obj); }
    double qualityAsDefault(cObject*) override { return 2.9; }
};

} // namespace

// A new inspector needs a factory class above and a registration here with a place of its own.
Register_InspectorFactory(TParInspectorFactory, INSPFACTORY_PAR);
Register_InspectorFactory(TWatchInspectorFactory, INSPFACTORY_WATCH);
Register_InspectorFactory(TMessageInspectorFactory, INSPFACTORY_MESSAGE);
Register_InspectorFactory(TContainerInspectorFactory, INSPFACTORY_CONTAINER);
Register_InspectorFactory(TObjInspectorFactory, INSPFACTORY_OBJ);
Register_InspectorFactory(TGateInspectorFactory, INSPFACTORY_GATE);
Register_InspectorFactory(TSimpleModInspectorFactory, INSPFACTORY_SIMPLEMOD);
Register_InspectorFactory(TCompoundModInspectorFactory, INSPFACTORY_COMPOUNDMOD);
