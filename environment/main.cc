// The program's entry point.
#include <csignal>
#include <cstdio>

#include <exception>
#include <typeinfo>

#include "environment/tzorvaapp.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/zrxutil.h"

int main(int argc, char** argv)
{
    cMainRunningFlag running;
    TZorvaApp::catchInterrupts();
    // A reader that went away (standard output into "head", a FIFO named as a result file) or a
    // file-size limit (ulimit -f, a batch system's) makes the writes fail instead of killing the
    // program with its result files half-written: the failure is reported as a full disk's is.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    printf("Zorvane Discrete Event Simulation  (C) 2026 Zorvane developers\n");
    printf("Release: " ZRX_VERSION_STR "\n");
    printf("See the license for distribution terms and warranty disclaimer\n");
    int r = 1;
#ifdef ZRX_MODEL_NED_FILE
    TZorvaApp::addBuiltinNedFile(ZRX_MODEL_NED_FILE);
#endif
    // Nothing may escape main as an abort: every error ends with a message and a failure status.
    try {
        ev.setup(argc, argv);
        r = ev.run();
        ev.shutdown();
    }
    catch (cException* e) {
        fprintf(stderr, "\n<!> Error: %s\n", e->message());
        delete e;
        r = 1;
    }
    catch (std::exception& e) {
        fprintf(stderr, "\n<!> Error: standard C++ exception %s: %s\n", zrx_cleantypename(typeid(e)), e.what());
        r = 1;
    }
    catch (...) {
        fprintf(stderr, "\n<!> Error: unknown exception\n");
        r = 1;
    }
    printf("\nEnd run of Zorvane\n");
    // Output lost on the way (its reader ended, a full disk) is a failure, not a silent success.
    if ((fflush(stdout) != 0 || ferror(stdout)) && r == 0) {
        fprintf(stderr, "\n<!> Error: cannot write standard output\n");
        r = 1;
    }
    // As a shell reports a program ended by the signal, while the files were closed properly.
    if (int sig = TZorvaApp::interruptSignal())
        return 128 + sig;
    return r;
}
