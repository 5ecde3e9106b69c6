// The text side of a parameter: parsing (setFromText), display (getAsText, info, writeContents)
// and reading an input value from the configuration or the user.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cexpression.h"
#include "kernel/cpar.h"
#include "kernel/cparimpl.h"
#include "kernel/csimul.h"
#include "kernel/cxmlelement.h"
#include "kernel/zrxutil.h"

using cparimpl::fitsInt32;

namespace {

// Line breaks do not count as blanks, so one at the end of a configured value stays in the text
// and is seen by the parsing steps.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A null pointer and a text made only of blanks both give an empty string, which setFromText
// refuses.
std::string withoutSurroundingBlanks(const char* text)
{
    if (!text)
        return "";
    while (isBlank(*text))
        text++;
    size_t len = strlen(text);
    while (len > 0 && isBlank(text[len - 1]))
        len--;
    return std::string(text, len);
}

// A letter of '\0' must allow nothing, although strchr finds the terminator.
bool allows(char type, const char* letters)
{
    return type != '\0' && strchr(letters, type) != nullptr;
}

// The text passes when its leading run of listed characters reaches the terminator. An empty text
// passes too, so callers must have excluded it.
bool madeOnlyOf(const char* s, const char* chars)
{
    return s[strspn(s, chars)] == '\0';
}

bool isTrueWord(const std::string& s)
{
    return s == "true" || s == "TRUE" || s == "True";
}

bool isFalseWord(const std::string& s)
{
    return s == "false" || s == "FALSE" || s == "False";
}

// The type letter decides how the number is stored: "12" becomes a double for D and a long for L
// or '?'.
bool setIntegerFromText(cPar& p, const char* s, char type)
{
    if (!allows(type, "?LD"))
        return false;
    // strtoll sets errno only on failure, so an old ERANGE left by another call would refuse a
    // good number.
    errno = 0;
    char* end;
    long long v = strtoll(s, &end, 10);
    // The character check in setFromText still lets malformed numbers through: "+-5" converts
    // nothing, and "5-3" stops at "-3".
    if (end == s || *end || errno == ERANGE)
        return false;
    if (type == 'D') {
        p.setDoubleValue((double)v);
        return true;
    }
    // A number beyond 32 bits is refused as text rather than raised as an error or wrapped.
    if (!fitsInt32(v))
        return false;
    p.setLongValue((long)v);
    return true;
}

// A number that overflows a double is refused rather than stored as an infinity, whose text
// ("-inf") would not read back. The same holds for times and function arguments below.
bool setRealFromText(cPar& p, const char* s)
{
    char* end;
    double d = strtod(s, &end);
    // "1e999" converts to infinity and is refused here. An underflow such as "1e-999" gives a
    // finite value and is accepted, since errno is not consulted.
    if (end == s || *end || !std::isfinite(d))
        return false;
    p.setDoubleValue(d);
    return true;
}

void skipBlanks(const char*& s)
{
    while (isBlank(*s))
        s++;
}

// A double-quoted item; a quote preceded by a backslash does not end it, and the backslash stays.
bool readQuoted(const char*& s, std::string& item)
{
    if (*s != '"')
        return false;
    const char* begin = ++s;
    // Looking back one character is valid even at the start, because s[-1] is then the opening
    // quote.
    while (*s && !(*s == '"' && s[-1] != '\\'))
        s++;
    if (!*s)
        return false;
    item.assign(begin, s - begin);
    s++;
    return true;
}

struct XMLReference {
    std::string file;
    std::string path;
    // Tells xmldoc("f", "") from xmldoc("f"): the first passes on an empty path, the second a null
    // one.
    bool hasPath = false;
};

// xmldoc("file") or xmldoc("file", "path"), blanks allowed around the parts.
bool parseXMLReference(const char* s, XMLReference& ref)
{
    // Skips the name without checking it, so the caller must already have matched these six
    // letters.
    s += strlen("xmldoc");
    skipBlanks(s);
    // The pointer moves even when the test fails, which is harmless only because s is not read
    // again after the return.
    if (*s++ != '(')
        return false;
    skipBlanks(s);
    if (!readQuoted(s, ref.file))
        return false;
    skipBlanks(s);
    if (*s == ',') {
        s++;
        skipBlanks(s);
        if (!readQuoted(s, ref.path))
            return false;
        ref.hasPath = true;
        skipBlanks(s);
    }
    if (*s++ != ')')
        return false;
    skipBlanks(s);
    return *s == '\0';
}

// "<tag> from file:line"
std::string xmlText(const cXMLElement* node)
{
    return std::string("<") + node->getTagName() + "> from " + node->getSourceLocation();
}

// The constant arguments of a call, "(a,b)" without whitespace. An empty argument or anything
// after the ")" is refused: "f(1)*2" must not quietly become f(1).
bool readArguments(const char* s, int argc, double* args)
{
    s++; // the "("
    for (int i = 0; i < argc; i++) {
        const char* begin = s;
        // The call advances s past what it read, so an unchanged s means an empty argument.
        args[i] = strToSimtime0(s);
        // For "(1,2)" with argc 2, a comma must follow the first number and the closing
        // parenthesis the second.
        if (s == begin || !std::isfinite(args[i]) || *s != (i == argc - 1 ? ')' : ','))
            return false;
        s++;
    }
    return *s == '\0';
}

} // namespace

// Tries the forms in a fixed order, and the first one that fits the text decides: if the type does
// not allow that form, the result is false and later forms are not tried. The type letter may be
// in either case, and '?' accepts whatever form the text has. A false result leaves the value as
// it was, because each setter runs only after its checks.
bool cPar::setFromText(const char* text, char type)
{
    std::string s = withoutSurroundingBlanks(text);
    if (s.empty())
        return false;
    // toupper is undefined for negative values other than EOF, hence the cast.
    char t = (char)toupper((unsigned char)type);
    const char* str = s.c_str();
    if (isTrueWord(s) || isFalseWord(s)) {
        if (!allows(t, "?B"))
            return false;
        setBoolValue(isTrueWord(s));
        return true;
    }
    // Only an explicit B reads "1" and "0" as booleans; with '?' they go on to become long values.
    if (t == 'B' && (s == "1" || s == "0")) {
        setBoolValue(s == "1");
        return true;
    }
    if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
        if (!allows(t, "?L"))
            return false;
        // Going through unsigned char keeps codes above 127 positive: the byte 0xE9 is stored as
        // 233, not -23.
        setLongValue((unsigned char)s[1]);
        return true;
    }
    if (s[0] == '"') {
        // A lone quote is both the first and the last character of its text, so the size test is
        // what refuses it.
        if (!allows(t, "?S") || s.size() < 2 || s.back() != '"')
            return false;
        // Only the outer quotes are removed; quotes and backslashes inside are stored as written.
        setStringValue(s.substr(1, s.size() - 2).c_str());
        return true;
    }
    // Text of digits and signs is settled here and is not retried as a real number. "3000000000"
    // is therefore accepted for D, but refused for L and '?'.
    if (madeOnlyOf(str, "+-0123456789"))
        return setIntegerFromText(*this, str, t);
    // The character list also keeps "inf", "nan" and "0x10" away from strtod, which would accept
    // them.
    if (madeOnlyOf(str, "+-.eE0123456789"))
        return allows(t, "?D") && setRealFromText(*this, str);
    double seconds = strToSimtime(str);
    // A negative result means the text is not a time, and parsing goes on with the remaining
    // forms.
    if (seconds >= 0) {
        if (!allows(t, "?D") || !std::isfinite(seconds))
            return false;
        setDoubleValue(seconds);
        return true;
    }
    // Any text with this prefix ends here, even when it is refused, so a function whose name
    // begins this way cannot be reached from text.
    if (strncmp(str, "xmldoc", 6) == 0)
        return allows(t, "?M") && setXMLFromText(str);
    return allows(t, "?F") && setFunctionFromText(s);
}

// Bad syntax returns false, while a well-formed reference that finds no element throws. read()
// turns the first into its own error and lets the second pass; askUser() reports either and asks
// again.
bool cPar::setXMLFromText(const char* text)
{
    XMLReference ref;
    if (!parseXMLReference(text, ref))
        return false;
    cXMLElement* node = ev.getXMLDocument(ref.file.c_str(), ref.hasPath ? ref.path.c_str() : nullptr);
    if (!node)
        throw new cRuntimeError(this, "%s: element not found", text);
    setXMLValue(node);
    return true;
}

bool cPar::setFunctionFromText(const std::string& text)
{
    size_t paren = text.find('(');
    if (paren == std::string::npos)
        return false;
    std::string name = text.substr(0, paren);
    std::string call;
    // Whitespace is dropped from the parenthesis onward only; the name before it is looked up
    // exactly as written.
    for (size_t i = paren; i < text.size(); i++)
        if (!isspace((unsigned char)text[i]))
            call += text[i];
    // The count is the number of commas plus one: "(1,2)" gives 2. The prefix test gives 0 for
    // "()" and also for "()*2", which the full comparison below then refuses.
    int argc = call.compare(0, 2, "()") == 0 ? 0 : 1 + (int)std::count(call.begin(), call.end(), ',');
    // Both the local array and setFunction take at most four arguments.
    if (argc > 4)
        return false;
    cFunctionType* ft = findFunction(name.c_str(), argc);
    if (!ft)
        return false;
    double args[4] = {0, 0, 0, 0};
    if (argc == 0 ? call != "()" : !readArguments(call.c_str(), argc, args))
        return false;
    setFunction(ft->mathFunc(), argc, args[0], args[1], args[2], args[3]);
    return true;
}

// Works back from the stored function pointer to a registered name, giving for example "f(1,2.5)".
// Arguments are shown with six significant digits, so 0.1234567 appears as 0.123457.
std::string cPar::functionText() const
{
    cFunctionType* ft = findFunction(val.f.f);
    std::string text = ft ? ft->name() : "unknown";
    // A count outside 0 to 4 would make the loop read beyond the stored arguments, so only the
    // number is shown.
    if (val.f.argc < 0 || val.f.argc > 4)
        return text + zrx_format("() with %d args", val.f.argc);
    text += "(";
    for (int i = 0; i < val.f.argc; i++) {
        if (i > 0)
            text += ",";
        text += zrx_format("%g", val.f.args[i]);
    }
    return text + ")";
}

// A redirected parameter gives the text of its target. Strings get quotes so that setFromText
// recognises them again, which matters because askUser() offers this text as the default reply.
std::string cPar::getAsText() const
{
    switch (typechar) {
    case 'I':
        return val.ind->getAsText();
    case 'B':
        return val.b ? "true" : "false";
    case 'C':
        return "compiled expression " + val.c->getAsText();
    case 'D':
        return zrx_format("%g", val.d);
    case 'F':
        return functionText();
    case 'L':
        return zrx_format("%ld", (long)val.l);
    case 'M':
        return val.xml ? xmlText(val.xml) : "NULL";
    case 'O':
        return "object " + (val.obj ? val.obj->fullPath() : std::string("NULL"));
    case 'P':
        return zrx_format("pointer %p", val.p.ptr);
    case 'S':
        return std::string("\"") + rawString() + "\"";
    case 'T':
        return "distribution " + (val.obj ? val.obj->fullPath() : std::string("NULL"));
    case 'X':
        return "reverse Polish expression";
    default:
        return "???";
    }
}

// Unlike getAsText(), this names the target of a redirection instead of its value, and most types
// carry their letter in parentheses.
std::string cPar::info() const
{
    switch (typechar) {
    case 'B':
        return val.b ? "true (B)" : "false (B)";
    case 'C':
        return "compiled expression";
    case 'D':
        return zrx_format("%g (D)", val.d);
    case 'F':
        return functionText() + " (F)";
    case 'I':
        return "--> " + val.ind->fullPath();
    case 'L':
        return zrx_format("%ld (L)", (long)val.l);
    case 'M':
        return val.xml ? xmlText(val.xml) + " (M)" : "null (M)";
    case 'O':
        return (val.obj ? val.obj->fullPath() : std::string("null")) + " (O)";
    case 'P':
        return zrx_format("0x%" PRIxPTR " (P)", (uintptr_t)val.p.ptr);
    case 'S':
        return std::string("\"") + rawString() + "\" (S)";
    case 'T':
        return (val.obj ? val.obj->fullPath() : std::string("null")) + " (T)";
    case 'X':
        return "reverse Polish expression";
    default:
        return "? (unknown type)";
    }
}

void cPar::writeContents(std::ostream& os)
{
    // Handled first because getAsText() would follow the redirection and show the target's value
    // as if it were stored here.
    if (isRedirected()) {
        os << "  Type:   redirection ('I')\n";
        os << "  Target: " << val.ind->fullPath() << "\n";
        return;
    }
    os << "  Type:  " << typechar << "\n";
    os << "  Value: " << getAsText() << "\n";
}

//--- input ---

cPar& cPar::read()
{
    // A configured value comes first, then permission to use the default, and only then the user.
    // An empty configured string counts as no entry.
    int currentRun = simulation.runNumber();
    std::string path = fullPath();
    std::string configured = ev.getParameter(currentRun, path.c_str());
    if (!configured.empty()) {
        // With '?' the text alone selects the type, so reading may change the type the parameter
        // had before.
        if (!setFromText(configured.c_str(), '?'))
            throw new cRuntimeError("Wrong value `%s' for parameter `%s'", configured.c_str(), path.c_str());
        return *this;
    }
    if (ev.getParameterUseDefault(currentRun, path.c_str())) {
        // The value stays as it is; only the flag is cleared, on the parameter at the end of the
        // redirection chain.
        lastInChain()->inputflag = false;
        return *this;
    }
    askUser(path);
    return *this;
}

// Asks until a reply parses; cancelling raises out of ev.gets.
void cPar::askUser(const std::string& path)
{
    std::string question = *prompt() ? std::string(prompt()) : "Enter parameter `" + path + "':";
    for (;;) {
        // This call stays outside the try block: the handler below would otherwise swallow a
        // cancellation and ask again.
        std::string reply = ev.gets(question.c_str(), getAsText().c_str());
        try {
            if (setFromText(reply.c_str(), '?'))
                return;
            ev.printfmsg("%s", "Syntax error, please try again.");
        }
        catch (cException* e) {
            ev.printfmsg("%s", e->message());
            // Exceptions are thrown as pointers made with new, so the handler that ends one must
            // delete it.
            delete e;
        }
    }
}
