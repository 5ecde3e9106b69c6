// The graphical module window and the animation hooks without a display: submodule geometry
// from display strings, the layout seeds, the size question, the drawing calls, and the
// animation calls that messages and method calls produce, all recorded by stand-in script
// procedures over a plain interpreter.
#include "gui/modinsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "environment/arglist.h"
#include "gui/inspectorfactory.h"
#include "gui/tkanimation.h"
#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cexception.h"
#include "kernel/cgate.h"
#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernelfixtures.h"
#include "tclinterp.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

// a1.out -> A.out -> B.in -> b1.in: a chain of three connections across two compound modules.
void connectChain(cModule* a1, cModule* A, cModule* B, cModule* b1)
{
    // Gates must exist before they can be connected, so all four are made first. The links are
    // then laid from the inner source outwards and in again, which leaves each gate with one link
    // towards the receiver at most.
    a1->addGate("out", 'O');
    A->addGate("out", 'O');
    B->addGate("in", 'I');
    b1->addGate("in", 'I');
    a1->gate("out")->connectTo(A->gate("out"));
    A->gate("out")->connectTo(B->gate("in"));
    B->gate("in")->connectTo(b1->gate("in"));
}

// The using-declaration makes setIndex callable from the tests, which build module vectors one
// element at a time and give each element its index and the vector size by hand.
class Compound : public cCompoundModule {
public:
    using cModule::setIndex;
};

// Behaviour comes from the onInit and onMessage handlers that a test assigns. As in Compound,
// setIndex is opened so that an element of a vector can be made on its own.
class Simple : public ScriptedModule {
public:
    using cModule::setIndex;
};

// Gives the text under which an object appears as a word in a script call. It is returned as a
// std::string, so several references can be added together in one expected line.
std::string ref(cObject* obj)
{
    return ptrToStr(obj);
}

// The words of every recorded call, joined by blanks.
std::string joined(const std::vector<std::string>& words)
{
    // An empty word still gets its separating blank, so it shows up as two blanks in a row.
    // Expected strings below rely on this: a connection without a display string reads "ptr  ptr".
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

// Procedures recorded for the animation tests. The last entry is a widget name: Tk widgets are
// commands, so a procedure of that name catches the text lines that the trace inserts.
const char* const animationProcs[] = {"graphmodwin_animate_on_conn",
                                      "graphmodwin_animate_senddirect_horiz",
                                      "graphmodwin_animate_senddirect_ascent",
                                      "graphmodwin_animate_senddirect_descent",
                                      "graphmodwin_animate_senddirect_cleanup",
                                      "graphmodwin_animate_senddirect_delivery",
                                      "graphmodwin_animate_methodcall_horiz",
                                      "graphmodwin_animate_methodcall_ascent",
                                      "graphmodwin_animate_methodcall_descent",
                                      "graphmodwin_animate_methodcall_wait",
                                      "graphmodwin_animate_methodcall_cleanup",
                                      "graphmodwin_bubble",
                                      ".messagewindow.main.text"};

// Procedures recorded for the drawing tests. The two message box names are among them, so a test
// can check that no error was shown, or read the text of one that was.
const char* const drawingProcs[] = {"draw_submod",
                                    "draw_enclosingmod",
                                    "draw_connection",
                                    "graphmodwin_draw_message_on_gate",
                                    "graphmodwin_draw_message_on_module",
                                    "graphmodwin_draw_nexteventmarker",
                                    "graphmodwin_update_submod",
                                    "tk_messageBox",
                                    "messagebox"};

// Fixture with an application on a plain interpreter and an empty network "net". Script procedures
// append their words to calls. A test builds its modules, opens a window, clears calls and then
// compares what the next action recorded.
class ModWindowTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so this guard, declared first, goes last, after the
    // application and the interpreter.
    NetworkGuard cleanup;
    TestInterp tcl;
    // The recording procedures are given the address of this list, so tests empty it in place with
    // clear() to start a new recording.
    TestInterp::Calls calls;
    std::unique_ptr<TZorvaTkApp> app;
    // Optional because it can be built only once app exists in SetUp, and because TearDown has to
    // end it before app is destroyed.
    std::optional<UserInterfaceGuard> installed;
    const char* argv[1] = {"zorvane"};
    cModule* net = nullptr;

    void SetUp() override
    {
        // The order matters: the interpreter must be set before the commands are registered on it,
        // and the recording procedures must stand before a test opens its first window.
        app.reset(new TZorvaTkApp(new ArgList(1, const_cast<char**>(argv)), new TestConfig));
        app->readOptions();
        app->setInterp(tcl.get());
        installed.emplace(app.get());
        createTkCommands(tcl.get());
        for (const char* proc : drawingProcs)
            tcl.record(proc, &calls);
        for (const char* proc : animationProcs)
            tcl.record(proc, &calls);
        // Procedures that a window or an update may call but that no test looks at. They accept
        // any arguments and do nothing.
        for (const char* proc : {"redraw_timeline", "updateTreeManager", "inspectorupdate_callback", "clear_windows",
                                 "create_graphicalmodwindow", "destroy_inspector_toplevel"})
            eval(std::string("proc ") + proc + " {args} {}");
        // Tcl calls "unknown" for a command it can't find. With this empty body such a call
        // returns an empty result and no error, so a procedure that a test wants to see must be
        // recorded by name.
        eval("proc unknown {args} {}");
        net = addModule<Compound>(nullptr, "net");
    }
    void TearDown() override
    {
        // windows go before the network they show
        app->closeInspectors();
        // The application stops being the installed user interface while it still exists, and then
        // lets go of the interpreter, which belongs to the fixture.
        installed.reset();
        app->setInterp(nullptr);
    }
    // Expects the script to end with TCL_OK unless told otherwise. Tests of failing sub-commands
    // pass TCL_ERROR and compare the returned error text.
    std::string eval(const std::string& script, int expectedCode = TCL_OK) { return tcl.eval(script, expectedCode); }
    TGraphicalModWindow* open(cModule* mod)
    {
        // The gtest ASSERT macros work only in functions returning void, so a window of the wrong
        // type is recorded as a failure here and null is returned.
        auto* w = dynamic_cast<TGraphicalModWindow*>(app->inspect(mod, INSP_GRAPHICAL, "", nullptr));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Calls of procedures whose name begins with prefix.
    std::vector<std::string> callsOf(const std::string& prefix) const
    {
        // The match is on the joined text, so a prefix may reach into the arguments, for example
        // "draw_submod .canvas ptr ". A closing blank keeps one pointer or name from matching a
        // longer one that begins alike.
        std::vector<std::string> out;
        for (const auto& c : calls) {
            std::string s = joined(c);
            if (s.compare(0, prefix.size(), prefix) == 0)
                out.push_back(s);
        }
        return out;
    }
    // The defaults make a plain submodule without a display string. An index of 0 or more makes it
    // an element of a vector of the given size, and a null dispstr leaves the display string
    // unset, which differs from setting an empty one.
    Simple* simple(cModule* parent, const char* name, const char* dispstr = nullptr, int index = -1, int size = -1)
    {
        Simple* m = addModule<Simple>(parent, name);
        if (index >= 0)
            m->setIndex(index, size);
        if (dispstr)
            m->setDisplayString(dispstr);
        return m;
    }
};

// Geometry of one submodule from its display string; the vector place is (index, size).
struct GeometryCase {
    // An index and size of -1 mean a submodule outside any vector. explicitPos is expected when
    // both coordinates are given, obeysLayout when a layout word applies; x, y is the position and
    // sx, sy the size.
    const char* what;
    const char* dispstr;
    int index, size;
    bool explicitPos, obeysLayout;
    int x, y, sx, sy;
};

TEST_F(ModWindowTest, SubmoduleGeometryFromDisplayStrings)
{
    // Without an icon or box the size is 40 by 24, and a missing icon counts as 32 by 32. With
    // both an icon and a box the larger value wins on each axis: icon 32,32 and box 20,50 give
    // 32,50.
    const GeometryCase cases[] = {
        {"no display string", nullptr, -1, -1, false, false, 0, 0, 40, 24},
        {"empty", "", -1, -1, false, false, 0, 0, 40, 24},
        {"missing icon", "i=no/such/icon", -1, -1, false, false, 0, 0, 32, 32},
        {"missing icon with a smaller box", "i=no/such/icon;b=20,50", -1, -1, false, false, 0, 0, 32, 50},
        {"box size", "b=60,30,oval", -1, -1, false, false, 0, 0, 60, 30},
        {"explicit position", "p=10,20", -1, -1, true, false, 10, 20, 40, 24},
        {"one coordinate only", "p=10", -1, -1, false, false, 10, 0, 40, 24},
        {"row at own width", "p=,,row", 2, 3, false, true, 80, 0, 40, 24},
        {"row with step", "p=5,7,r,15", 3, 4, true, true, 50, 7, 40, 24},
        {"column", "p=5,5,c,10", 2, 3, true, true, 5, 25, 40, 24},
        {"column at own height", "p=,,column", 2, 3, false, true, 0, 48, 40, 24},
        {"matrix", "p=0,0,m,2", 3, 4, true, true, 40, 24, 40, 24},
        {"matrix with steps", "p=0,0,matrix,3,10,20", 7, 8, true, true, 10, 40, 40, 24},
        {"matrix of zero columns", "p=0,0,m,0", 2, 3, true, true, 0, 48, 40, 24},
        {"exact offsets", "p=1,2,x,3,4", -1, -1, true, true, 4, 6, 40, 24},
        {"ring of 4, member 0", "p=,,ring", 0, 4, false, true, 64, 0, 40, 24},
        {"ring of 4, member 2", "p=,,ring", 2, 4, false, true, 63, 128, 40, 24},
        {"ring with radii", "p=0,0,ri,10,20", 0, 2, true, true, 10, 0, 40, 24},
    };
    // The loop variable must be a reference into the array, since its address gives the row number
    // and so a distinct module name, m0, m1 and so on. The modules stay in the network until the
    // test ends.
    for (const GeometryCase& c : cases) {
        std::string name = std::string("m") + std::to_string(&c - cases);
        Simple* m = simple(net, name.c_str(), c.dispstr, c.index, c.size);
        // A row adds index times step: start 5, index 3 and step 15 give 50. A matrix splits the
        // index by columns: index 7 with 3 columns is column 1, row 2, so steps 10 and 20 give
        // 10,40. Zero columns act as one: index 2 lands at 0,48.
        SubmoduleCoords g = getSubmoduleCoords(m, tcl.get());
        EXPECT_EQ(g.explicitPos, c.explicitPos) << c.what;
        EXPECT_EQ(g.obeysLayout, c.obeysLayout) << c.what;
        // In the ring of four, members 0 and 2 are opposite each other, at y 0 and y 128, which
        // makes the default radius 64 for boxes of 40 by 24. Given radii of 10 and 20 put member 0
        // at 10,0.
        EXPECT_EQ(g.x, c.x) << c.what;
        EXPECT_EQ(g.y, c.y) << c.what;
        EXPECT_EQ(g.sx, c.sx) << c.what;
        EXPECT_EQ(g.sy, c.sy) << c.what;
    }
    // No message box means that each layout word in the table was accepted, the short forms r, c,
    // m, x and ri included.
    EXPECT_TRUE(callsOf("messagebox").empty());
}

// Numbers beyond the int range, from the text or from a "$" parameter ($big, 2147483647, the
// largest that a parameter holds), and their sums and products: the submodule is placed at the
// limit of the canvas on that side, and that is where the window draws it.
struct FarGeometryCase {
    // There are no flag fields here because each row gives both coordinates, so an explicit
    // position is expected throughout. A box size stops at the same limit upwards and at 0
    // downwards.
    const char* what;
    const char* dispstr;
    int index, size;
    int x, y, sx, sy;
};

TEST_F(ModWindowTest, NumbersBeyondTheIntRangeStopAtTheCanvasLimit)
{
    const int far = maxCanvasCoord;
    // Some rows overflow even 64 bits if simply multiplied: index 2 times the largest long, or row
    // 3 times 2^62. Others fit a long but not an int: 4294967295 cut to 32 bits would be -1, close
    // to the left edge and not at the far right.
    const FarGeometryCase cases[] = {
        {"position and ring radius far below", "p=40,-99999999999,ri,-99999999999", -1, -1, -far, -far, 40, 24},
        {"ring radius of $big", "p=40,40,ring,$big", 0, 4, far, 40, 40, 24},
        {"position that wraps to -1 as an int", "p=4294967295,10", -1, -1, far, 10, 40, 24},
        {"exact offsets past the int range", "p=2147483647,2147483647,x,1,1", -1, -1, far, far, 40, 24},
        {"row step of the largest long", "p=0,0,r,9223372036854775807", 2, 3, far, 0, 40, 24},
        {"matrix step of 2^62", "p=0,0,m,1,10,4611686018427387904", 3, 4, 0, far, 40, 24},
        {"box beyond the int range", "b=2147483648,-2147483649;p=5,5", -1, -1, 5, 5, far, 0},
        {"column at a height of $big", "b=40,$big;p=0,0,c", 2, 3, 0, far, 40, far},
        {"ring of default radius around $big boxes", "b=$big,$big;p=0,0,ring", 0, 4, far, 0, far, far},
    };
    // The parameter sits on the network, so the submodules reach $big through their parent.
    net->addPar("big")->setLongValue(2147483647);
    // Keeps each row with its module, because the second half of the test compares the same
    // expected positions with what the window draws.
    std::vector<std::pair<const FarGeometryCase*, Simple*>> placed;
    for (const FarGeometryCase& c : cases) {
        std::string name = std::string("m") + std::to_string(&c - cases);
        Simple* m = simple(net, name.c_str(), c.dispstr, c.index, c.size);
        placed.emplace_back(&c, m);
        SubmoduleCoords g = getSubmoduleCoords(m, tcl.get());
        EXPECT_TRUE(g.explicitPos) << c.what;
        EXPECT_EQ(g.x, c.x) << c.what;
        EXPECT_EQ(g.y, c.y) << c.what;
        EXPECT_EQ(g.sx, c.sx) << c.what;
        EXPECT_EQ(g.sy, c.sy) << c.what;
    }

    TGraphicalModWindow* w = open(net);
    // Opening the window may already have drawn, so the recording is emptied to leave just the
    // calls of the relayout.
    calls.clear();
    eval(std::string("zrx_inspectorcommand ") + w->windowName() + " relayout");
    for (const auto& [c, m] : placed) {
        // The module reference picks out one submodule's call, and exactly one is expected: a
        // relayout draws each submodule once.
        std::vector<std::string> drawn = callsOf("draw_submod " + std::string(w->canvasName()) + " " + ref(m) + " ");
        ASSERT_EQ(drawn.size(), 1u) << c->what;
        // Cuts the call off before the module's name, which leaves procedure, canvas, module, x
        // and y. The display string after the name is not compared.
        EXPECT_EQ(drawn[0].substr(0, drawn[0].find(" " + std::string(m->fullName()) + " ")),
                  "draw_submod " + std::string(w->canvasName()) + " " + ref(m) + " " + std::to_string(c->x) + " " +
                      std::to_string(c->y))
            << c->what;
    }
    EXPECT_TRUE(callsOf("messagebox").empty());
}

// What the layouter is given from the background display string and the submodules' sizes:
// the layout still ends inside the drawing area, whatever the numbers.
struct FarLayoutCase {
    // The area is the background size where one is given and 740 by 500 otherwise. Each axis is
    // judged on its own: a background with a width only keeps the height of 500.
    const char* what;
    const char* background;
    const char* dispstr; // of each of the three connected submodules
    int width, height;   // of the area the layout must end in
};

TEST_F(ModWindowTest, LayoutInputsBeyondTheIntRangeGiveALayoutInsideTheArea)
{
    // The background strings reach the layouter as area size and layout settings, the submodule
    // strings as box sizes. The last row makes all of these extreme at once.
    const FarLayoutCase cases[] = {
        {"edge length of 2147483647", "l=e,e,2147483647", nullptr, 740, 500},
        {"background width of 2147483648", "b=2147483648", nullptr, maxCanvasCoord, 500},
        {"background height that wraps to -1 as an int", "b=400,4294967295", nullptr, 400, maxCanvasCoord},
        {"boxes of $big", "", "b=$big,$big", 740, 500},
        {"every layouter number far off",
         "b=4611686018427387904,4611686018427387904;l=$big,$big,9000000000000000000,50,9000000000000000000",
         "b=4611686018427387904,4611686018427387904", maxCanvasCoord, maxCanvasCoord},
    };
    for (const FarLayoutCase& c : cases) {
        std::string name = std::string("c") + std::to_string(&c - cases);
        // Each row gets a compound module of its own, so the layout of one row is not influenced
        // by the modules of another.
        Compound* top = addModule<Compound>(net, name.c_str());
        // One parameter serves both uses of $big: the background string finds it on the module
        // itself, the submodules' strings find it on their parent.
        top->addPar("big")->setLongValue(2147483647);
        top->setBackgroundDisplayString(c.background);
        Simple* a = simple(top, "a", c.dispstr);
        Simple* b = simple(top, "b", c.dispstr);
        Simple* d = simple(top, "d", c.dispstr);
        a->addGate("out", 'O');
        b->addGate("in", 'I');
        b->addGate("out", 'O');
        d->addGate("in", 'I');
        // The links a to b to d matter: connected submodules without a position are what gives the
        // layouter work to do.
        a->gate("out")->connectTo(b->gate("in"));
        b->gate("out")->connectTo(d->gate("in"));

        TGraphicalModWindow* w = open(top);
        calls.clear();
        eval(std::string("zrx_inspectorcommand ") + w->windowName() + " relayout");
        int drawn = 0;
        for (const auto& call : calls) {
            if (call[0] != "draw_submod")
                continue;
            drawn++;
            // The words of a draw_submod call are procedure, canvas, module, x, y, name and
            // display string. stoi throws for a number outside the int range, so such a coordinate
            // fails the test as well.
            int x = std::stoi(call[3]), y = std::stoi(call[4]);
            EXPECT_TRUE(0 <= x && x <= c.width && 0 <= y && y <= c.height)
                << c.what << ": " << call[5] << " at " << x << "," << y;
        }
        // Without this count the position check above would also pass if nothing had been drawn.
        EXPECT_EQ(drawn, 3) << c.what;
    }
}

// A bad layout word is reported to the user in a message box and not thrown, so the caller still
// gets usable coordinates. The box must appear exactly once for one call.
TEST_F(ModWindowTest, UnknownLayoutWordIsReportedAndTheExplicitPositionStays)
{
    Simple* m = simple(net, "m", "p=1,2,zigzag");
    SubmoduleCoords g = getSubmoduleCoords(m, tcl.get());
    EXPECT_TRUE(g.explicitPos);
    EXPECT_EQ(g.x, 1);
    EXPECT_EQ(g.y, 2);
    ASSERT_EQ(callsOf("messagebox").size(), 1u);
    EXPECT_EQ(callsOf("messagebox")[0],
              "messagebox Error Error: invalid layout `zigzag' in `p' tag of display string \"p=1,2,zigzag\" error ok");
}

// A "$name" argument is looked up on the module first and then on its parent. Here height is on
// the submodule and width on the network, and both must be found from one display string.
TEST_F(ModWindowTest, DollarArgumentsComeFromTheModuleOrItsParent)
{
    net->addPar("width")->setLongValue(70);
    Simple* m = simple(net, "m", "b=$width,$height");
    m->addPar("height")->setLongValue(35);
    SubmoduleCoords g = getSubmoduleCoords(m, tcl.get());
    EXPECT_EQ(g.sx, 70);
    EXPECT_EQ(g.sy, 35);

    // An empty argument gives the default, here 7. A text that starts with digits gives the number
    // they form, so "12abc" is 12 and not the default.
    EXPECT_EQ(resolveNumericDispStrArg("", m, 7), 7);
    EXPECT_EQ(resolveNumericDispStrArg("12abc", m, 7), 12);
    try {
        // With false as last argument the parent is not searched, so width, which the network has,
        // is reported missing, and the message names the submodule alone.
        resolveDispStrParam(m, "width", false);
        ADD_FAILURE() << "no error without the parent";
    }
    catch (cException* e) {
        EXPECT_STREQ(e->message(), "module `net.m' has no parameter `width'");
        // Kernel errors are thrown as pointers, so whoever catches one has to delete it.
        delete e;
    }
    try {
        resolveNumericDispStrArg("$nothing", m, 0);
        ADD_FAILURE() << "no error for a missing parameter";
    }
    catch (cException* e) {
        EXPECT_STREQ(e->message(), "module `net.m' and its parent have no parameter `nothing'");
        delete e;
    }

    // In the window the error becomes the result of the sub-command.
    m->setDisplayString("b=$nothing");
    TGraphicalModWindow* w = open(net);
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName() + " relayout", TCL_ERROR),
              "module `net.m' and its parent have no parameter `nothing'");
    // The last word of dispstrpar says whether the parent may be searched too: 1 finds the
    // network's width of 70, 0 gives the same error as the direct call above.
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName() + " dispstrpar " + ref(m) + " width 1"),
              "70");
    EXPECT_EQ(
        eval(std::string("zrx_inspectorcommand ") + w->windowName() + " dispstrpar " + ref(m) + " width 0", TCL_ERROR),
        "module `net.m' has no parameter `width'");
    // Pointers arrive from scripts as text, so a null one must end in a script error before it is
    // used as an object.
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName() + " dispstrpar ptr0 width 1", TCL_ERROR),
              "null or malformed pointer");
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName() + " nosuchword", TCL_ERROR), "");
}

// The layout is random but repeatable: the counter is the seed, a relayout moves it on by one, and
// a plain redraw leaves it alone. Submodules with a position of their own stay put under every
// seed.
TEST_F(ModWindowTest, RelayoutSeedsAndStoredPositions)
{
    Simple* a = simple(net, "a");
    Simple* b = simple(net, "b");
    Simple* fixed = simple(net, "fixed", "p=300,200");
    a->addGate("out", 'O');
    b->addGate("in", 'I');
    a->gate("out")->connectTo(b->gate("in"));

    TGraphicalModWindow* w = open(net);
    EXPECT_EQ(w->relayoutCounter(), 1);
    std::string relayout = std::string("zrx_inspectorcommand ") + w->windowName() + " relayout";
    eval(relayout);
    EXPECT_EQ(w->relayoutCounter(), 2);
    int x, y;
    ASSERT_TRUE(w->submodulePosition(fixed, x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    int ax, ay;
    // The position of a is chosen by the layouter, as a has no display string. It is kept to
    // compare with the second window and with the later redraw.
    ASSERT_TRUE(w->submodulePosition(a, ax, ay));
    {
        // another window that starts from the same seed gives the same layout
        TGraphicalModWindow w2(net, INSP_GRAPHICAL, "", nullptr);
        w2.relayoutAndRedrawAll();
        EXPECT_EQ(w2.relayoutCounter(), 2);
        int x2, y2;
        w2.submodulePosition(a, x2, y2);
        EXPECT_EQ(x2, ax);
        EXPECT_EQ(y2, ay);
    }

    // A change redraws with the stored positions and the same seed.
    b->setDisplayString("i=no/such/icon");
    EXPECT_TRUE(w->needsRedraw());
    calls.clear();
    w->update();
    EXPECT_FALSE(w->needsRedraw());
    EXPECT_EQ(w->relayoutCounter(), 2);
    ASSERT_TRUE(w->submodulePosition(a, x, y));
    EXPECT_EQ(x, ax);
    EXPECT_EQ(y, ay);
    // All three submodules are drawn again, not just the changed one.
    EXPECT_EQ(callsOf("draw_submod").size(), 3u);

    // Each relayout takes the next seed.
    eval(relayout);
    EXPECT_EQ(w->relayoutCounter(), 3);
    eval(relayout);
    EXPECT_EQ(w->relayoutCounter(), 4);
    ASSERT_TRUE(w->submodulePosition(fixed, x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
}

// Explicit positions make the coordinates in the expected calls known in advance. Submodules come
// first, then the enclosing module, then the connections, and the update calls for the submodules
// last.
TEST_F(ModWindowTest, DrawingCallsInOrder)
{
    net->setBackgroundDisplayString("b=400,300");
    Simple* a = simple(net, "a", "p=50,60;i=block/source");
    Compound* c = addModule<Compound>(net, "c");
    c->setDisplayString("p=200,60");
    a->addGate("out", 'O');
    c->addGate("in", 'I', true);
    c->setGateSize("in", 3);
    // Connects to the last element of a gate vector, so that index and size of the two ends differ
    // in the expected call.
    a->gate("out")->connectTo(c->gate("in", 2));
    a->gate("out")->setDisplayString("o=red");
    net->addGate("in", 'I');
    a->addGate("in", 'I');
    net->gate("in")->connectTo(a->gate("in"));

    TGraphicalModWindow* w = open(net);
    // The window has already been through its opening, so the list is emptied to make calls[0] the
    // first call of this redraw.
    calls.clear();
    w->relayoutAndRedrawAll();
    std::string cv = w->canvasName();
    std::vector<std::string> order;
    for (const auto& call : calls)
        order.push_back(call[0]);
    std::vector<std::string> expected = {"draw_submod",
                                         "draw_submod",
                                         "draw_enclosingmod",
                                         "draw_connection",
                                         "draw_connection",
                                         "graphmodwin_update_submod",
                                         "graphmodwin_update_submod"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(joined(calls[0]), "draw_submod " + cv + " " + ref(a) + " 50 60 a p=50,60;i=block/source");
    EXPECT_EQ(joined(calls[1]), "draw_submod " + cv + " " + ref(c) + " 200 60 c p=200,60");
    EXPECT_EQ(joined(calls[2]), "draw_enclosingmod " + cv + " " + ref(net) + " net b=400,300");
    // The last four words are index and size of the source gate, then of the destination gate. The
    // plain gate out counts as 0 of 1, and element 2 of the vector of 3 gives 2 3.
    EXPECT_EQ(joined(calls[3]),
              "draw_connection " + cv + " " + ref(a->gate("out")) + " o=red " + ref(a) + " " + ref(c) + " 0 1 2 3");
    // The connection from the network's own gate inwards is drawn as well, with the network as its
    // source module. Its display string is empty, hence the two blanks.
    EXPECT_EQ(joined(calls[4]),
              "draw_connection " + cv + " " + ref(net->gate("in")) + "  " + ref(net) + " " + ref(a) + " 0 1 0 1");
}

TEST_F(ModWindowTest, SizeQuestionAbove1000Submodules)
{
    // One vector of 1001 elements, the smallest number above the limit of 1000.
    for (int i = 0; i < 1001; i++)
        simple(net, "m", nullptr, i, 1001);
    TGraphicalModWindow* w = open(net);

    // Replaces the recording procedure with one that answers "no" and keeps each argument list as
    // one element of asked, so the number of questions can be counted.
    eval("rename tk_messageBox {}; proc tk_messageBox {args} {lappend ::asked $args; return no}");
    calls.clear();
    w->relayoutAndRedrawAll();
    EXPECT_TRUE(w->notDrawn());
    EXPECT_EQ(eval("llength $::asked"), "1");
    // The question is the last argument and the options stand before it, so the two are compared
    // separately.
    EXPECT_EQ(eval("lindex $::asked 0 end"),
              "Module 'net' contains more than 1000 submodules (exactly 1001), it may take a long time to display the "
              "graphics. Do you want to proceed with drawing?");
    EXPECT_EQ(eval("lrange [lindex $::asked 0] 0 end-1"),
              std::string("-parent ") + w->windowName() + " -type yesno -title Warning -icon question -message");
    EXPECT_TRUE(callsOf("draw").empty());
    // After a "no" the window stays undrawn: an ordinary update must not start the long drawing
    // that the user has just refused.
    w->update();
    EXPECT_TRUE(callsOf("draw").empty());
    EXPECT_TRUE(callsOf("graphmodwin").empty());

    eval("proc tk_messageBox {args} {return yes}");
    // An explicit relayout asks again, and a "yes" lifts the refusal and draws everything.
    w->relayoutAndRedrawAll();
    EXPECT_FALSE(w->notDrawn());
    EXPECT_EQ(callsOf("draw_submod").size(), 1001u);
}

// None of the 4001 gates is connected, and the question comes all the same: it goes by the number
// of gates, not by the connections found.
TEST_F(ModWindowTest, ManyGatesAskToo)
{
    Simple* m = simple(net, "m");
    m->addGate("g", 'O', true);
    m->setGateSize("g", 4001);
    TGraphicalModWindow* w = open(net);
    eval("proc tk_messageBox {args} {set ::asked [lindex $args end]; return no}");
    w->relayoutAndRedrawAll();
    EXPECT_TRUE(w->notDrawn());
    EXPECT_EQ(eval("set ::asked"), "Module 'net' may contain a lot of connections (modules have a large number of "
                                   "gates), it may take a long time to display the graphics. Do you want to proceed "
                                   "with drawing?");
}

// The window is opened on the third gate of the chain but shows the whole path from a1.out.
// Modules are drawn first, in path order, and the links after them.
TEST_F(ModWindowTest, GateWindowWalksThePathWithLevelsAndChannelTexts)
{
    // a1.out -> A.out -> B.in -> b1.in, the middle link with a data rate and a delay
    Compound* A = addModule<Compound>(net, "A");
    Compound* B = addModule<Compound>(net, "B");
    Simple* a1 = simple(A, "a1");
    Simple* b1 = simple(B, "b1");
    connectChain(a1, A, B, b1);
    cPar* rate = new cPar("datarate");
    rate->setDoubleValue(1000);
    cPar* delay = new cPar("delay");
    delay->setDoubleValue(0.5);
    A->gate("out")->setDataRate(rate);
    A->gate("out")->setDelay(delay);
    A->gate("out")->setDisplayString("o=red");
    tcl.record("draw_module_gate", &calls);
    tcl.record("draw_conn", &calls);
    eval("proc create_graphicalgatewindow {args} {}");

    TInspector* w = app->inspect(B->gate("in"), INSP_GRAPHICAL, "", nullptr);
    ASSERT_NE(dynamic_cast<TGraphicalGateWindow*>(w), nullptr);
    // The gate window draws on the child widget .c of its toplevel.
    std::string cv = std::string(w->windowName()) + ".c";
    calls.clear();
    eval(std::string("zrx_inspectorcommand ") + w->windowName() + " redraw");
    // After the gate's name come its place on the path, a level that is 1 for the outer modules A
    // and B and 0 for the inner ones, the gate type, and a flag that is 1 just for the inspected
    // gate.
    std::vector<std::string> expected = {
        "draw_module_gate " + cv + " " + ref(a1) + " " + ref(a1->gate("out")) + " net.A.a1 out 0 0 O 0",
        "draw_module_gate " + cv + " " + ref(A) + " " + ref(A->gate("out")) + " net.A out 1 1 O 0",
        "draw_module_gate " + cv + " " + ref(B) + " " + ref(B->gate("in")) + " net.B in 2 1 I 1",
        "draw_module_gate " + cv + " " + ref(b1) + " " + ref(b1->gate("in")) + " net.B.b1 in 3 0 I 0",
        "draw_conn " + cv + " " + ref(a1->gate("out")) + " " + ref(A->gate("out")) + "  ",
        "draw_conn " + cv + " " + ref(A->gate("out")) + " " + ref(B->gate("in")) +
            " datarate 1000bps  delay 0.5s   o=red",
        "draw_conn " + cv + " " + ref(B->gate("in")) + " " + ref(b1->gate("in")) + "  "};
    EXPECT_EQ(callsOf("draw_"), expected);
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName() + " paint", TCL_ERROR),
              "invalid arg: must be 'redraw'");
    EXPECT_EQ(eval(std::string("zrx_inspectorcommand ") + w->windowName(), TCL_ERROR), "wrong number of args");
}

// A write-back marks the windows that draw something of the changed object, and only those; so
// does a changed display string of a gate for the gate windows whose path holds it.
TEST_F(ModWindowTest, WriteBackMarksOnlyTheWindowsThatShowTheChange)
{
    // net { A { a1 } B { b1 } other }, a1.out -> A.out -> B.in -> b1.in; a1's text shows a parameter
    Compound* A = addModule<Compound>(net, "A");
    Compound* B = addModule<Compound>(net, "B");
    // The $x in this display string makes A's window depend on parameters, and the rows about
    // parameters below rest on it.
    Simple* a1 = simple(A, "a1", "t=$x");
    Simple* b1 = simple(B, "b1");
    Simple* other = simple(net, "other");
    connectChain(a1, A, B, b1);
    other->addGate("out", 'O');
    cPar* x = a1->addPar("x");
    cPar* unrelated = other->addPar("y");
    cPar* rate = new cPar("datarate");
    rate->setDoubleValue(1000);
    A->gate("out")->setDataRate(rate);
    // the link's delay reads b1's parameter d
    cPar* d = b1->addPar("d");
    d->setDoubleValue(0.5);
    cPar* delay = new cPar("delay");
    // The delay is redirected to d, so a change of d changes the text drawn on the link although
    // the channel parameter itself is untouched.
    delay->setRedirection(d);
    A->gate("out")->setDelay(delay);
    cMessage msg("frame");
    eval("proc create_graphicalgatewindow {args} {}");

    TGraphicalModWindow* netw = open(net);
    TGraphicalModWindow* aw = open(A);
    auto* gatew = dynamic_cast<TGraphicalGateWindow*>(app->inspect(B->gate("in"), INSP_GRAPHICAL, "", nullptr));
    ASSERT_NE(gatew, nullptr);
    // Each window is drawn once before the loop, so that it starts unmarked and the first row sees
    // just its own marks.
    netw->relayoutAndRedrawAll();
    aw->relayoutAndRedrawAll();
    gatew->redraw();

    struct Case {
        const char* what;
        cObject* changed;
        bool netRedraws, aRedraws, gateRedraws;
    } cases[] = {
        {"a submodule off the path", other, true, false, false},
        {"a submodule on the path", a1, false, true, true},
        {"a module on the path", A, true, true, true},
        {"the network", net, true, true, true},
        {"a module inside the other compound module", b1, false, false, true},
        {"a parameter, where display strings show one", unrelated, false, true, false},
        {"the parameter shown", x, false, true, false},
        {"a channel parameter of the path", rate, false, true, true},
        {"the parameter a channel parameter reads", d, false, true, true},
        {"a gate of the path", a1->gate("out"), false, false, true},
        {"a gate off the path", other->gate("out"), false, false, false},
        {"a message", &msg, false, false, false},
    };
    for (const Case& c : cases) {
        notifyWrittenBack(c.changed);
        EXPECT_EQ(netw->needsRedraw(), c.netRedraws) << c.what;
        EXPECT_EQ(aw->needsRedraw(), c.aRedraws) << c.what;
        EXPECT_EQ(gatew->needsRedraw(), c.gateRedraws) << c.what;
        calls.clear();
        // Updating all three windows clears the marks before the next row. The network has three
        // submodules, A, B and other, hence three drawing calls if it was marked and none if not.
        for (TInspector* w : std::initializer_list<TInspector*>{netw, aw, gatew})
            w->update();
        // what was marked is drawn anew at the next update, and the marks are gone
        EXPECT_EQ(callsOf("draw_submod " + std::string(netw->canvasName())).size(), c.netRedraws ? 3u : 0u) << c.what;
        EXPECT_FALSE(netw->needsRedraw() || aw->needsRedraw() || gatew->needsRedraw()) << c.what;
    }

    // The kernel tells of display strings that the model changes.
    a1->gate("out")->setDisplayString("o=blue");
    EXPECT_TRUE(gatew->needsRedraw());
    gatew->update();
    // The gate gets a link to b1, a module on the path, through a new gate of its own. Sharing a
    // module is not enough: the gate must itself be on the path to mark the window.
    other->gate("out")->connectTo(b1->addGate("in2", 'I'));
    other->gate("out")->setDisplayString("o=blue");
    EXPECT_FALSE(gatew->needsRedraw());
}

// A step with both ends is a move between siblings, one with just a source leaves a module
// upwards, and one with just a target enters a module downwards.
TEST(DirectPath, Table)
{
    NetworkGuard cleanup;
    // net { a { a1 { a11 } } b { b1 } c }
    cModule* net = addModule<Compound>(nullptr, "net");
    cModule* a = addModule<Compound>(net, "a");
    cModule* a1 = addModule<Compound>(a, "a1");
    cModule* a11 = addModule<Simple>(a1, "a11");
    cModule* b = addModule<Compound>(net, "b");
    cModule* b1 = addModule<Simple>(b, "b1");
    cModule* c = addModule<Simple>(net, "c");
    // Writes a path as text with "-" for a missing end, so one string comparison covers both the
    // steps and their order.
    auto text = [](const std::vector<DirectPathStep>& path) {
        std::string s;
        for (const DirectPathStep& st : path)
            s += std::string("(") + (st.from ? st.from->fullName() : "-") + "," + (st.to ? st.to->fullName() : "-") +
                 ")";
        return s;
    };
    EXPECT_EQ(text(findDirectPath(a, c)), "(a,c)");
    // From a11 the path climbs out of a11 and a1, crosses from a to b, the siblings under the
    // common parent net, and goes down into b1.
    EXPECT_EQ(text(findDirectPath(a11, b1)), "(a11,-)(a1,-)(a,b)(-,b1)");
    // When one end contains the other there is no sideways step: the path is all descent or all
    // ascent, and the containing module itself is not part of it.
    EXPECT_EQ(text(findDirectPath(net, a11)), "(-,a)(-,a1)(-,a11)");
    EXPECT_EQ(text(findDirectPath(a11, net)), "(a11,-)(a1,-)(a,-)");
    EXPECT_EQ(text(findDirectPath(a11, a)), "(a11,-)(a1,-)");
    EXPECT_EQ(text(findDirectPath(c, b1)), "(c,b)(-,b1)");
    // A module has an empty path to itself, and so do modules in separate trees, which have no
    // common parent to cross in.
    EXPECT_EQ(text(findDirectPath(c, c)), "");
    cModule* other = new Compound;
    EXPECT_EQ(text(findDirectPath(c, other)), "");
    delete other;
}

// A network that runs: the application's step sets the animating flag as a run does.
class AnimationTest : public ModWindowTest {
protected:
    void SetUp() override
    {
        ModWindowTest::SetUp();
        // Stepping the simulation also updates the status bar and the log. Their widget names
        // become commands that do nothing, so these updates leave no trace in calls.
        for (const char* label :
             {".statusbar.eventlabel", ".statusbar.timelabel", ".statusbar.nextlabel", ".statusbar2.feslength",
              ".statusbar2.totalmsgs", ".statusbar2.livemsgs", ".statusbar3.simsecpersec", ".statusbar3.eventspersec",
              ".statusbar3.eventspersimsec", ".main.text"})
            eval(std::string("proc ") + label + " {args} {}");
    }
    std::vector<std::string> animationCalls() const
    {
        std::vector<std::string> out;
        // Twenty is the length of "graphmodwin_animate_", so this compares the whole prefix.
        // Drawing calls and trace texts are left out, and the order of the calls is kept.
        for (const auto& c : calls)
            if (c[0].compare(0, 20, "graphmodwin_animate_") == 0 || c[0] == "graphmodwin_bubble")
                out.push_back(joined(c));
        return out;
    }
};

// Each connection is animated in the window of the module that contains it: the first in A's, the
// second in the network's, the third in B's. All three windows must be open for the full sequence.
TEST_F(AnimationTest, ChainOfThreeConnections)
{
    // net { A { a1 } B { b1 } }: a1.out -> A.out -> B.in -> b1.in
    Compound* A = addModule<Compound>(net, "A");
    Compound* B = addModule<Compound>(net, "B");
    Simple* a1 = simple(A, "a1");
    Simple* b1 = simple(B, "b1");
    connectChain(a1, A, B, b1);
    // The model needs two events: a1 gets its own message at time 1 and sends it on, then b1
    // receives it and deletes it.
    a1->onInit = [](ScriptedModule& m) { m.scheduleAt(1, new cMessage("go")); };
    a1->onMessage = [](ScriptedModule& m, cMessage* msg) { m.send(msg, "out"); };
    b1->onMessage = [](ScriptedModule&, cMessage* msg) { delete msg; };
    simulation.startRun();

    TGraphicalModWindow* wNet = open(net);
    TGraphicalModWindow* wA = open(A);
    TGraphicalModWindow* wB = open(B);
    calls.clear();
    app->oneStep();
    ASSERT_EQ(simulation.msgQueue.length(), 1);
    // The reference is taken while the message waits in the queue. b1 deletes the message in the
    // second step, after which just this text is used.
    std::string msg = ref(simulation.msgQueue.peek(0));
    // The first two connections are passed "thru" at sending. On the last one the message just
    // begins its way ("beg"), and the matching "end" comes when it is delivered in the next step.
    std::vector<std::string> expected = {"graphmodwin_animate_on_conn " + std::string(wA->canvasName()) + " " +
                                             ref(a1->gate("out")) + " " + msg + " thru",
                                         "graphmodwin_animate_on_conn " + std::string(wNet->canvasName()) + " " +
                                             ref(A->gate("out")) + " " + msg + " thru",
                                         "graphmodwin_animate_on_conn " + std::string(wB->canvasName()) + " " +
                                             ref(B->gate("in")) + " " + msg + " beg"};
    EXPECT_EQ(animationCalls(), expected);
    // The trace goes into the log as a text widget call of four words, the last of them the line
    // itself.
    bool traced = false;
    for (const auto& c : calls)
        if (c.size() == 4 && c[0] == ".messagewindow.main.text" && c[3] == "SENT:\t (cMessage)go")
            traced = true;
    EXPECT_TRUE(traced);

    // The message waits on the last connection, drawn in B's window.
    EXPECT_EQ(callsOf("graphmodwin_draw_message_on_gate " + std::string(wB->canvasName())).size(), 1u);

    calls.clear();
    app->oneStep();
    expected = {"graphmodwin_animate_on_conn " + std::string(wB->canvasName()) + " " + ref(B->gate("in")) + " " + msg +
                " end"};
    EXPECT_EQ(animationCalls(), expected);
}

// Two rounds of the same model: the first runs without a window, the second with one, so that the
// difference in calls comes from the open window alone.
TEST_F(AnimationTest, SendDirectBetweenSiblingsAndMethodCalls)
{
    Simple* a = simple(net, "a");
    Simple* b = simple(net, "b");
    b->addGate("in", 'I');
    a->onInit = [](ScriptedModule& m) {
        m.scheduleAt(1, new cMessage("go"));
        m.scheduleAt(2, new cMessage("go"));
    };
    // The method call is reported before the message is sent, which fixes the order of the
    // animations expected below.
    a->onMessage = [b](ScriptedModule& m, cMessage* msg) {
        getTkApplication()->moduleMethodCalled(&m, b, "refresh()");
        m.sendDirect(msg, 0, b, "in");
    };
    b->onMessage = [](ScriptedModule&, cMessage* msg) { delete msg; };
    simulation.startRun();

    // No window open: only the traces are evaluated, for the call, the send and the delivery.
    calls.clear();
    // Two steps use up the first round: a handles the message of time 1 and sends it directly to b
    // with no delay, so b gets it before the second message of time 2 is due.
    app->oneStep();
    app->oneStep();
    EXPECT_TRUE(animationCalls().empty());
    EXPECT_FALSE(callsOf(".messagewindow.main.text").empty());

    TGraphicalModWindow* w = open(net);
    std::string cv = w->canvasName();
    calls.clear();
    app->oneStep();
    ASSERT_EQ(simulation.msgQueue.length(), 1);
    std::string m = ref(simulation.msgQueue.peek(0));
    // a and b are siblings, so each path is a single horizontal step. The method call is shown,
    // held for a moment and cleaned up before the direct send begins.
    std::vector<std::string> expected = {
        "graphmodwin_animate_methodcall_horiz " + cv + " " + ref(a) + " " + ref(b) + " refresh()",
        "graphmodwin_animate_methodcall_wait", "graphmodwin_animate_methodcall_cleanup " + cv,
        "graphmodwin_animate_senddirect_horiz " + cv + " " + ref(a) + " " + ref(b) + " " + m + " beg",
        "graphmodwin_animate_senddirect_cleanup " + cv};
    EXPECT_EQ(animationCalls(), expected);
    // A direct message waits on its module, not on a gate.
    EXPECT_EQ(callsOf("graphmodwin_draw_message_on_module " + cv + " " + ref(b) + " " + m).size(), 1u);

    // The next step delivers the message. As with a connection, the end of the way is animated
    // separately from its start.
    calls.clear();
    app->oneStep();
    expected = {"graphmodwin_animate_senddirect_delivery " + cv + " " + ref(b) + " " + m};
    EXPECT_EQ(animationCalls(), expected);
}

// Both messages in the queue are self-messages, one inside c and one directly in the network, so
// neither place leads to a drawn message.
TEST_F(AnimationTest, SelfMessagesAreNeverDrawnAndTheMarkerFindsTheNextModule)
{
    Compound* c = addModule<Compound>(net, "c");
    Simple* inner = simple(c, "inner");
    Simple* s = simple(net, "s");
    inner->onInit = [](ScriptedModule& m) { m.scheduleAt(1, new cMessage("tick")); };
    inner->onMessage = [](ScriptedModule& m, cMessage* msg) { m.scheduleAt(m.simTime() + 1, msg); };
    s->onInit = [](ScriptedModule& m) { m.scheduleAt(5, new cMessage("self")); };
    simulation.startRun();
    TGraphicalModWindow* w = open(net);
    app->oneStep();
    calls.clear();
    w->update();
    // The tick has been rescheduled for time 2 and the other message waits for time 5, so inner is
    // the next module to run.
    ASSERT_EQ(simulation.msgQueue.length(), 2);
    EXPECT_TRUE(callsOf("graphmodwin_draw_message").empty());
    std::vector<std::string> marker = callsOf("graphmodwin_draw_nexteventmarker");
    ASSERT_EQ(marker.size(), 1u);
    // The window shows the submodules of net, and inner is not among them, so the marker goes to
    // c, which contains it.
    EXPECT_EQ(marker[0], "graphmodwin_draw_nexteventmarker " + std::string(w->canvasName()) + " " + ref(c) + " 1");
}

// The bubble of inner belongs in a window of c, which is not open, and must not appear in the
// network's window. The braces in the second text check that it reaches the script as one word,
// unchanged.
TEST_F(AnimationTest, BubblesGoToTheParentsWindowOnly)
{
    Compound* c = addModule<Compound>(net, "c");
    Simple* inner = simple(c, "inner");
    TGraphicalModWindow* w = open(net);
    calls.clear();
    app->bubble(inner, "dropped");
    app->bubble(c, "shown {text}");
    EXPECT_EQ(animationCalls(), std::vector<std::string>{"graphmodwin_bubble " + std::string(w->canvasName()) + " " +
                                                         ref(c) + " shown {text}"});
    eval("zrx_setsimoption bubbles 0");
    calls.clear();
    app->bubble(c, "off");
    EXPECT_TRUE(animationCalls().empty());
}

// The window is open and the model sends, so the absence of calls comes from the run mode and not
// from a lack of things to show.
TEST_F(AnimationTest, ExpressModeEvaluatesNoAnimationOrTrace)
{
    Simple* a = simple(net, "a");
    Simple* b = simple(net, "b");
    a->addGate("out", 'O');
    b->addGate("in", 'I');
    a->gate("out")->connectTo(b->gate("in"));
    a->onInit = [](ScriptedModule& m) { m.scheduleAt(1, new cMessage("go")); };
    // The module reschedules its own message each time, so the queue never runs empty and the run
    // ends at the event limit of 50.
    a->onMessage = [](ScriptedModule& m, cMessage* msg) {
        m.scheduleAt(m.simTime() + 1, msg);
        m.send(new cMessage("data"), "out");
        m.bubble("sent");
    };
    b->onMessage = [](ScriptedModule&, cMessage* msg) { delete msg; };
    simulation.startRun();
    open(net);
    // Bubbles are turned off by their own option, so the empty list below tells nothing about
    // bubbles in express mode.
    eval("zrx_setsimoption bubbles 0");
    calls.clear();
    app->runSimulation(RUNMODE_EXPRESS, 0, 50, nullptr);
    EXPECT_EQ(simulation.eventNumber(), 50);
    EXPECT_TRUE(animationCalls().empty());
    EXPECT_TRUE(callsOf(".messagewindow").empty());
}

// The same inspector type leads to different windows depending on the object: a module gets the
// module window, a gate the gate window.
TEST_F(ModWindowTest, FactoriesAtTheirPlaces)
{
    Compound* c = addModule<Compound>(net, "c");
    Simple* s = simple(c, "s");
    s->addGate("in", 'I');
    // Inspectors made directly from a factory are unknown to closeInspectors here, so the test
    // holds them itself, and they are gone before TearDown runs.
    std::unique_ptr<TInspector> cw(
        findInspectorFactoryFor(c, INSP_GRAPHICAL)->createInspectorFor(c, INSP_GRAPHICAL, "", nullptr));
    EXPECT_NE(dynamic_cast<TGraphicalModWindow*>(cw.get()), nullptr);
    cInspectorFactory* f = findInspectorFactoryFor(s->gate("in"), INSP_GRAPHICAL);
    ASSERT_NE(f, nullptr);
    std::unique_ptr<TInspector> gw(f->createInspectorFor(s->gate("in"), INSP_GRAPHICAL, "", nullptr));
    EXPECT_NE(dynamic_cast<TGraphicalGateWindow*>(gw.get()), nullptr);
    f = findInspectorFactoryFor(s, INSP_MODULEOUTPUT);
    ASSERT_NE(f, nullptr);
    std::unique_ptr<TInspector> mw(f->createInspectorFor(s, INSP_MODULEOUTPUT, "", nullptr));
    EXPECT_NE(dynamic_cast<TModuleWindow*>(mw.get()), nullptr);
    EXPECT_STREQ(inspectorfactories.instance()->get(INSPFACTORY_GRAPHICALMOD)->name(), "TGraphicalModWindowFactory");
}

} // namespace
