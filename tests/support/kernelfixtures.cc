#include "kernelfixtures.h"

#include <new>

OutsideMainGuard::OutsideMainGuard()
{
    cMainRunningFlag clearOnExit;  // its destructor clears the flag
}

OutsideMainGuard::~OutsideMainGuard()
{
    // Set the flag again without ever clearing it: construct into storage that is never destroyed.
    alignas(cMainRunningFlag) static unsigned char storage[sizeof(cMainRunningFlag)];
    new (storage) cMainRunningFlag;
}
