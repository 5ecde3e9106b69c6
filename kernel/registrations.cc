// Kernel classes that can be created by name (createOne). Classes of later subsystems register
// themselves next to their code.
#include "kernel/carray.h"
#include "kernel/cbag.h"
#include "kernel/cdefaultlist.h"
#include "kernel/cobject.h"
#include "kernel/cpar.h"
#include "kernel/cqueue.h"
#include "kernel/ctypes.h"

Register_Class(cObject);
Register_Class(cDefaultList);
Register_Class(cPar);
Register_Class(cQueue);
Register_Class(cBag);
Register_Class(cArray);
