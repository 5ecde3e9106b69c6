// A plain Tcl interpreter for GUI tests that need no display, with a command that records the
// words of every call made to it.
#ifndef ZRX_TESTS_GUI_TCLINTERP_H
#define ZRX_TESTS_GUI_TCLINTERP_H

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

class TestInterp {
    Tcl_Interp* in;

public:
    using Calls = std::vector<std::vector<std::string>>;

    TestInterp()
    {
        static bool initialised = (Tcl_FindExecutable(nullptr), true);
        (void)initialised;
        in = Tcl_CreateInterp();
    }
    TestInterp(const TestInterp&) = delete;
    TestInterp& operator=(const TestInterp&) = delete;
    ~TestInterp() { Tcl_DeleteInterp(in); }

    Tcl_Interp* get() const { return in; }

    // Evaluates a script at global level, expecting the given result code; returns the result.
    std::string eval(const std::string& script, int expectedCode = TCL_OK)
    {
        EXPECT_EQ(Tcl_EvalEx(in, script.c_str(), -1, TCL_EVAL_GLOBAL), expectedCode) << script;
        return Tcl_GetStringResult(in);
    }

    // Every call of the command name appends its words (the name included) to calls.
    void record(const std::string& name, Calls* calls)
    {
        Tcl_CreateObjCommand(
            in, name.c_str(),
            [](ClientData cd, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
                std::vector<std::string> words;
                for (int i = 0; i < objc; i++)
                    words.push_back(Tcl_GetString(objv[i]));
                static_cast<Calls*>(cd)->push_back(words);
                return TCL_OK;
            },
            calls, nullptr);
    }
};

#endif
