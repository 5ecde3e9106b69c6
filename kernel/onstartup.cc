#include "kernel/onstartup.h"

ExecuteOnStartup* ExecuteOnStartup::head = nullptr;

// Defined in this order so that exit deletes them in the reverse one: enums first, networks last.
cSingleton<cArray> networks("networks");
cSingleton<cArray> modinterfaces("module-interfaces");
cSingleton<cArray> modtypes("module-types");
cSingleton<cArray> channeltypes("channel-types");
cSingleton<cArray> functions("functions");
cSingleton<cArray> classes("classes");
cSingleton<cArray> enums("enums");

ExecuteOnStartup::ExecuteOnStartup(void (*code)()) : code_to_exec(code), next(head)
{
    head = this;
}

ExecuteOnStartup::~ExecuteOnStartup()
{
    for (ExecuteOnStartup** p = &head; *p; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            return;
        }
    }
}

void ExecuteOnStartup::executeAll()
{
    while (head) {
        ExecuteOnStartup* p = head;
        head = p->next;
        p->next = nullptr;
        p->execute();
    }
}
