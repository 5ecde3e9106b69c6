/*
 * Turns an element tree into indented text in document order, parents before children. The walk
 * goes down first-child links, then across siblings, climbing through parents when a branch ends,
 * and keeps the depth that sets the indent. Each visited element appends its line to one shared
 * string. Attribute values are escaped on the way, so a line feed inside a value cannot break the
 * one-line-per-element form.
 */
#include "neddump.h"

#include <cstring>

#include "ned/nedelement.h"

namespace {

void appendEscaped(std::string& out, const char* text)
{
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += *p;
        }
    }
}

void appendLine(std::string& out, const NEDElement* node, int depth, int flags)
{
    out.append(2 * static_cast<size_t>(depth), ' ');
    out += node->getTagName();
    int n = node->getNumAttributes();
    for (int k = 0; k < n; k++) {
        const char* value = node->getAttribute(k);
        if (!(flags & NEDDUMP_ALL_ATTRIBUTES) && strcmp(value, node->getAttributeDefault(k)) == 0)
            continue;
        out += ' ';
        out += node->getAttributeName(k);
        out += "=\"";
        appendEscaped(out, value);
        out += '"';
    }
    if ((flags & NEDDUMP_LOCATIONS) && node->getSourceLocation()[0]) {
        out += " @";
        out += node->getSourceLocation();
    }
    out += '\n';
}

} // namespace

// Walks the tree through the sibling links rather than recursing, so deep expressions dump too.
std::string nedDump(const NEDElement* tree, int flags)
{
    std::string out;
    const NEDElement* node = tree;
    int depth = 0;
    while (node) {
        appendLine(out, node, depth, flags);
        if (node->getFirstChild()) {
            node = node->getFirstChild();
            depth++;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Stopping at the starting node
        // keeps the dump inside the subtree, even when that node has siblings.
        while (node != tree && !node->getNextSibling()) {
            node = node->getParent();
            depth--;
        }
        if (node == tree)
            break;
        node = node->getNextSibling();
    }
    return out;
}
