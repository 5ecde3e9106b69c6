// The program's entry point.
#include <cstdio>

#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/onstartup.h"

int main(int, char**)
{
    cMainRunningFlag running;
    printf("Zorvane Discrete Event Simulation  (C) 2026 Zorvane developers\n");
    printf("Release: " ZRX_VERSION_STR "\n");
    printf("See the license for distribution terms and warranty disclaimer\n");
    int r = 1;
    try {
        ExecuteOnStartup::executeAll();
        // The environment facade's setup/run/shutdown arrive with the runtime environment;
        // until then there is no network to run.
        printf("No bundled example network is available yet.\n");
        r = 0;
    }
    catch (cException* e) {
        printf("Error: %s.\n", e->message());
        delete e;
    }
    printf("\nEnd run of Zorvane\n");
    return r;
}
