/*
 * Turns an object's fields into text through its struct descriptor, either as a whole dump or one
 * field at a time for script queries. update() and dumpText() each create a descriptor, put the
 * opening class line into buf and let dump() walk the fields, recursing into nested structs.
 * flushIfFull() moves buf on in pieces, to the text widget or to a string, and a forced call at
 * the end sends the remainder. inspectorCommand() does not use buf: it checks the field number and
 * index, then asks the descriptor directly. Descriptors live only as long as the call that created
 * them.
 */
#include "gui/structpanel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <memory>
#include <vector>

#include "gui/tkapp.h"
#include "gui/tkutil.h"
#include "kernel/cenum.h"
#include "kernel/cobject.h"
#include "kernel/cstruct.h"
#include "kernel/ctypes.h"

namespace {

// The text goes to the widget in pieces of about this size.
const size_t FLUSH_AT = 1022;
// A first value buffer that holds most values; longer values are read again into a larger one.
const int VALUE_BUFFER = 3072;
// The sizes tried grow fourfold from 3072 to 12288, 49152 and so on up to 12582912, since the next
// step, 50331648, lies above this limit. A value that fills the last buffer is returned cut at
// 12582911 characters.
const int VALUE_BUFFER_MAX = 16 * 1024 * 1024;

std::string indent(int depth)
{
    return std::string(4 * depth, ' ');
}

// Rewrites an enum field's number as "<number> (<name>)" when the enum is registered.
std::string withEnumName(cStructDescriptor* desc, int field, const std::string& value)
{
    // With an enum that names 2 as BUSY, the value "2" becomes "2 (BUSY)". A number the enum has
    // no name for gets empty parentheses, as in "7 ()", while a field without a registered enum
    // keeps its text unchanged.
    const char* enumName = desc->getFieldEnumName(field);
    if (!enumName || !*enumName)
        return value;
    cEnum* e = findEnum(enumName);
    if (!e)
        return value;
    int n = atoi(value.c_str());
    const char* name = e->stringFor(n);
    return std::to_string(n) + " (" + (name ? name : "") + ")";
}

// Null while there is no application, so callers test the result before sending a command.
Tcl_Interp* appInterp()
{
    TZorvaTkApp* app = getTkApplication();
    return app ? app->getInterp() : nullptr;
}

} // namespace

// The position in the table is the type code, so the entries must stay in the order of the
// descriptor's codes.
const char* structFieldTypeName(int fieldType)
{
    static const char* const names[] = {"basic", "special", "struct", "basic array", "special array", "struct array"};
    return fieldType >= 0 && fieldType < 6 ? names[fieldType] : "invalid";
}

// Tries ever larger buffers until the text fits with room to spare. A refusal by the descriptor
// ends the search at once, and value is assigned only on success.
bool TStructPanel::fieldValue(cStructDescriptor* desc, int field, int index, std::string& value)
{
    for (int size = VALUE_BUFFER; size <= VALUE_BUFFER_MAX; size *= 4) {
        std::vector<char> buf(size, '\0');
        if (!desc->getFieldAsString(field, index, buf.data(), size))
            return false;
        // strlen() below needs a terminator even if the descriptor filled the buffer to its last
        // byte.
        buf[size - 1] = '\0';
        // In the first buffer a text of 3070 characters is known to be complete, but 3071
        // characters fill it exactly and could be the start of a longer value, so the next round
        // uses 12288 bytes.
        size_t len = strlen(buf.data());
        // A full buffer may have cut the value: read it again into a larger one.
        if (len < (size_t)size - 1 || size * 4 > VALUE_BUFFER_MAX) {
            value.assign(buf.data(), len);
            return true;
        }
    }
    return false;
}

// Sends buf on once it has reached FLUSH_AT, or at any size when forced; an empty buf is never
// sent. Each call sends the whole of buf, so a piece can be longer than FLUSH_AT.
void TStructPanel::flushIfFull(bool force)
{
    if (buf.empty() || (!force && buf.size() < FLUSH_AT))
        return;
    if (sink) {
        *sink += buf;
        buf.clear();
        return;
    }
    // The last word is the tag the inserted text gets in the widget. Without an interpreter the
    // piece is dropped, and buf is still cleared so that it cannot grow.
    if (Tcl_Interp* interp = appInterp())
        TCL_EVAL(interp, TclCmd({(widgetname + ".txt").c_str(), "insert", "end"}).add(buf).add("field"));
    buf.clear();
}

// Appends the lines for one descriptor's fields to buf, calling itself with depth + 1 for each
// nested struct that has a descriptor of its own. Depth 1 indents by four spaces, depth 2 by
// eight. The caller writes the surrounding braces and makes the final forced flush.
void TStructPanel::dump(cStructDescriptor* desc, int depth)
{
    std::string ind = indent(depth);
    for (int f = 0; f < desc->getFieldCount(); f++) {
        int type = desc->getFieldType(f);
        const char* typeName = desc->getFieldTypeString(f);
        const char* name = desc->getFieldName(f);
        std::string head = ind + (typeName ? typeName : "") + " " + (name ? name : "");
        std::string value;
        switch (type) {
        case cStructDescriptor::FT_BASIC:
            fieldValue(desc, f, 0, value);
            buf += head + "  =  " + withEnumName(desc, f, value) + "\n";
            break;
        case cStructDescriptor::FT_SPECIAL:
            buf += head + "  =  ...\n";
            break;
        case cStructDescriptor::FT_STRUCT: {
            fieldValue(desc, f, 0, value);
            buf += head + "  =  " + value + " ";
            // The nested descriptor is owned here and must outlive the recursive call, which works
            // on the bare pointer.
            std::unique_ptr<cStructDescriptor> sub(
                cStructDescriptor::createDescriptorFor(desc->getFieldStructName(f), desc->getFieldStructPointer(f, 0)));
            if (sub) {
                buf += "{\n";
                flushIfFull(false);
                dump(sub.get(), depth + 1);
                buf += ind + "}\n";
            }
            else {
                // A struct that cannot be opened shows its own text value if it has one, and the
                // placeholder only if that is empty.
                buf += value.empty() ? "{...}\n" : "\n";
            }
            break;
        }
        case cStructDescriptor::FT_BASIC_ARRAY:
        case cStructDescriptor::FT_SPECIAL_ARRAY:
        case cStructDescriptor::FT_STRUCT_ARRAY: {
            // An array without elements leaves no line in the dump.
            int n = desc->getArraySize(f);
            for (int i = 0; i < n; i++) {
                std::string item = head + "[" + std::to_string(i) + "]  =  ";
                if (type == cStructDescriptor::FT_SPECIAL_ARRAY) {
                    buf += item + "...\n";
                }
                else if (type == cStructDescriptor::FT_BASIC_ARRAY) {
                    fieldValue(desc, f, i, value);
                    buf += item + withEnumName(desc, f, value) + "\n";
                }
                else {
                    fieldValue(desc, f, i, value);
                    buf += item + value + " ";
                    std::unique_ptr<cStructDescriptor> sub(cStructDescriptor::createDescriptorFor(
                        desc->getFieldStructName(f), desc->getFieldStructPointer(f, i)));
                    if (sub) {
                        buf += "{\n";
                        flushIfFull(false);
                        dump(sub.get(), depth + 1);
                        buf += "}\n";
                    }
                    else {
                        buf += value.empty() ? "{...}\n" : "\n";
                    }
                }
                // Flushing after each element keeps buf small even when one field is a very long
                // array.
                flushIfFull(false);
            }
            break;
        }
        default:
            buf += head + "  =  (unknown type)\n";
            break;
        }
        flushIfFull(false);
    }
}

// Runs the same dump() as update(), but on a temporary panel whose sink collects the pieces. It
// therefore needs neither a widget nor an interpreter, and the empty widget name is never used.
std::string TStructPanel::dumpText(cObject* obj)
{
    if (!obj)
        return "<none>";
    std::unique_ptr<cStructDescriptor> desc(obj->createDescriptor());
    if (!desc)
        return std::string("class ") + obj->className() +
               " {\n    <fields cannot be displayed -- no descriptor object registered>\n}\n";
    std::string all;
    TStructPanel panel("", obj);
    panel.sink = &all;
    panel.buf = std::string("class ") + obj->className() + " {\n";
    panel.dump(desc.get(), 1);
    panel.buf += "}\n";
    // Without force, a remainder shorter than FLUSH_AT would stay in the panel and be missing from
    // the result.
    panel.flushIfFull(true);
    return all;
}

// Rebuilds the whole text: the old content is deleted first, because the flushes append at the end
// of the widget.
void TStructPanel::update()
{
    Tcl_Interp* interp = appInterp();
    if (!interp)
        return;
    std::string txt = widgetname + ".txt";
    TCL_EVAL(interp, TclCmd({txt.c_str(), "delete", "1.0", "end"}));
    if (!object) {
        TCL_EVAL(interp, TclCmd({txt.c_str(), "insert", "1.0", "<none>"}));
        return;
    }
    std::unique_ptr<cStructDescriptor> desc(object->createDescriptor());
    if (!desc) {
        std::string text = std::string("class ") + object->className() +
                           " {\n    <fields cannot be displayed -- no descriptor object registered>\n}\n";
        TCL_EVAL(interp, TclCmd({txt.c_str(), "insert", "1.0"}).add(text));
        return;
    }
    buf = std::string("class ") + object->className() + " {\n";
    dump(desc.get(), 1);
    buf += "}\n";
    flushIfFull(true);
}

// Expects the subcommand in argv[0], a field number in argv[1] and, for "value" only, an optional
// array index in argv[2]. The answer or error text goes into the interpreter's result.
int TStructPanel::inspectorCommand(Tcl_Interp* interp, int argc, const char** argv)
{
    auto result = [&](const std::string& text, int code) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), (int)text.size()));
        return code;
    };
    if (argc < 1)
        return result("wrong argcount", TCL_ERROR);
    if (!object)
        return result("no object", TCL_ERROR);
    std::unique_ptr<cStructDescriptor> desc(object->createDescriptor());
    if (!desc)
        return result("no descriptor", TCL_ERROR);
    const char* sub = argv[0];
    if (strcmp(sub, "count") == 0) {
        if (argc != 1)
            return result("wrong argcount", TCL_ERROR);
        return result(std::to_string(desc->getFieldCount()), TCL_OK);
    }
    static const char* const fieldCommands[] = {"type",  "name",     "typename",  "arraysize",
                                                "value", "enumname", "structname"};
    bool known = false;
    for (const char* c : fieldCommands)
        known = known || strcmp(sub, c) == 0;
    // An unknown subcommand fails with an empty result, unlike the other errors, which carry a
    // message.
    if (!known) {
        Tcl_ResetResult(interp);
        return TCL_ERROR;
    }
    bool isValue = strcmp(sub, "value") == 0;
    if (!(argc == 2 || (isValue && argc == 3)))
        return result("wrong argcount", TCL_ERROR);
    int field = atoi(argv[1]);
    // Field numbers outside the descriptor never reach it.
    if (field < 0 || field >= desc->getFieldCount())
        return result("no such field", TCL_ERROR);
    // The descriptor may return null for a text it does not have, and a std::string cannot be
    // built from null.
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    if (strcmp(sub, "type") == 0)
        return result(structFieldTypeName(desc->getFieldType(field)), TCL_OK);
    if (strcmp(sub, "name") == 0)
        return result(text(desc->getFieldName(field)), TCL_OK);
    if (strcmp(sub, "typename") == 0)
        return result(text(desc->getFieldTypeString(field)), TCL_OK);
    if (strcmp(sub, "arraysize") == 0)
        return result(std::to_string(desc->getArraySize(field)), TCL_OK);
    if (strcmp(sub, "enumname") == 0)
        return result(text(desc->getFieldEnumName(field)), TCL_OK);
    if (strcmp(sub, "structname") == 0)
        return result(text(desc->getFieldStructName(field)), TCL_OK);
    // A missing index means element 0. A field that is not an array accepts only index 0, and an
    // array of size 0 accepts none, so "value" on it ends in the error below.
    int index = argc == 3 ? atoi(argv[2]) : 0;
    int type = desc->getFieldType(field);
    bool isArray = type == cStructDescriptor::FT_BASIC_ARRAY || type == cStructDescriptor::FT_SPECIAL_ARRAY ||
                   type == cStructDescriptor::FT_STRUCT_ARRAY;
    // An index outside the array never reaches the descriptor.
    bool inRange = isArray ? index >= 0 && index < desc->getArraySize(field) : index == 0;
    std::string value;
    if (!inRange || !fieldValue(desc.get(), field, index, value))
        return result("error in getFieldAsString()", TCL_ERROR);
    return result(value, TCL_OK);
}
