// Basic definitions shared by the whole framework: simulation time, forward declarations,
// and the compiler switches the kernel depends on.
#ifndef ZRX_KERNEL_DEFS_H
#define ZRX_KERNEL_DEFS_H

#include <cstddef>
#include <cstdint>

#define ZRX_VERSION_STR "1.0"

// Simulation time: a double in seconds.
typedef double simtime_t;

#define MAX_SIMTIME 1e300

#if defined(__GNUC__)
#define ZRX_PRINTF_ATTR(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define ZRX_PRINTF_ATTR(fmt, first)
#endif

// Invariants that hold unless the kernel itself is wrong (the event set's order, module states).
// Checked in the sanitizer build only, where their cost is small next to the sanitizers'; a
// failure prints the condition and aborts.
#ifdef ZRX_SANITIZE
[[noreturn]] void zrx_invariantFailed(const char* condition, const char* file, int line);
#define ZRX_INVARIANT(cond) ((cond) ? (void)0 : zrx_invariantFailed(#cond, __FILE__, __LINE__))
#else
#define ZRX_INVARIANT(cond) ((void)0)
#endif

class cPolymorphic;
class cObject;
class cDefaultList;
class cVisitor;
class cCommBuffer;
class cStructDescriptor;
class cException;
class cRuntimeError;
class cModule;
class cSimulation;
class cEnvir;
class cArray;
class cQueue;
class cBag;

#endif
