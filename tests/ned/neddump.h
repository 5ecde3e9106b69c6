// A text dump of a NED element tree for tests: one line per element, indented two spaces per
// level, the tag name followed by its attributes as name="value" (C escapes for line feeds, tabs,
// quotes and backslashes). By default only attributes that differ from their default are shown.
#ifndef ZRX_TESTS_NED_NEDDUMP_H
#define ZRX_TESTS_NED_NEDDUMP_H

#include <string>

class NEDElement;

enum NEDDumpFlags {
    NEDDUMP_ALL_ATTRIBUTES = 1, // also attributes that hold their default
    NEDDUMP_LOCATIONS = 2,      // append " @" and the source location when it is set
};

std::string nedDump(const NEDElement* tree, int flags = 0);

#endif
