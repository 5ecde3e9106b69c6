// The inspectors and the zrx_ commands without a display: the script's widgets are stand-ins
// that keep what the program writes into them (an "unknown" handler over a Tcl array), the
// creation and list procedures record their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "environment/arglist.h"
#include "gui/inspectorfactory.h"
#include "gui/inspectorvisitors.h"
#include "gui/objinspectors.h"
#include "gui/structpanel.h"
#include "gui/tinspector.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/carray.h"
#include "kernel/cchannel.h"
#include "kernel/cdispstr.h"
#include "kernel/cenum.h"
#include "kernel/cfsm.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cmodpar.h"
#include "kernel/cqueue.h"
#include "kernel/cstlwatch.h"
#include "kernel/cstruct.h"
#include "kernel/ctypes.h"
#include "kernel/cwatch.h"
#include "kernelfixtures.h"
#include "stats/cksplit.h"
#include "stats/coutvector.h"
#include "stats/cstddev.h"
#include "tclinterp.h"
#include "testapp.h"
#include "testconfig.h"

// A message class with a descriptor that has a field of every type.
class GuiTestMsg : public cMessage {
public:
    // Reached through the outer descriptor's struct pointer and then read by a descriptor of its
    // own, which puts the nested block with "depth = 3" into the dump.
    struct Inner {
        int depth = 3;
    };
    int color = 1;
    Inner inner;
    long samples[3] = {10, 20, 30};
    // Far longer than the usual small text buffers, so a value cut off on its way to the field
    // dump or to the "value" subcommand shows at once.
    std::string note = std::string(5000, 'n');
    explicit GuiTestMsg(const char* name) : cMessage(name) {}
    // The name leads the inspectors to the descriptor registered for this class. Without the
    // override the object would pass for its base class, and the fields page would have nothing to
    // show.
    const char* className() const override { return "GuiTestMsg"; }
};

// Describes the single field of the nested struct, so the field and array indices are ignored
// throughout. The other accessors give null, 0 or false, which marks a plain scalar that cannot be
// written.
class GuiTestInnerDescriptor : public cStructDescriptor {
public:
    int getFieldCount() override { return 1; }
    const char* getFieldName(int) override { return "depth"; }
    int getFieldType(int) override { return FT_BASIC; }
    const char* getFieldTypeString(int) override { return "int"; }
    const char* getFieldEnumName(int) override { return nullptr; }
    int getArraySize(int) override { return 0; }
    bool getFieldAsString(int, int, char* buf, int bufsize) override
    {
        // The pointer must be the address of an Inner, as the outer descriptor's
        // getFieldStructPointer() returns it. The cast checks nothing at run time.
        long2string(static_cast<GuiTestMsg::Inner*>(getStruct())->depth, buf, bufsize);
        return true;
    }
    bool setFieldAsString(int, int, const char*) override { return false; }
    sFieldWrapper* getFieldWrapper(int, int) override { return nullptr; }
    const char* getFieldStructName(int) override { return nullptr; }
    void* getFieldStructPointer(int, int) override { return nullptr; }
};

// Gives one field to each kind the dump distinguishes, including fields without a readable value,
// a struct array without a pointer and a type code that is not known. The name, type and value
// functions have to agree on the same index for a field.
class GuiTestMsgDescriptor : public cStructDescriptor {
    GuiTestMsg* msg() { return static_cast<GuiTestMsg*>(getStruct()); }

public:
    // The values index the tables of names, types and type texts below, so a new field must take
    // the same place in all of them. FIELDS stays last because it doubles as the count, 8 here.
    enum { COLOR, CALLBACK, INNER, SAMPLES, NOTE, HOOKS, BLOBS, ODD, FIELDS };
    int getFieldCount() override { return FIELDS; }
    const char* getFieldName(int f) override
    {
        static const char* const names[] = {"color", "callback", "inner", "samples", "note", "hooks", "blobs", "odd"};
        // An index outside the table gives null, and the "name 99" subcommand turns that into "no
        // such field". The type tables below have no such check and expect a valid index.
        return f >= 0 && f < FIELDS ? names[f] : nullptr;
    }
    int getFieldType(int f) override
    {
        // The 42 for the last field matches none of the named types. The dump prints "(unknown
        // type)" for it, and the "type 7" subcommand answers "invalid".
        static const int types[] = {FT_BASIC, FT_SPECIAL,       FT_STRUCT,       FT_BASIC_ARRAY,
                                    FT_BASIC, FT_SPECIAL_ARRAY, FT_STRUCT_ARRAY, 42};
        return types[f];
    }
    const char* getFieldTypeString(int f) override
    {
        static const char* const types[] = {"int", "fnptr", "Inner", "long", "string", "hook", "Blob", "odd"};
        return types[f];
    }
    const char* getFieldEnumName(int f) override { return f == COLOR ? "GuiTestColor" : nullptr; }
    // 0 means that the field is not an array. The dump repeats an array field once per element,
    // which gives three lines for the samples, two for the hooks and one for the blobs.
    int getArraySize(int f) override { return f == SAMPLES ? 3 : f == HOOKS ? 2 : f == BLOBS ? 1 : 0; }
    // The return value tells whether there is a text at all. The callback, the hooks and the odd
    // field fall through to false, which the dump shows as "..." for the first two, while "value
    // 1" reports it as an error.
    bool getFieldAsString(int f, int i, char* buf, int bufsize) override
    {
        switch (f) {
        case COLOR:
            long2string(msg()->color, buf, bufsize);
            return true;
        case INNER:
            zrxstring2string("", buf, bufsize);
            return true;
        case SAMPLES:
            // The index is used unchecked, so it must be 0 to 2 when it gets here. The caller has
            // to compare it with getArraySize() first, which is why "value 3 3" and "value 3 -1"
            // are expected to fail.
            long2string(msg()->samples[i], buf, bufsize);
            return true;
        case NOTE:
            zrxstring2string(msg()->note.c_str(), buf, bufsize);
            return true;
        case BLOBS:
            zrxstring2string("blob", buf, bufsize);
            return true;
        }
        return false;
    }
    bool setFieldAsString(int, int, const char*) override { return false; }
    sFieldWrapper* getFieldWrapper(int, int) override { return nullptr; }
    const char* getFieldStructName(int f) override { return f == INNER ? "GuiTestInner" : f == BLOBS ? "Blob" : ""; }
    // For the blobs a struct name is given but no pointer. The dump then has nothing to descend
    // into and falls back on the text "blob".
    void* getFieldStructPointer(int f, int) override { return f == INNER ? &msg()->inner : nullptr; }
};

Register_Class(GuiTestMsgDescriptor);
Register_Class(GuiTestInnerDescriptor);

namespace {

// Widgets stand-ins: "<path> config -opt value" keeps the options, "<path> delete/insert/get"
// keep a text (inserts append: the program always empties first).
const char* const WIDGET_STANDINS = R"TCL(
proc unknown {args} {
    set w [lindex $args 0]
    if {[string index $w 0] ne "."} {
        error "invalid command name \"$w\""
    }
    switch -- [lindex $args 1] {
        config - configure {
            foreach {k v} [lrange $args 2 end] {set ::W($w,$k) $v}
        }
        delete {set ::W($w,text) ""}
        insert {append ::W($w,text) [lindex $args 3]}
        get {
            if {[info exists ::W($w,text)]} {return $::W($w,text)}
            return ""
        }
    }
    return ""
}
proc multicolumnlistbox_insert {l rowid data icon} {lappend ::L($l) [dict get $data name]}
proc multicolumnlistbox_deleteall {l} {set ::L($l) {}}
proc multicolumnlistbox_adddummyline {l} {lappend ::L($l) "(dummy)"}
proc get_icon_for_object {ref} {return ""}
namespace eval ridud::insp {}
proc ridud::insp::setdispstr {e text} {$e delete 0 end; $e insert 0 $text}
proc messagebox {title text icon type} {lappend ::messages $text; return ok}
proc wm {args} {if {[lindex $args 0] eq "title"} {set ::title([lindex $args 1]) [lindex $args 2]}}
proc raise {args} {}
proc focus {args} {}
proc destroy_inspector_toplevel {w} {lappend ::destroyed $w}
proc inspector_hostobjectdeleted {w} {lappend ::hostdeleted $w}
proc inputbox {title prompt varName} {lappend ::asked $prompt; upvar #0 $varName v; set v 5; return 1}
proc updateTreeManager {} {}
proc inspectorupdate_callback {} {}
set ::messages {}
set ::asked {}
set ::destroyed {}
set ::hostdeleted {}
)TCL";

class InspectorTest : public ::testing::Test {
protected:
    TestInterp tcl;
    TestInterp::Calls created;
    std::unique_ptr<TZorvaTkApp> app;
    std::optional<UserInterfaceGuard> installed;
    NetworkGuard cleanup;
    const char* argv[1] = {"zorvane"};

    // The order matters: the application needs its interpreter before it is installed and before
    // the commands are created. The recorders come last so that they replace the creation
    // procedures, and created.back() is then the most recently opened window.
    void SetUp() override
    {
        app.reset(new TZorvaTkApp(new ArgList(1, const_cast<char**>(argv)), new TestConfig));
        app->readOptions();
        app->setInterp(tcl.get());
        installed.emplace(app.get());
        createTkCommands(tcl.get());
        eval(WIDGET_STANDINS);
        for (const char* proc : {"create_objinspector", "create_containerinspector", "create_messageinspector",
                                 "create_watchinspector", "create_parinspector", "create_compoundmodinspector",
                                 "create_simplemodinspector", "create_gateinspector"})
            tcl.record(proc, &created);
    }
    void TearDown() override
    {
        // The inspectors go while the objects and the interpreter still exist.
        app->closeInspectors();
        installed.reset();
        // The application outlives this function, so it is parted from the interpreter here, once
        // the inspectors that used it are gone.
        app->setInterp(nullptr);
    }
    std::string eval(const std::string& script, int expectedCode = TCL_OK) { return tcl.eval(script, expectedCode); }
    // Making the text also makes the object known to the commands. An address printed by hand in
    // the same form is refused, as the test of forged references shows.
    std::string ref(cObject* obj) { return ptrToStr(obj); }
    // What the stand-in widget of an inspector window holds.
    std::string text(const std::string& win, const char* path) { return eval("set ::W(" + win + path + ",text)"); }
    // Reads what the program last configured for this option. An option that was not set makes the
    // script fail, so a missing update is reported rather than read as empty.
    std::string option(const std::string& win, const char* path, const char* opt = "-text")
    {
        return eval("set ::W(" + win + path + "," + opt + ")");
    }
    // Stands for the user typing into a field. The variable is set through the C interface and not
    // by a script, so brackets, braces and dollar signs in the value arrive untouched.
    void setText(const std::string& win, const char* path, const std::string& value)
    {
        Tcl_SetVar2(tcl.get(), "::W", (win + path + ",text").c_str(), value.c_str(), TCL_GLOBAL_ONLY);
    }
    // A list box that was not filled yet has no array element, and it comes back as an empty list
    // just like one that was emptied.
    std::vector<std::string> list(const std::string& path)
    {
        Tcl_Obj* l = Tcl_GetVar2Ex(tcl.get(), "::L", path.c_str(), TCL_GLOBAL_ONLY);
        std::vector<std::string> items;
        int n = 0;
        Tcl_Obj** elems = nullptr;
        if (l && Tcl_ListObjGetElements(tcl.get(), l, &n, &elems) == TCL_OK)
            for (int i = 0; i < n; i++)
                items.push_back(Tcl_GetString(elems[i]));
        return items;
    }
    // Returns the window name, such as ".ptr...-1", or an empty text when no inspector could be
    // opened. Type 0 leaves the choice to the factories' qualities.
    std::string inspect(cObject* obj, const std::string& type = "0")
    {
        return eval("zrx_inspect " + ref(obj) + " " + type);
    }
    // Asks for the choice alone and opens nothing, so it can be used for types that have no window
    // in this setting.
    std::string factoryName(cObject* obj, int type)
    {
        cInspectorFactory* f = findInspectorFactoryFor(obj, type);
        return f ? f->name() : "none";
    }
};

// A factory that stands in for one of another window class, or that tests the choice.
class StandInFactory : public cInspectorFactory {
    std::function<bool(cObject*)> supports;
    int type;
    double quality;

public:
    // The predicate, type and quality are handed in, so a test can build a tie, a loser or a
    // winner without a class of its own.
    StandInFactory(const char* name, std::function<bool(cObject*)> s, int t, double q)
        : cInspectorFactory(name), supports(std::move(s)), type(t), quality(q)
    {
    }
    bool supportsObject(cObject* obj) override { return supports(obj); }
    int inspectorType() override { return type; }
    double qualityAsDefault(cObject*) override { return quality; }
    // Opens nothing: these factories exist to be found and compared, not to make windows.
    TInspector* createInspectorFor(cObject*, int, const char*, void*) override { return nullptr; }
};

// Puts a stand-in at a free place of the factory list for the scope; a place already taken
// (by the real factory) is left alone.
class StandInPlace {
    // -1 means that nothing was added, so the destructor has nothing to take back.
    int place = -1;

public:
    // Takes over the factory in both cases: it is either put into the list or deleted at once
    // because the place is taken. The caller must not use the pointer afterwards.
    StandInPlace(int at, StandInFactory* f)
    {
        cArray* list = inspectorfactories.instance();
        if (at < list->items() && list->get(at)) {
            delete f;
            return;
        }
        place = list->addAt(at, f);
    }
    ~StandInPlace()
    {
        if (place >= 0)
            delete inspectorfactories.instance()->remove(place);
    }
};

template <class T> bool is(cObject* obj)
{
    return dynamic_cast<T*>(obj) != nullptr;
}

TEST_F(InspectorTest, EveryCommandIsRegisteredAndChecksItsArgumentCount)
{
    // The number guards against commands added or dropped unnoticed. It has to change with the
    // registrations, and a new command should get a row below.
    EXPECT_EQ(eval("llength [info commands zrx_*]"), "69");
    // Commands that would quit the program or start a run can be listed too, because the argument
    // count is checked before they do anything. The error text is compared whole.
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"zrx_newnetwork", "wrong argcount"},
        {"zrx_newrun 1 2", "wrong argcount"},
        {"zrx_createsnapshot", "wrong argcount"},
        {"zrx_exitzorvane x", "wrong argcount"},
        {"zrx_onestep x", "wrong argcount"},
        {"zrx_run normal 1", "wrong argcount"},
        {"zrx_onestepinmodule", "wrong argcount"},
        {"zrx_onestepinmodule a b c", "wrong argcount"},
        {"zrx_set_run_mode", "wrong argcount"},
        {"zrx_set_run_until 1", "wrong argcount"},
        {"zrx_set_run_until_module a b", "wrong argcount"},
        {"zrx_rebuild x", "wrong argcount"},
        {"zrx_start_all x", "wrong argcount"},
        {"zrx_finish_simulation x", "wrong argcount"},
        {"zrx_loadlib", "wrong argcount"},
        {"zrx_getrunnumber x", "wrong argcount"},
        {"zrx_getnetworktype x", "wrong argcount"},
        {"zrx_getinisectionnames x", "wrong argcount"},
        {"zrx_getinientryasstring a", "wrong argcount"},
        {"zrx_getfilename", "wrong argcount"},
        {"zrx_getobjectfullname", "wrong argcount"},
        {"zrx_getobjectfullpath", "wrong argcount"},
        {"zrx_getobjectclassname", "wrong argcount"},
        {"zrx_getobjectbaseclass", "wrong argcount"},
        {"zrx_getobjectid", "wrong argcount"},
        {"zrx_getobjectinfostring", "wrong argcount"},
        {"zrx_getobjectfield ptr0", "wrong argcount"},
        {"zrx_getchildobjects", "wrong argcount"},
        {"zrx_getnumchildobjects", "wrong argcount"},
        {"zrx_haschildobjects", "wrong argcount"},
        {"zrx_getsubobjects ptr0", "wrong argcount"},
        {"zrx_getsubobjectsfilt ptr0 a {} {} 10", "wrong argcount"},
        {"zrx_getsimulationstate x", "wrong argcount"},
        {"zrx_stopsimulation x", "wrong argcount"},
        {"zrx_simulationisstopping x", "wrong argcount"},
        {"zrx_getsimoption", "wrong argcount"},
        {"zrx_setsimoption a", "wrong argcount"},
        {"zrx_getstringhashcode", "wrong argcount"},
        {"zrx_displaystring x", "wrong argcount"},
        {"zrx_displaystring x parse", "wrong argcount for parse"},
        {"zrx_displaystring x ptrparse", "wrong argcount for ptrparse"},
        {"zrx_displaystring x getTagArg t", "wrong argcount for getTagArg"},
        {"zrx_displaystring x nosuch", "bad command"},
        {"zrx_hsb_to_rgb", "wrong argcount"},
        {"zrx_modulebypath", "wrong argcount"},
        {"zrx_getmodulepar ptr0", "wrong argcount"},
        {"zrx_setmodulepar ptr0 a", "wrong argcount"},
        {"zrx_fesmsgs", "wrong argcount"},
        {"zrx_sortfesandgetrange x", "wrong argcount"},
        {"zrx_msgarrtimefromnow", "wrong argcount"},
        {"zrx_patmatch a", "wrong argcount"},
        {"zrx_inspect ptr0", "wrong argcount"},
        {"zrx_supported_insp_types", "wrong argcount"},
        {"zrx_inspectbyname a b", "wrong argcount"},
        {"zrx_updateinspector", "wrong argcount"},
        {"zrx_writebackinspector", "wrong argcount"},
        {"zrx_deleteinspector", "wrong argcount"},
        {"zrx_markinspectorfordeletion", "wrong argcount"},
        {"zrx_inspmarkedfordeletion", "wrong argcount"},
        {"zrx_updateinspectors x", "wrong argcount"},
        {"zrx_inspectortype", "wrong argcount"},
        {"zrx_inspectorcommand", "wrong argcount"},
        {"zrx_hasdescriptor", "wrong argcount"},
        {"zrx_object_nullpointer x", "wrong argcount"},
        {"zrx_object_simulation x", "wrong argcount"},
        {"zrx_object_systemmodule x", "wrong argcount"},
        {"zrx_object_messagequeue x", "wrong argcount"},
        {"zrx_object_networks x", "wrong argcount"},
        {"zrx_object_moduletypes x", "wrong argcount"},
        {"zrx_object_channeltypes x", "wrong argcount"},
        {"zrx_object_functions x", "wrong argcount"},
        {"zrx_object_classes x", "wrong argcount"},
        {"zrx_loadnedfile", "1 arg expected"},
        {"zrx_colorizeimage a b", "3 args expected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.call, TCL_ERROR), c.error) << c.call;
}

// What the commands without an object of their own return, and the id of a gate.
TEST_F(InspectorTest, RegistryTypeAndPlainCommandResults)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    cGate* gate = top->addGate("g", 'O');
    cMessage msg("m");
    // Type arguments work both ways: a number gives the name, and a name gives the number, as "As
    // Graphics" gives 2. Names are compared with their case, and 4 is past the end of the table.
    struct Case {
        std::string call;
        int code;
        std::string result;
    } cases[] = {
        {"zrx_inspectortype all", TCL_OK, "{(default)} {As Object} {As Graphics} {Module output} "},
        {"zrx_inspectortype 0", TCL_OK, "(default)"},
        {"zrx_inspectortype 3", TCL_OK, "Module output"},
        {"zrx_inspectortype 4", TCL_ERROR, "unrecognized inspector type"},
        {"zrx_inspectortype {As Graphics}", TCL_OK, "2"},
        {"zrx_inspectortype {as graphics}", TCL_ERROR, "unrecognized inspector type"},
        {"zrx_inspectortype All", TCL_ERROR, "unrecognized inspector type"},
        {"zrx_object_nullpointer", TCL_OK, "ptr0"},
        {"zrx_getobjectfullname [zrx_object_moduletypes]", TCL_OK, "module-types"},
        {"zrx_getobjectfullname [zrx_object_channeltypes]", TCL_OK, "channel-types"},
        {"zrx_getobjectfullname [zrx_object_functions]", TCL_OK, "functions"},
        {"zrx_getobjectfullname [zrx_object_classes]", TCL_OK, "classes"},
        {"zrx_object_moduletypes", TCL_OK, ref(modtypes.instance())},
        {"zrx_object_channeltypes", TCL_OK, ref(channeltypes.instance())},
        {"zrx_object_functions", TCL_OK, ref(functions.instance())},
        {"zrx_object_classes", TCL_OK, ref(classes.instance())},
        {"zrx_start_all", TCL_OK, ""},
        {"zrx_getobjectid " + ref(gate), TCL_OK, ""},
        {"zrx_getobjectid " + ref(&msg), TCL_OK, ""},
        {"zrx_getobjectid " + ref(top), TCL_OK, std::to_string(top->id())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.call, c.code), c.result) << c.call;
    // The box comes from zrx_start_all, which still returns normally. The braces appear because
    // the list holds one element with a space in it.
    EXPECT_EQ(eval("set ::messages"), "{Not implemented}");

    // A library that cannot be loaded: the loader's text follows the file name actually tried.
    std::string failed = eval("zrx_loadlib ./no/such/library", TCL_ERROR);
    // Finding the text at position 0 makes this a starts-with test. The rest comes from the
    // system's loader and varies, while the ".so" shows that the suffix was added to the name
    // given.
    EXPECT_EQ(failed.rfind("Cannot load library './no/such/library.so': ", 0), 0u) << failed;
}

TEST_F(InspectorTest, StaleAndForgedReferencesNeverReachAnObject)
{
    cQueue* q = new cQueue("q");
    std::string stale = ref(q);
    std::string staleWin = "." + stale + "-1";
    eval("zrx_inspect " + stale + " 1");
    // From here on the saved text points to a destroyed object, while an inspector had been open
    // for it. Both the text and the window name must stop resolving.
    delete q;
    cQueue live("live");
    char forgedRef[64];
    // The address is real and the form is right, but no command has handed it out for this object
    // yet. It must be refused all the same, so the check cannot rest on the form alone.
    snprintf(forgedRef, sizeof(forgedRef), "ptr%p", (void*)&live);
    std::string forged = forgedRef;
    // Four ways to be wrong: an object that is gone, one that was not handed out, no number after
    // the prefix, and no prefix. Window names built from them must fail as well, since they carry
    // the same reference.
    for (const std::string& r : {stale, forged, std::string("ptrzz"), std::string("0x1234")}) {
        for (const char* cmd : {"zrx_getobjectfullname", "zrx_getobjectclassname", "zrx_getchildobjects",
                                "zrx_getobjectinfostring", "zrx_supported_insp_types", "zrx_msgarrtimefromnow"})
            EXPECT_EQ(eval(std::string(cmd) + " " + r, TCL_ERROR), "null or malformed pointer") << cmd << " " << r;
        EXPECT_EQ(eval("zrx_getobjectfield " + r + " fullName", TCL_ERROR), "null or malformed pointer");
        EXPECT_EQ(eval("zrx_getsubobjectsfilt " + r + " a {} {} 10 {}", TCL_ERROR), "null or malformed pointer");
        EXPECT_EQ(eval("zrx_inspect " + r + " 0", TCL_ERROR), "null or malformed pointer");
        EXPECT_EQ(eval("zrx_displaystring " + r + " ptrparse arr", TCL_ERROR), "null or malformed pointer");
        std::string win = "." + r + "-1";
        for (const char* cmd :
             {"zrx_updateinspector", "zrx_writebackinspector", "zrx_deleteinspector", "zrx_markinspectorfordeletion",
              "zrx_inspmarkedfordeletion", "zrx_hasdescriptor", "zrx_onestepinmodule", "zrx_set_run_until_module"})
            EXPECT_EQ(eval(std::string(cmd) + " " + win, TCL_ERROR), "wrong inspectorname string") << cmd << " " << r;
        EXPECT_EQ(eval("zrx_inspectorcommand " + win + " count", TCL_ERROR), "wrong inspectorname string");
    }
    // The deleted queue's inspector went with it; its window name is stale too.
    EXPECT_EQ(eval("set ::hostdeleted"), staleWin);
    // Deleting the queue also took its inspector off the application's list, so a later update of
    // all windows does not meet it.
    EXPECT_TRUE(app->getInspectors().empty());
    // A live object without an open inspector of that type.
    EXPECT_EQ(eval("zrx_updateinspector ." + ref(&live) + "-1", TCL_ERROR), "no such inspector window");
    EXPECT_EQ(eval("zrx_updateinspector nodash", TCL_ERROR), "wrong inspectorname string");
}

TEST_F(InspectorTest, WritingBackAfterTheObjectWasDeletedIsRefused)
{
    cMessage* msg = new cMessage("m");
    std::string win = inspect(msg);
    ASSERT_EQ(win, "." + ref(msg) + "-1");
    // An edit is pending in the window when the message is deleted. Writing it back has to fail at
    // the name, before the freed message is touched.
    setText(win, ".nb.info.name.e", "renamed");
    delete msg;
    EXPECT_EQ(eval("zrx_writebackinspector " + win, TCL_ERROR), "wrong inspectorname string");
    EXPECT_EQ(eval("zrx_inspectorcommand " + win + " count", TCL_ERROR), "wrong inspectorname string");
    EXPECT_EQ(eval("set ::destroyed"), win);
}

TEST_F(InspectorTest, WindowNamesAndTitlesAreKeptWhole)
{
    cQueue q("q");
    std::string win = inspect(&q);
    // "." + "ptr" + a 64-bit pointer + "-1": longer than 24 characters on this platform.
    EXPECT_EQ(win, "." + ref(&q) + "-1");
    EXPECT_GE(win.size(), 18u);
    cObject* obj;
    int type;
    // Splits the window name into the reference and the type number after the dash. On failure the
    // object comes back as null, as the last check of this block shows.
    ASSERT_TRUE(splitInspectorName(win.c_str(), obj, type));
    EXPECT_EQ(obj, &q);
    EXPECT_EQ(type, 1);
    // A full 64-bit pointer text is longer than 24 characters; unknown, it resolves to nothing.
    EXPECT_FALSE(splitInspectorName(".ptr0xffffffffffffffff-123456789", obj, type));
    EXPECT_EQ(obj, nullptr);

    // Paths of 45 characters show whole, of 46 by their last 40 after " ...".
    size_t prefix = cQueue("x").fullPath().size() - 1;
    for (size_t len : {45u, 46u, 300u}) {
        // The name fills up what the prefix leaves: len - prefix - 1 letters plus the final "Z",
        // which makes the path exactly len long. The "Z" reveals a title cut at the wrong end.
        cQueue named(std::string(len - prefix - 1, 'a').append("Z").c_str());
        std::string path = named.fullPath();
        ASSERT_EQ(path.size(), len);
        std::string w = inspect(&named);
        std::string title = eval("set ::title(" + w + ")");
        // At 45 characters the path appears whole. At 46 the title shows "..." and the last 40, so
        // the first 6 are dropped, and at 300 the first 260; the info bar below keeps the full
        // path in every case.
        if (len == 45)
            EXPECT_EQ(title, "(cQueue) " + path);
        else
            EXPECT_EQ(title, "(cQueue) ..." + path.substr(len - 40));
        EXPECT_EQ(option(w, ".infobar.name"), "(cQueue) " + path + "  (" + ref(&named) + ")");
        // The queue lives for one round of the loop, so its window is closed while the object
        // still exists.
        app->deleteInspector(app->findInspectorByWindow(w.c_str()));
    }
}

TEST_F(InspectorTest, FactoryChoice)
{
    TestModule net("net", 1);
    cModule* simple = addModule<ScriptedModule>(nullptr, "s");
    cQueue queue("q");
    cArray array("a");
    cMessage msg("m");
    cPar par("p");
    cGate* gate = simple->addGate("g", 'O');
    int x = 0;
    std::unique_ptr<cWatchBase> watch(new cGenericAssignableWatch<int>("x", x));
    std::vector<int> v{1, 2};
    std::unique_ptr<cStdVectorWatcher<int>> vwatch(new cStdVectorWatcher<int>("v", v));
    cFSM fsm("fsm");

    // The graphical windows come from other files; a stand-in takes their place if they are absent.
    StandInPlace graphical(INSPFACTORY_GRAPHICALMOD,
                           new StandInFactory("TGraphicalModWindowFactory", is<cModule>, INSP_GRAPHICAL, 3.0));
    StandInPlace gateWindow(INSPFACTORY_GRAPHICALGATE,
                            new StandInFactory("TGraphicalGateWindowFactory", is<cGate>, INSP_GRAPHICAL, 3.0));
    // Type 0 picks the highest quality: a simple module gets its own inspector, 4.0 against the
    // graphical 3.0, while for the network the graphical 3.0 beats 2.9. A type other than 0
    // narrows the choice to factories of that type.
    struct Case {
        cObject* obj;
        int type;
        const char* factory;
    } cases[] = {
        {simple, 0, "TSimpleModInspectorFactory"},
        {&net, 0, "TGraphicalModWindowFactory"},
        {&net, 1, "TCompoundModInspectorFactory"},
        {simple, 2, "TGraphicalModWindowFactory"},
        {&queue, 0, "TContainerInspectorFactory"},
        {&array, 0, "TContainerInspectorFactory"},
        {&simulation.msgQueue, 0, "TContainerInspectorFactory"},
        {&simulation, 0, "TContainerInspectorFactory"},
        {watch.get(), 0, "TWatchInspectorFactory"},
        {vwatch.get(), 0, "TObjInspectorFactory"}, // 1.0 beats the container's 0.9
        {&fsm, 0, "TObjInspectorFactory"},
        {&msg, 0, "TMessageInspectorFactory"},
        {&par, 0, "TParInspectorFactory"},
        {gate, 0, "TGraphicalGateWindowFactory"},
        {gate, 1, "TGateInspectorFactory"},
        {&msg, 3, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(factoryName(c.obj, c.type), c.factory) << c.obj->fullPath() << " type " << c.type;

    // A factory with the same quality later in the list loses; one with 0 never wins.
    {
        // The tie has the 2.0 of the message inspector but stands later in the list, so a newcomer
        // must be strictly better to win. With 2.5 it does, even from the last place.
        StandInPlace tie(20, new StandInFactory("Tie", is<cMessage>, INSP_OBJECT, 2.0));
        // A quality of 0 counts as no offer, although this factory supports the message and would
        // be the one of its type.
        StandInPlace zero(21, new StandInFactory("Zero", is<cMessage>, INSP_MODULEOUTPUT, 0.0));
        EXPECT_EQ(factoryName(&msg, 1), "TMessageInspectorFactory");
        EXPECT_EQ(factoryName(&msg, 3), "none");
        StandInPlace better(22, new StandInFactory("Better", is<cMessage>, INSP_OBJECT, 2.5));
        EXPECT_EQ(factoryName(&msg, 0), "Better");
    }

    // No factory of type 2 supports a message: the user is told.
    if (factoryName(&msg, 2) == "none") {
        EXPECT_EQ(inspect(&msg, "2"), "");
        EXPECT_EQ(eval("lindex $::messages end"), "Class `cMessage' has no associated inspectors.");
    }
    EXPECT_EQ(eval("zrx_supported_insp_types " + ref(&msg)), "{As Object}");
    EXPECT_EQ(inspect(&msg, "{As Object}"), "." + ref(&msg) + "-1");
    EXPECT_EQ(eval("zrx_inspect " + ref(&msg) + " {No such}", TCL_ERROR), "unrecognized inspector type");
    // The windows are closed while the objects they show are still alive, most of them being local
    // to this test.
    app->closeInspectors();
    delete simple;
}

// Inspector type arguments: a code goes to the factories, which tell the user when none serves
// it; a name must be in the type table.
TEST_F(InspectorTest, TypeCodesReachTheFactoriesAndOnlyUnknownNamesAreRefused)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    const std::string none = "Class `cCompoundModule' has no associated inspectors.";
    // A text that begins with a digit is taken as a number, so "42abc" reaches the factories as a
    // code and ends in the message box. "-1" does not begin with one, is looked up as a name and
    // is refused without a box.
    struct Case {
        std::string call;
        int code;
        std::string result;
        std::string message; // the message box shown, if any
    } cases[] = {
        {"zrx_inspect " + ref(top) + " 7", TCL_OK, "", none},
        {"zrx_inspect " + ref(top) + " 42abc", TCL_OK, "", none},
        {"zrx_inspect " + ref(top) + " 1", TCL_OK, "." + ref(top) + "-1", ""},
        {"zrx_inspect " + ref(top) + " {Module fun}", TCL_ERROR, "unrecognized inspector type", ""},
        {"zrx_inspect " + ref(top) + " -1", TCL_ERROR, "unrecognized inspector type", ""},
        {"zrx_inspectbyname top cCompoundModule 7", TCL_OK, "", none},
        {"zrx_inspectbyname top cCompoundModule {Module fun}", TCL_ERROR, "unrecognized inspector type", ""},
    };
    for (const Case& c : cases) {
        // Emptied before each call, so that the last message is an empty text when the call showed
        // no box.
        eval("set ::messages {}");
        EXPECT_EQ(eval(c.call, c.code), c.result) << c.call;
        EXPECT_EQ(eval("lindex $::messages end"), c.message) << c.call;
    }
    // Of all the calls above, the one with type 1 opened a window.
    EXPECT_EQ(app->getInspectors().size(), 1u);
}

// The list as the start-up registrations leave it: every factory at its place, with its type and
// its quality for an object it supports.
TEST_F(InspectorTest, EveryFactoryAtItsPlaceWithItsTypeAndQuality)
{
    TestModule net("net", 1);
    cModule* simple = addModule<ScriptedModule>(nullptr, "s");
    cGate* gate = simple->addGate("g", 'O');
    cPar par("p");
    int x = 0;
    cGenericAssignableWatch<int> watch("x", x);
    cMessage msg("m");
    cQueue queue("q");
    cObject plain("o");
    cOutVector vec("v");
    cKSplit ksplit("k");
    cStdDev stat("s");
    // The rows follow the order of the factory list itself, since row i is compared with place i.
    // The object in a row is one that the factory supports, because the quality is asked for it.
    struct Row {
        const char* name;
        int type;
        cObject* obj;
        double quality;
    } rows[] = {
        {"TParInspectorFactory", INSP_OBJECT, &par, 2.0},
        {"TWatchInspectorFactory", INSP_OBJECT, &watch, 2.0},
        {"TMessageInspectorFactory", INSP_OBJECT, &msg, 2.0},
        {"TContainerInspectorFactory", INSP_OBJECT, &queue, 2.0},
        {"TObjInspectorFactory", INSP_OBJECT, &plain, 1.0},
        {"TGraphicalGateWindowFactory", INSP_GRAPHICAL, gate, 3.0},
        {"TGateInspectorFactory", INSP_OBJECT, gate, 2.9},
        {"TSimpleModInspectorFactory", INSP_OBJECT, simple, 4.0},
        {"TCompoundModInspectorFactory", INSP_OBJECT, &net, 2.9},
        {"TGraphicalModWindowFactory", INSP_GRAPHICAL, &net, 3.0},
        {"TModuleWindowFactory", INSP_MODULEOUTPUT, &net, 2.9},
        {"TOutVectorWindowFactory", INSP_GRAPHICAL, &vec, 3.0},
        {"THistogramWindowFactory", INSP_GRAPHICAL, &ksplit, 3.0},
        {"TStatisticInspectorFactory", INSP_OBJECT, &stat, 2.0},
    };
    cArray* list = inspectorfactories.instance();
    // This must stop the test on a mismatch, as the loop below uses the list's length to index the
    // rows.
    ASSERT_EQ(list->items(), (int)(sizeof(rows) / sizeof(rows[0])));
    for (int i = 0; i < list->items(); i++) {
        // The list stores plain objects, so the factory has to be cast back. A gap in the list
        // would give null, which the next line catches before it is used.
        cInspectorFactory* f = static_cast<cInspectorFactory*>(list->get(i));
        ASSERT_NE(f, nullptr) << i;
        EXPECT_STREQ(f->name(), rows[i].name) << i;
        EXPECT_EQ(f->inspectorType(), rows[i].type) << rows[i].name;
        EXPECT_TRUE(f->supportsObject(rows[i].obj)) << rows[i].name;
        EXPECT_DOUBLE_EQ(f->qualityAsDefault(rows[i].obj), rows[i].quality) << rows[i].name;
    }
    // The container factory takes anything, but below the object inspector's quality.
    EXPECT_DOUBLE_EQ(static_cast<cInspectorFactory*>(list->get(INSPFACTORY_CONTAINER))->qualityAsDefault(&plain), 0.9);
    // Factories for one class refuse others, unlike the container factory, which accepts the plain
    // object above.
    EXPECT_FALSE(static_cast<cInspectorFactory*>(list->get(INSPFACTORY_PAR))->supportsObject(&msg));
    delete simple;
}

TEST_F(InspectorTest, FilteredSearchByCategoryPatternAndOrder)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    cModule* sub = addModule<ScriptedModule>(top, "sub");
    cQueue* queue;
    cOutVector* vec;
    cStdDev* stat;
    cMessage* msg;
    cFSM* fsm;
    cArray* other;
    cWatchBase* watch;
    int x = 5;
    {
        // Objects created while this guard stands belong to the submodule, which gives them paths
        // such as "top.sub.queue". The block ends before the gates and the parameter are added
        // through the modules.
        ContextGuard in(sub);
        queue = new cQueue("queue");
        vec = new cOutVector("vec");
        stat = new cStdDev("stat");
        msg = new cMessage("msg");
        fsm = new cFSM("fsm");
        other = new cArray("other");
        watch = new cGenericAssignableWatch<int>("x", x);
    }
    sub->addPar("delay");
    cGate* gate = sub->addGate("out", 'O');
    cGate* in = top->addGate("in", 'I');
    cBasicChannel* channel = new cBasicChannel("channel");
    // The channel is handed over with the connection. It is found through it in the search below,
    // and it is not among the objects deleted at the end.
    gate->connectTo(in, channel);
    cObject* param = sub->paramArray()->get(0);

    // Builds the command with a limit of 1000 and turns the references in the answer back into
    // pointers. The patterns go in braces so that the script does not substitute anything in them.
    auto found = [&](const std::string& cats, const std::string& cls = "", const std::string& name = "",
                     const std::string& order = "") {
        std::string r = eval("zrx_getsubobjectsfilt " + ref(top) + " " + cats + " {" + cls + "} {" + name + "} 1000 {" +
                             order + "}");
        std::vector<cObject*> objs;
        Tcl_Obj* l = Tcl_NewStringObj(r.c_str(), -1);
        // Splitting the answer converts the value into a list in place, and the element pointers
        // stay valid as long as it lives. The reference is therefore held until the loop has
        // copied what it needs.
        Tcl_IncrRefCount(l);
        int n;
        Tcl_Obj** e;
        Tcl_ListObjGetElements(nullptr, l, &n, &e);
        for (int i = 0; i < n; i++)
            objs.push_back(strToPtr(Tcl_GetString(e[i])));
        Tcl_DecrRefCount(l);
        return objs;
    };
    using Set = std::vector<cObject*>;
    // Orders by address, which makes lists comparable where the order of the search is not the
    // point.
    auto sorted = [](Set s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ(sorted(found("m")), sorted({top, sub}));
    EXPECT_EQ(sorted(found("q")), sorted({queue}));
    // The watch answers to two categories: it is found here and again under "v". Letters can be
    // combined, and "mq" gives modules and queue together.
    EXPECT_EQ(sorted(found("s")), sorted({vec, stat, watch}));
    EXPECT_EQ(sorted(found("g")), sorted({msg}));
    EXPECT_EQ(sorted(found("v")), sorted({fsm, watch}));
    EXPECT_EQ(sorted(found("p")), sorted({param}));
    EXPECT_EQ(sorted(found("c")), sorted({gate, in, channel}));
    EXPECT_EQ(sorted(found("mq")), sorted({top, sub, queue}));
    // Other library objects may turn up in this category as well, so the result is not compared
    // whole. The test asks for the array and for the absence of the objects that have a category
    // of their own.
    Set others = found("o");
    EXPECT_NE(std::find(others.begin(), others.end(), other), others.end());
    for (cObject* o : {(cObject*)top, (cObject*)queue, (cObject*)msg, (cObject*)fsm, (cObject*)param, (cObject*)gate,
                       (cObject*)vec, (cObject*)stat, (cObject*)watch})
        EXPECT_EQ(std::find(others.begin(), others.end(), o), others.end()) << o->className();
    Set all = found("a");
    EXPECT_EQ(all.front(), top); // the object itself first
    // Both sides must find the same number: the pattern matches the full path, and "a" next to
    // another letter still means everything.
    EXPECT_EQ(sorted(found("a", "", "*.sub.*")).size(), sorted(found("ma", "", "top.sub.*")).size());
    EXPECT_EQ(found("a", "cqueue"), Set{queue}); // case-insensitive
    // The pattern has no wildcard, so it fits the submodule's path but not "top.sub.msg", although
    // messages are searched too. Case makes no difference.
    EXPECT_EQ(found("mg", "", "TOP.SUB"), Set{sub});
    EXPECT_EQ(found("m", "", "", "Full name"), (Set{top, sub}));
    // The category letters name the queue first, yet the message leads in both orders: "msg" sorts
    // before "queue" and cMessage before cQueue.
    EXPECT_EQ(found("qg", "", "", "Name"), (Set{msg, queue}));
    EXPECT_EQ(found("qg", "", "", "Class"), (Set{msg, queue}));
    for (const char* order : {"", "Name", "Full name", "Class"}) // a search that finds nothing, in every order
        EXPECT_EQ(found("a", "NoSuchClass", "", order), Set{}) << order;
    // The limit of 1 leaves the starting object, which comes first. The answer ends in a space
    // because one follows each reference.
    EXPECT_EQ(eval("zrx_getsubobjectsfilt " + ref(top) + " a {} {} 1 {}"), ref(top) + " ");
    EXPECT_EQ(eval("zrx_getsubobjectsfilt " + ref(top) + " a {} {} 0 {}", TCL_ERROR),
              "maxcount must be a nonzero integer");
    EXPECT_EQ(eval("zrx_getsubobjectsfilt " + ref(top) + " a {} {} 10 Size", TCL_ERROR), "wrong sort criteria");
    EXPECT_NE(eval("zrx_getsubobjectsfilt " + ref(top) + " a {a{b} {} 10 {}", TCL_ERROR), "");

    // Children and the inspect-by-name search.
    EXPECT_EQ(eval("zrx_haschildobjects " + ref(queue)), "0");
    EXPECT_EQ(eval("zrx_haschildobjects " + ref(sub)), "1");
    EXPECT_EQ(eval("zrx_inspectbyname top.sub.queue cQueue 1"), "");
    EXPECT_NE(app->findInspector(queue, 1), nullptr);
    // The path fits but the class does not, so no window is added. The command succeeds without
    // opening anything, and the count below stays at 1.
    EXPECT_EQ(eval("zrx_inspectbyname top.sub.queue cArray 1"), "");
    EXPECT_EQ(app->getInspectors().size(), 1u);
    EXPECT_EQ(eval("zrx_inspectbyname top.sub.queue cQueue Nonsense", TCL_ERROR), "unrecognized inspector type");
    // The inspectors go first, then the objects created above are deleted by hand before the
    // fixture's guard clears the network.
    app->closeInspectors();
    delete watch;
    delete other;
    delete fsm;
    delete msg;
    delete stat;
    delete vec;
    delete queue;
}

TEST_F(InspectorTest, ObjectFieldsAndDisplayStrings)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    top->displayString().parse("i=block/app,red;p=10,20");
    cGate* gate = top->addGate("g", 'O');
    cMessage msg("m", 7);
    msg.setLength(1000);
    cQueue queue("q");
    queue.insert(new cMessage("a"));
    // One field name can mean different things: "length" is the message's own length but the
    // number of items for the queue, and the gate refuses it. A field the class lacks is an error
    // and not an empty text.
    struct Case {
        cObject* obj;
        const char* field;
        int code;
        std::string result;
    } cases[] = {
        {top, "fullPath", TCL_OK, "top"},
        {top, "className", TCL_OK, "cCompoundModule"},
        {top, "displayString", TCL_OK, "i=block/app,red;p=10,20"},
        {top, "backgroundDisplayString", TCL_OK, ""},
        {gate, "displayString", TCL_OK, ""},
        {&msg, "kind", TCL_OK, "7"},
        {&msg, "length", TCL_OK, "1000"},
        {&queue, "length", TCL_OK, "1"},
        {&queue, "kind", TCL_ERROR, "no such field in this object"},
        {&queue, "displayString", TCL_ERROR, "no such field in this object"},
        {&msg, "backgroundDisplayString", TCL_ERROR, "no such field in this object"},
        {gate, "length", TCL_ERROR, "no such field in this object"},
        {top, "nosuch", TCL_ERROR, "no such field in this object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval("zrx_getobjectfield " + ref(c.obj) + " " + c.field, c.code), c.result) << c.field;

    // Fills an array of the given name, with the tag as the key and the list of its arguments as
    // the value. Empty arguments keep their place, so "o=,,3" still has its 3 third.
    eval("zrx_displaystring {b=10,20,rect;o=,,3} parse arr");
    EXPECT_EQ(eval("set arr(b)"), "10 20 rect");
    EXPECT_EQ(eval("set arr(o)"), "{} {} 3");
    eval("zrx_displaystring " + ref(top) + " ptrparse arr2");
    EXPECT_EQ(eval("set arr2(i)"), "block/app red");
    EXPECT_EQ(eval("zrx_displaystring {b=10,20,rect} getTagArg b 2"), "rect");
    // A missing tag is answered with an empty text, not with an error.
    EXPECT_EQ(eval("zrx_displaystring {b=10,20,rect} getTagArg x 0"), "");
    EXPECT_EQ(eval("zrx_displaystring " + ref(&msg) + " ptrparse arr3", TCL_ERROR), "object has no display string");
    // Without Tk nothing is a photo image.
    EXPECT_EQ(eval("zrx_colorizeimage img red 50", TCL_ERROR), "image doesn't exist or is not a photo image");
}

TEST_F(InspectorTest, ParameterInspector)
{
    cPar par("p");
    par.setLongValue(5);
    std::string w = inspect(&par);
    ASSERT_EQ(created.back()[0], "create_parinspector");
    EXPECT_EQ(text(w, ".main.value.e"), "5");
    EXPECT_EQ(option(w, ".main.type.e"), " L long int");
    EXPECT_EQ(option(w, ".main.indirection.e"), "n/a");

    // A value that does not parse: the message, the value kept, prompt and flag still written.
    setText(w, ".main.value.e", "1+");
    setText(w, ".main.prompt.e", "How many?");
    setText(w, ".main.input.e", "1");
    eval("zrx_writebackinspector " + w);
    EXPECT_EQ(eval("lindex $::messages end"), "Syntax error, value not changed.");
    EXPECT_STREQ(par.prompt(), "How many?");
    // The input flag was written too (a read of the value would ask for it and clear the flag).
    EXPECT_TRUE(par.isInput());
    EXPECT_EQ(text(w, ".main.input.e"), "1");
    EXPECT_EQ(par.longValue(), 5);
    setText(w, ".main.value.e", "abc");
    // With a type letter the text is read as that type, and the message differs from the one for
    // an untyped value.
    setText(w, ".main.newtype.e", "L");
    eval("zrx_writebackinspector " + w);
    EXPECT_EQ(eval("lindex $::messages end"), "Syntax error or wrong type, value not changed.");
    EXPECT_EQ(par.longValue(), 5);
    setText(w, ".main.value.e", "2.5");
    // The letter turns the parameter from a long into a double while the value is set. After the
    // write the field for the new type is empty again, so the next write does not convert once
    // more.
    setText(w, ".main.newtype.e", "D");
    setText(w, ".main.input.e", "0");
    eval("zrx_writebackinspector " + w);
    EXPECT_EQ(par.doubleValue(), 2.5);
    EXPECT_FALSE(par.isInput());
    EXPECT_EQ(option(w, ".main.type.e"), " D double");
    EXPECT_EQ(text(w, ".main.newtype.e"), "");

    // Letters without a type of their own, "I" and "?" here, share one fallback text. The leading
    // space belongs to the texts.
    struct Letter {
        char c;
        const char* text;
    } letters[] = {{'B', " B boolean"},  {'C', " C character"},    {'D', " D double"},     {'F', " F function"},
                   {'L', " L long int"}, {'M', " M XML element"},  {'O', " O object ptr"}, {'P', " P void* ptr"},
                   {'S', " S string"},   {'T', " T distribution"}, {'X', " X expression"}, {'I', " ??? unknown"},
                   {'?', " ??? unknown"}};
    for (const Letter& l : letters)
        EXPECT_STREQ(parTypeText(l.c), l.text) << l.c;
}

TEST_F(InspectorTest, GateInspectorClampsAndAddsAChannelOnlyWhenNeeded)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    cGate* out = top->addGate("out", 'O');
    cGate* in = top->addGate("in", 'I');
    out->connectTo(in);
    // Type 1 is asked for explicitly because a gate opens in the graphical window by default.
    std::string w = inspect(out, "1");
    ASSERT_EQ(created.back()[0], "create_gateinspector");
    EXPECT_EQ(option(w, ".main.id.e"), "#" + std::to_string(out->id()));
    EXPECT_EQ(option(w, ".main.to.e"), "(cGate) top.in");
    EXPECT_EQ(option(w, ".main.from.e"), "n/a");

    // Zeros into a gate without a channel leave it without one.
    eval("zrx_writebackinspector " + w);
    EXPECT_EQ(out->channel(), nullptr);

    // Out-of-range input is moved to the nearest limit and not refused: a delay of -1 becomes 0,
    // an error rate of 2 becomes 1 and a data rate of -5 becomes 0. Non-zero input also creates
    // the channel, even though two of the three values end at 0.
    setText(w, ".main.delay.e", "-1");
    setText(w, ".main.error.e", "2");
    setText(w, ".main.datarate.e", "-5");
    setText(w, ".main.dispstr.e", "ls=red");
    eval("zrx_writebackinspector " + w);
    cBasicChannel* ch = dynamic_cast<cBasicChannel*>(out->channel());
    ASSERT_NE(ch, nullptr);
    EXPECT_STREQ(ch->name(), "channel");
    EXPECT_EQ(ch->delay(), 0);
    EXPECT_EQ(ch->error(), 1);
    EXPECT_EQ(ch->datarate(), 0);
    EXPECT_STREQ(out->displayString().getString(), "ls=red");
    // The existing channel is changed in place, which the pointer comparison below confirms. The
    // error rate of -0.5 covers the lower limit, after the upper one above.
    setText(w, ".main.delay.e", "0.25");
    setText(w, ".main.error.e", "-0.5");
    setText(w, ".main.datarate.e", "9600");
    eval("zrx_writebackinspector " + w);
    EXPECT_EQ(out->channel(), ch); // kept
    EXPECT_EQ(ch->delay(), 0.25);
    EXPECT_EQ(ch->error(), 0);
    EXPECT_EQ(ch->datarate(), 9600);
    EXPECT_EQ(text(w, ".main.delay.e"), "0.25");
}

// The display-string fields of module and gate inspectors are filled through the script's
// procedure for them, which shows escaped UTF-8 as characters, with the kernel's text as it is;
// what a field holds is written back as UTF-8 bytes.
TEST_F(InspectorTest, DisplayStringFieldsGetTheKernelsTextThroughTheScript)
{
    TestInterp::Calls filled;
    tcl.record("ridud::insp::setdispstr", &filled);
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    top->displayString().parse("t=f\xC3\xBCr\\,1");
    top->backgroundDisplayString().parse("b=1,2;tt=\xE2\x9C\x93");
    cGate* out = top->addGate("out", 'O');
    out->connectTo(top->addGate("in", 'I'));
    // The last byte, FF, cannot occur in valid UTF-8. It must survive as an escape just like the
    // two bytes of the letter before it.
    out->displayString().parse("t=\xC3\xA9\xFF");
    std::string mw = inspect(top, "1");
    std::string gw = inspect(out, "1");
    EXPECT_EQ(filled, (TestInterp::Calls{
                          {"ridud::insp::setdispstr", mw + ".nb.info.dispstr.e", "t=f\\xC3\\xBCr\\,1"},
                          {"ridud::insp::setdispstr", mw + ".nb.info.dispstrpt.e", "b=1,2;tt=\\xE2\\x9C\\x93"},
                          {"ridud::insp::setdispstr", gw + ".main.dispstr.e", "t=\\xC3\\xA9\\xFF"},
                      }));

    // The literal is split because the letters "de" are hexadecimal digits and would otherwise be
    // read as part of the escape before them.
    setText(mw, ".nb.info.dispstr.e",
            "t=\xC3\xBCnic\xC3\xB6"
            "de \xE2\x9C\x93\\;");
    setText(mw, ".nb.info.dispstrpt.e", "b=1,2;tt=\xC3\xA9");
    // Mixes real UTF-8 bytes with an escape typed as text. Both come back in the same escaped
    // form, so the typed backslash is not escaped a second time.
    setText(gw, ".main.dispstr.e", "t=\xC3\xA9\\xFF");
    eval("zrx_writebackinspector " + mw);
    eval("zrx_writebackinspector " + gw);
    EXPECT_STREQ(top->displayString().getString(), "t=\\xC3\\xBCnic\\xC3\\xB6de \\xE2\\x9C\\x93\\;");
    EXPECT_STREQ(top->backgroundDisplayString().getString(), "b=1,2;tt=\\xC3\\xA9");
    EXPECT_STREQ(out->displayString().getString(), "t=\\xC3\\xA9\\xFF");
}

TEST_F(InspectorTest, MessageInspectorFieldsAndStructPanel)
{
    // The name matches the one the descriptor gives for its colour field. With the value 1 known
    // as "RED", the dump can add the name in brackets.
    cEnum* colors = new cEnum("GuiTestColor");
    colors->insert(1, "RED");
    enums.instance()->add(colors);
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    GuiTestMsg* msg = new GuiTestMsg("pkt");
    msg->setKind(3);
    // Not a multiple of 8 on purpose: 12 bits are shown as 2 bytes, rounded up, and the 80 written
    // later gives 10.
    msg->setLength(12);
    msg->setPriority(2);
    std::string w = inspect(msg);
    ASSERT_EQ(created.back()[0], "create_messageinspector");
    EXPECT_EQ(text(w, ".nb.info.name.e"), "pkt");
    EXPECT_EQ(text(w, ".nb.info.kind.e"), "3");
    EXPECT_EQ(text(w, ".nb.info.length.e"), "12");
    EXPECT_EQ(option(w, ".nb.info.lengthb.e"), "2");
    EXPECT_EQ(text(w, ".nb.info.prio.e"), "2");
    EXPECT_EQ(text(w, ".nb.info.error.e"), "0");
    EXPECT_EQ(option(w, ".nb.info.encapmsg.e"), "n/a");
    EXPECT_EQ(text(w, ".nb.controlinfo.txt"), "<none>");
    EXPECT_EQ(list(w + ".nb.params.main.list"), std::vector<std::string>{"(dummy)"});
    EXPECT_EQ(option(w, ".nb.params.label"), "0 objects");

    // The field dump: every field type, the enum name, a nested struct, a long value kept whole.
    std::string dump = text(w, ".nb.fields.txt");
    // The page in the window and the function called directly must give the same text. The full
    // text is then spelled out once below.
    EXPECT_EQ(dump, TStructPanel::dumpText(msg));
    std::string expected = "class GuiTestMsg {\n"
                           "    int color  =  1 (RED)\n"
                           "    fnptr callback  =  ...\n"
                           "    Inner inner  =   {\n"
                           "        int depth  =  3\n"
                           "    }\n"
                           "    long samples[0]  =  10\n"
                           "    long samples[1]  =  20\n"
                           "    long samples[2]  =  30\n"
                           "    string note  =  " +
                           std::string(5000, 'n') +
                           "\n"
                           "    hook hooks[0]  =  ...\n"
                           "    hook hooks[1]  =  ...\n"
                           "    Blob blobs[0]  =  blob \n"
                           "    odd odd  =  (unknown type)\n"
                           "}\n";
    EXPECT_EQ(dump, expected);

    // The arguments are the field number and, for "value", an optional array index. A wrong number
    // of arguments, an unknown field and a value that cannot be read have separate messages, while
    // an unknown subcommand fails with an empty result.
    struct Sub {
        const char* args;
        int code;
        std::string result;
    } subs[] = {
        {"count", TCL_OK, "8"},
        {"type 0", TCL_OK, "basic"},
        {"type 3", TCL_OK, "basic array"},
        {"type 7", TCL_OK, "invalid"},
        {"name 2", TCL_OK, "inner"},
        {"typename 3", TCL_OK, "long"},
        {"arraysize 3", TCL_OK, "3"},
        {"value 3 2", TCL_OK, "30"},
        {"value 0", TCL_OK, "1"},
        {"value 4", TCL_OK, std::string(5000, 'n')},
        {"value 1", TCL_ERROR, "error in getFieldAsString()"},
        {"value 3 3", TCL_ERROR, "error in getFieldAsString()"},
        {"value 3 -1", TCL_ERROR, "error in getFieldAsString()"},
        {"enumname 0", TCL_OK, "GuiTestColor"},
        {"structname 2", TCL_OK, "GuiTestInner"},
        {"name 99", TCL_ERROR, "no such field"},
        {"count 1", TCL_ERROR, "wrong argcount"},
        {"name", TCL_ERROR, "wrong argcount"},
        {"value 1 2 3", TCL_ERROR, "wrong argcount"},
        {"", TCL_ERROR, "wrong argcount"},
        {"frobnicate 1", TCL_ERROR, ""},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(eval("zrx_inspectorcommand " + w + " " + s.args, s.code), s.result) << s.args;
    EXPECT_EQ(eval("zrx_hasdescriptor " + w), "1");

    // Write-back of the message's own fields.
    setText(w, ".nb.info.name.e", "renamed");
    setText(w, ".nb.info.kind.e", "9");
    setText(w, ".nb.info.length.e", "80");
    setText(w, ".nb.info.prio.e", "-1");
    // The field is read as a number, and anything other than 0 sets the bit error flag.
    setText(w, ".nb.info.error.e", "5");
    setText(w, ".nb.send.tstamp.e", "1.5");
    eval("zrx_writebackinspector " + w);
    EXPECT_STREQ(msg->name(), "renamed");
    EXPECT_EQ(msg->kind(), 9);
    EXPECT_EQ(msg->length(), 80);
    EXPECT_EQ(msg->priority(), -1);
    EXPECT_TRUE(msg->hasBitError());
    EXPECT_EQ(msg->timestamp(), 1.5);
    EXPECT_EQ(option(w, ".nb.info.lengthb.e"), "10");

    // Control info attached later shows up; a plain message has no fields page but a control-info one.
    cMessage plain("plain");
    std::string pw = inspect(&plain);
    EXPECT_EQ(text(pw, ".nb.controlinfo.txt"), "<none>");
    // Without a descriptor there is no fields page to pass the subcommand to, so even "count"
    // fails, and its result is empty.
    EXPECT_EQ(eval("zrx_inspectorcommand " + pw + " count", TCL_ERROR), "");
    EXPECT_EQ(eval("zrx_hasdescriptor " + pw), "0");
    // The window is already open, so the new object must appear with the next update. A queue has
    // no registered descriptor, which leads to the explanatory text instead of fields.
    plain.setControlInfo(new cQueue("ctrl"));
    eval("zrx_updateinspector " + pw);
    EXPECT_EQ(text(pw, ".nb.controlinfo.txt"),
              "class cQueue {\n    <fields cannot be displayed -- no descriptor object registered>\n}\n");
    // Taking the control info off the message hands it to the caller, who deletes it here.
    delete plain.removeControlInfo();
    eval("zrx_updateinspector " + pw);
    EXPECT_EQ(text(pw, ".nb.controlinfo.txt"), "<none>");

    // The enum table is global, so the entry is taken out again for the tests that follow. The
    // window goes first because its dump still refers to the message.
    app->closeInspectors();
    delete msg;
    delete enums.instance()->remove(colors);
    (void)top;
}

TEST_F(InspectorTest, ModuleContainerWatchAndObjectInspectors)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    ScriptedModule* a = addModule<ScriptedModule>(top, "a");
    addModule<ScriptedModule>(top, "b");
    top->addPar("p");
    top->addGate("g", 'I');
    cQueue* q;
    {
        // Makes the queue and its message part of the first submodule, so the queue shows up among
        // that module's variables.
        ContextGuard in(a);
        q = new cQueue("jobs");
        q->insert(new cMessage("j1"));
    }

    std::string cw = inspect(top, "1");
    ASSERT_EQ(created.back()[0], "create_compoundmodinspector");
    EXPECT_EQ(text(cw, ".nb.info.name.e"), "top");
    EXPECT_EQ(option(cw, ".nb.info.id.e"), "1");
    EXPECT_EQ(list(cw + ".nb.submods.main.list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(option(cw, ".nb.submods.label"), "2 modules");
    EXPECT_EQ(list(cw + ".nb.params.main.list"), std::vector<std::string>{"p"});
    EXPECT_EQ(list(cw + ".nb.gates.main.list"), std::vector<std::string>{"g"});
    // The name is changed here, and the paths checked further down start with "net" for that
    // reason.
    setText(cw, ".nb.info.name.e", "net");
    setText(cw, ".nb.info.dispstr.e", "i=block/cogwheel");
    setText(cw, ".nb.info.dispstrpt.e", "bgb=400,300");
    eval("zrx_writebackinspector " + cw);
    EXPECT_STREQ(top->name(), "net");
    EXPECT_STREQ(top->displayString().getString(), "i=block/cogwheel");
    EXPECT_STREQ(top->backgroundDisplayString().getString(), "bgb=400,300");

    std::string sw = inspect(a);
    ASSERT_EQ(created.back()[0], "create_simplemodinspector");
    EXPECT_EQ(option(sw, ".nb.info.state.e"), "Ready");
    EXPECT_EQ(option(sw, ".nb.info.stacksize.e"), "n/a");
    EXPECT_EQ(option(sw, ".nb.info.stackused.e"), "n/a");
    EXPECT_EQ(list(sw + ".nb.vars.main.list"), std::vector<std::string>{"jobs"}); // arrays left out
    EXPECT_EQ(list(sw + ".nb.submods.main.list"), std::vector<std::string>{});
    EXPECT_EQ(eval("zrx_set_run_until_module " + sw), "");
    EXPECT_EQ(eval("zrx_set_run_until_module"), "");

    // A container: direct children, or with "d..." as creation data everything below, with paths.
    std::string qw = inspect(q);
    ASSERT_EQ(created.back()[0], "create_containerinspector");
    // The first three words of the recorded call are skipped, and what remains is the list of icon
    // names offered to the window.
    EXPECT_EQ(std::vector<std::string>(created.back().begin() + 3, created.back().end()),
              (std::vector<std::string>{"(default)", "object", "container", "graphical"}));
    EXPECT_EQ(list(qw + ".main.list"), std::vector<std::string>{"j1"});
    EXPECT_EQ(option(qw, ".label"), "1 objects");
    // The second window has the same object and type and would get the same name, so the first is
    // closed to let the new creation data take effect.
    app->deleteInspector(app->findInspectorByWindow(qw.c_str()));
    std::string dw = eval("zrx_inspect " + ref(q) + " 1 deep");
    // In this mode the queue itself is part of the list and full paths are shown. The plain window
    // had one entry, "j1".
    EXPECT_EQ(list(dw + ".main.list"), (std::vector<std::string>{"net.a.jobs", "net.a.jobs.j1"}));
    EXPECT_EQ(option(dw, ".label"), "2 objects");

    // Watches: assignable ones take the text, others refuse with a message.
    int x = 1;
    std::unique_ptr<cWatchBase> watch(new cGenericAssignableWatch<int>("x", x));
    std::string ww = inspect(watch.get());
    ASSERT_EQ(created.back()[0], "create_watchinspector");
    EXPECT_EQ(option(ww, ".main.name.l"), std::string(watch->className()) + " x");
    EXPECT_EQ(text(ww, ".main.name.e"), "1");
    setText(ww, ".main.name.e", "42");
    eval("zrx_writebackinspector " + ww);
    EXPECT_EQ(x, 42);
    cQueue* nothing = nullptr;
    // A watch on a pointer cannot be assigned from text. It gets the same window as an assignable
    // one, and the difference shows when the value is written back.
    std::unique_ptr<cWatchBase> readOnly(new cWatch_cPolymorphicPtr("nothing", nothing));
    std::string rw = inspect(readOnly.get());
    ASSERT_EQ(created.back()[0], "create_watchinspector");
    eval("zrx_writebackinspector " + rw);
    EXPECT_EQ(eval("lindex $::messages end"), "This inspector doesn't support changing the value.");

    // The generic inspector.
    cFSM fsm("fsm");
    std::string ow = inspect(&fsm);
    ASSERT_EQ(created.back()[0], "create_objinspector");
    EXPECT_EQ(option(ow, ".nb.info.class.e"), "cFSM");
    EXPECT_EQ(option(ow, ".nb.info.name.e"), "fsm");
    EXPECT_EQ(eval("zrx_inspectorcommand " + ow + " count", TCL_ERROR), "");
    EXPECT_EQ(eval("zrx_onestepinmodule " + ow, TCL_ERROR), "object is not a module");

    // Deleting objects closes their inspectors.
    delete q;
    delete a;
    for (TInspector* insp : app->getInspectors())
        EXPECT_NE(insp->getObject(), (cObject*)a);
    EXPECT_EQ(eval("zrx_updateinspector " + dw, TCL_ERROR), "wrong inspectorname string");
    EXPECT_EQ(eval("zrx_updateinspector " + sw, TCL_ERROR), "wrong inspectorname string");
    // Updating the windows that are left must work after some were closed by the deletions.
    EXPECT_EQ(eval("zrx_updateinspectors"), "");
}

// The dialogs run the event loop, so other commands run while one is open. Inside each dialog
// every command that would delete or finish the network is tried and must be refused; then the
// case closes the window or deletes what the dialog's caller holds (a test command stands in for
// whatever could delete it), which the caller must not touch afterwards.
class DialogTest : public InspectorTest {
protected:
    // Set by a test to delete what the code behind the dialog is still holding. The script runs it
    // through the delete_held command.
    std::function<void()> deleteHeld;

    void SetUp() override
    {
        InspectorTest::SetUp();
        // The drawing procedures do nothing but append their own name, which they take from the
        // call in progress. A test can then tell whether the window went on drawing after the box.
        for (const char* proc : {"draw_submod", "draw_enclosingmod", "draw_connection", "graphmodwin_update_submod",
                                 "graphmodwin_draw_nexteventmarker", "create_graphicalmodwindow"})
            eval(std::string("proc ") + proc + " {args} {lappend ::drawn [lindex [info level 0] 0]}");
        Tcl_CreateObjCommand(
            tcl.get(), "delete_held",
            [](ClientData cd, Tcl_Interp*, int, Tcl_Obj* const*) {
                auto* f = static_cast<std::function<void()>*>(cd);
                // The function is cleared after it ran, so a second call of the command cannot
                // delete the same object twice.
                if (*f)
                    (*f)();
                *f = nullptr;
                return TCL_OK;
            },
            &deleteHeld, nullptr);
        // The depth counter keeps a box opened by one of the tried commands from starting the
        // whole sequence again. The case's own script runs after those commands and is then
        // emptied, so it takes effect in one box. Afterwards the boxes answer "ok" or "yes", as a
        // user would.
        eval(R"TCL(
set ::deleters {{zrx_newnetwork net} {zrx_newrun 1} zrx_rebuild zrx_onestep {zrx_run fast 0 10}
                zrx_finish_simulation {zrx_loadnedfile none.ned}}
set ::refusals {}
set ::inside {}
set ::drawn {}
set ::depth 0
proc inside_dialog {} {
    if {$::depth > 0} {return}
    incr ::depth
    foreach cmd $::deleters {
        catch {uplevel #0 $cmd} result
        lappend ::refusals $result
    }
    uplevel #0 $::inside
    set ::inside {}
    incr ::depth -1
}
proc messagebox {title text icon type} {lappend ::messages $text; inside_dialog; return ok}
proc tk_messageBox {args} {lappend ::messages [lindex $args end]; inside_dialog; return yes}
)TCL");
    }
    // Each deleting command tried inside the dialogs since the last call was refused as busy.
    void expectRefused(const std::string& what)
    {
        const std::string busy = "The simulation is busy: wait until the current event, run or dialog is over";
        int tried = std::stoi(eval("llength $::deleters"));
        // The sequence adds one result per command and box, so this also proves that exactly one
        // box was shown since the last call.
        ASSERT_EQ(eval("llength $::refusals"), std::to_string(tried)) << what;
        for (int i = 0; i < tried; i++)
            EXPECT_EQ(eval("lindex $::refusals " + std::to_string(i)), busy)
                << what << ": " << eval("lindex $::deleters " + std::to_string(i));
        // The messages and drawings are emptied too, so a test has to look at them before it calls
        // this function.
        eval("set ::refusals {}; set ::messages {}; set ::drawn {}");
    }
};

TEST_F(DialogTest, ParameterErrorBox)
{
    // The window closed, the parameter deleted, or both, from inside the box.
    struct Case {
        // The four combinations matter because the code after the box uses the window and the
        // parameter, and each may be gone while the other remains.
        bool closeWindow, deletePar;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        std::string what = std::string(c.closeWindow ? "window closed" : "window open") + ", " +
                           (c.deletePar ? "parameter deleted" : "parameter kept");
        cPar* par = new cPar("p");
        par->setLongValue(5);
        std::string w = inspect(par);
        setText(w, ".main.value.e", "not a number");
        setText(w, ".main.prompt.e", "How many?");
        // The pointer is set to null after the deletion. The checks below then skip the parameter,
        // and the final delete has no effect.
        deleteHeld = [&] {
            delete par;
            par = nullptr;
        };
        // The window is closed before the parameter is deleted when both are asked for. With
        // neither, the script is empty and the box is simply confirmed.
        eval("set ::inside {" + std::string(c.closeWindow ? "zrx_deleteinspector " + w + ";" : "") +
             (c.deletePar ? "delete_held" : "") + "}");
        EXPECT_EQ(eval("zrx_writebackinspector " + w), "") << what;
        EXPECT_EQ(eval("lindex $::messages 0"), "Syntax error, value not changed.") << what;
        expectRefused(what);
        // Deleting the parameter closes its window as well, so the window is left in the first
        // case alone.
        EXPECT_EQ(app->findInspectorByWindow(w.c_str()) != nullptr, !c.closeWindow && !c.deletePar) << what;
        if (par) {
            // The prompt is written after the box returns, so it arrives even when the window was
            // closed meanwhile, provided the parameter still exists.
            EXPECT_STREQ(par->prompt(), "How many?") << what;
            EXPECT_EQ(par->longValue(), 5) << what;
        }
        app->closeInspectors();
        delete par;
    }
}

TEST_F(DialogTest, WatchRefusalBox)
{
    cQueue* target = nullptr;
    cWatchBase* watch = new cWatch_cPolymorphicPtr("target", target);
    std::string w = inspect(watch);
    ASSERT_EQ(created.back()[0], "create_watchinspector");
    deleteHeld = [&] {
        delete watch;
        watch = nullptr;
    };
    // The worst case is tested directly: both the window and the watch are gone when the box
    // returns, and the command must still end without an error.
    eval("set ::inside {zrx_deleteinspector " + w + "; delete_held}");
    EXPECT_EQ(eval("zrx_writebackinspector " + w), "");
    EXPECT_EQ(eval("lindex $::messages 0"), "This inspector doesn't support changing the value.");
    expectRefused("watch");
    EXPECT_EQ(watch, nullptr);
    EXPECT_TRUE(app->getInspectors().empty());
}

TEST_F(DialogTest, LayoutErrorBoxInTheNetworkWindow)
{
    cModule* net = addModule<cCompoundModule>(nullptr, "net");
    cModule* zig = addModule<ScriptedModule>(net, "zig");
    // The third argument names a layout that does not exist, which raises the box while the
    // positions are being worked out.
    zig->setDisplayString("p=10,20,zigzag");
    addModule<ScriptedModule>(net, "after");
    const std::string box = "{Error: invalid layout `zigzag' in `p' tag of display string \"p=10,20,zigzag\"}";
    std::string w = inspect(net, "2");
    ASSERT_EQ(w, "." + ref(net) + "-2");
    deleteHeld = [&] {
        delete zig;
        zig = nullptr;
    };
    // Left alone, the window is drawn after the box; closed from inside it, or with the module that
    // has the unknown word deleted, nothing more is drawn (and the command still succeeds).
    struct Case {
        std::string inside;
        bool drawn, open;
    } cases[] = {{"", true, true}, {"zrx_deleteinspector " + w, false, false}, {"delete_held", false, true}};
    for (const Case& c : cases) {
        // The second case closes the window, so it is opened again for the third. The script for
        // the box is set after this, so it cannot be used up by the opening.
        if (!app->findInspectorByWindow(w.c_str())) {
            ASSERT_EQ(inspect(net, "2"), w);
        }
        eval("set ::drawn {}; set ::inside {" + c.inside + "}");
        eval("zrx_inspectorcommand " + w + " relayout");
        // The list holds the one text and nothing else, because expectRefused() emptied it after
        // the previous case.
        EXPECT_EQ(eval("set ::messages"), box) << c.inside;
        EXPECT_EQ(eval("expr {\"draw_submod\" in $::drawn}"), c.drawn ? "1" : "0") << c.inside;
        EXPECT_EQ(app->findInspectorByWindow(w.c_str()) != nullptr, c.open) << c.inside;
        expectRefused(c.inside);
    }
    // Confirms that the deletion in the last case really took place.
    EXPECT_EQ(zig, nullptr);
}

// The window draws itself as soon as it is created (as the script's window does); a box there may
// close it before the opening is over, and nothing is opened then.
TEST_F(DialogTest, LayoutErrorBoxWhileTheWindowOpens)
{
    cModule* net = addModule<cCompoundModule>(nullptr, "net");
    addModule<ScriptedModule>(net, "zig")->setDisplayString("p=10,20,ring9");
    eval("proc create_graphicalmodwindow {w geom} {zrx_inspectorcommand $w relayout}");
    // The name is put together by hand because the script needs it before the window exists.
    std::string w = "." + ref(net) + "-2";
    eval("set ::inside {zrx_deleteinspector " + w + "}");
    // An empty name tells the caller that no window is open, even though one was created on the
    // way.
    EXPECT_EQ(inspect(net, "2"), "");
    EXPECT_EQ(eval("llength $::messages"), "1");
    expectRefused("while opening");
    EXPECT_TRUE(app->getInspectors().empty());
}

TEST_F(DialogTest, SizeQuestionOfALargeModule)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    // The module is placed below another one, so it can be deleted together with its window while
    // the top module stays.
    cModule* net = addModule<cCompoundModule>(top, "net");
    cModule* wide = addModule<ScriptedModule>(net, "wide");
    wide->addGate("g", 'O', true);
    // Gives the submodule enough gates for the window to ask before it draws.
    wide->setGateSize("g", 4001);
    std::string w = inspect(net, "2");
    deleteHeld = [&] {
        delete net;
        net = nullptr;
    };
    // The window closed from inside the question, or its module deleted (which closes it too).
    for (const std::string& inside : {"zrx_deleteinspector " + w, std::string("delete_held")}) {
        // The window from above serves the first round. That round closes it, so the second one
        // opens it again before the module is deleted.
        if (net && !app->findInspectorByWindow(w.c_str())) {
            ASSERT_EQ(inspect(net, "2"), w);
        }
        eval("set ::drawn {}; set ::inside {" + inside + "}");
        eval("zrx_inspectorcommand " + w + " relayout");
        EXPECT_EQ(eval("llength $::messages"), "1") << inside;
        EXPECT_EQ(eval("set ::drawn"), "") << inside;
        EXPECT_TRUE(app->getInspectors().empty()) << inside;
        expectRefused(inside);
    }
    EXPECT_EQ(net, nullptr);
}

// The search by name opens its inspectors once the walk over the objects is over: a box shown for
// one of them may delete objects that the walk would still stand on, or that it found.
TEST_F(DialogTest, InspectByNameBoxDeletingWhatTheSearchFound)
{
    cModule* top = addModule<cCompoundModule>(nullptr, "top");
    cModule* sub = addModule<ScriptedModule>(top, "sub");
    cQueue* first;
    cQueue* second;
    {
        ContextGuard in(sub);
        // Both queues have the same name and thus the same path, so a single search finds two
        // objects.
        first = new cQueue("q");
        second = new cQueue("q");
    }
    // Takes away both results and the module that owned them, in this order so that the queues go
    // before their owner.
    deleteHeld = [&] {
        delete first;
        delete second;
        delete sub;
    };
    eval("set ::inside delete_held");
    // Queues have no inspector of type 3, so the first result raises the box. The command ends
    // normally although what it found no longer exists.
    EXPECT_EQ(eval("zrx_inspectbyname top.sub.q cQueue 3"), "");
    // One box, for the first queue; the second was deleted before its turn.
    EXPECT_EQ(eval("set ::messages"), "{Class `cQueue' has no associated inspectors.}");
    EXPECT_EQ(top->submodule("sub"), nullptr);
    expectRefused("search by name");
}

} // namespace
