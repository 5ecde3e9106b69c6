// nedelementsgen: writes the NED element classes from the schema table (ned/nedelements.def),
// so that the 51 classes, their tag codes, attribute tables, accessors and the factory's table
// all come from one place. Run by the build: nedelementsgen <table> <header> <source>.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Kind { String, Bool, Enum };

struct EnumDef {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
};

struct AttrDef {
    std::string name;
    Kind kind = Kind::String;
    std::string enumName;
    std::string defaultValue; // unescaped; empty when none
};

struct ElementDef {
    int code = 0;
    std::string tag;
    std::string cls;
    std::vector<AttrDef> attrs;
    std::vector<std::string> children; // tags
    int line = 0;
};

struct Schema {
    std::vector<EnumDef> enums;
    std::vector<ElementDef> elements;
};

std::string tablePath;

[[noreturn]] void fail(int line, const std::string& msg)
{
    std::cerr << tablePath << ":" << line << ": " << msg << "\n";
    exit(1);
}

// Splits a table line into words; a double-quoted word may hold the escapes \n \t \" \\.
std::vector<std::string> tokenize(const std::string& text, int line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        if (c == '#')
            break;
        if (c != '"') {
            size_t end = text.find_first_of(" \t\r", i);
            if (end == std::string::npos)
                end = text.size();
            words.push_back(text.substr(i, end - i));
            i = end;
            continue;
        }
        // Quoted words keep their leading quote so that a default can be told from a name.
        std::string word = "\"";
        for (i++; i < text.size() && text[i] != '"'; i++) {
            if (text[i] != '\\') {
                word += text[i];
                continue;
            }
            if (++i == text.size())
                fail(line, "unterminated escape");
            switch (text[i]) {
            case 'n':
                word += '\n';
                break;
            case 't':
                word += '\t';
                break;
            case '"':
                word += '"';
                break;
            case '\\':
                word += '\\';
                break;
            default:
                fail(line, std::string("unknown escape \\") + text[i]);
            }
        }
        if (i == text.size())
            fail(line, "unterminated string");
        i++;
        words.push_back(word);
    }
    return words;
}

bool isQuoted(const std::string& word)
{
    return !word.empty() && word[0] == '"';
}

int parseInt(const std::string& text, int line)
{
    char* end = nullptr;
    long val = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || val < -1000000 || val > 1000000)
        fail(line, "bad number '" + text + "'");
    return static_cast<int>(val);
}

const EnumDef* findEnum(const Schema& schema, const std::string& name)
{
    for (const EnumDef& e : schema.enums)
        if (e.name == name)
            return &e;
    return nullptr;
}

void parseEnum(Schema& schema, const std::vector<std::string>& words, int line)
{
    if (words.size() < 3)
        fail(line, "enum needs a name and at least one value");
    if (findEnum(schema, words[1]))
        fail(line, "enum " + words[1] + " defined twice");
    EnumDef def;
    def.name = words[1];
    for (size_t i = 2; i < words.size(); i++) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0)
            fail(line, "enum value must read word=code");
        def.values.emplace_back(words[i].substr(0, eq), parseInt(words[i].substr(eq + 1), line));
    }
    schema.enums.push_back(def);
}

void parseElement(Schema& schema, const std::vector<std::string>& words, int line)
{
    if (words.size() != 4)
        fail(line, "element needs a code, a tag and a class name");
    ElementDef def;
    def.code = parseInt(words[1], line);
    def.tag = words[2];
    def.cls = words[3];
    def.line = line;
    if (def.code != static_cast<int>(schema.elements.size()))
        fail(line, "tag codes must run from 0 without gaps");
    if (def.cls.size() <= 4 || def.cls.compare(def.cls.size() - 4, 4, "Node") != 0)
        fail(line, "class names end in Node");
    for (const ElementDef& other : schema.elements)
        if (other.tag == def.tag || other.cls == def.cls)
            fail(line, "tag or class defined twice");
    schema.elements.push_back(def);
}

void checkDefault(const Schema& schema, const AttrDef& attr, int line)
{
    if (attr.defaultValue.empty())
        return;
    if (attr.kind == Kind::Bool && attr.defaultValue != "true" && attr.defaultValue != "false")
        fail(line, "bool default must be \"true\" or \"false\"");
    if (attr.kind != Kind::Enum)
        return;
    for (const auto& value : findEnum(schema, attr.enumName)->values)
        if (value.first == attr.defaultValue)
            return;
    fail(line, "default is not a word of enum " + attr.enumName);
}

void parseAttr(Schema& schema, const std::vector<std::string>& words, int line)
{
    if (schema.elements.empty())
        fail(line, "attr outside an element");
    if (words.size() < 3)
        fail(line, "attr needs a name and a kind");
    AttrDef attr;
    attr.name = words[1];
    size_t next = 3;
    if (words[2] == "string") {
        attr.kind = Kind::String;
    }
    else if (words[2] == "bool") {
        attr.kind = Kind::Bool;
    }
    else if (words[2] == "enum") {
        attr.kind = Kind::Enum;
        if (words.size() < 4 || !findEnum(schema, words[3]))
            fail(line, "enum attribute needs a defined enum name");
        attr.enumName = words[3];
        next = 4;
    }
    else {
        fail(line, "unknown attribute kind '" + words[2] + "'");
    }
    if (next < words.size()) {
        if (!isQuoted(words[next]) || next + 1 != words.size())
            fail(line, "a default is one quoted string at the end of the line");
        attr.defaultValue = words[next].substr(1);
    }
    checkDefault(schema, attr, line);
    for (const AttrDef& other : schema.elements.back().attrs)
        if (other.name == attr.name)
            fail(line, "attribute defined twice");
    schema.elements.back().attrs.push_back(attr);
}

void parseChildren(Schema& schema, const std::vector<std::string>& words, int line)
{
    if (schema.elements.empty())
        fail(line, "children outside an element");
    std::vector<std::string>& children = schema.elements.back().children;
    children.insert(children.end(), words.begin() + 1, words.end());
}

Schema readSchema(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail(0, "cannot open");
    Schema schema;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        std::vector<std::string> words = tokenize(text, line);
        if (words.empty())
            continue;
        if (words[0] == "enum")
            parseEnum(schema, words, line);
        else if (words[0] == "element")
            parseElement(schema, words, line);
        else if (words[0] == "attr")
            parseAttr(schema, words, line);
        else if (words[0] == "children")
            parseChildren(schema, words, line);
        else
            fail(line, "unknown keyword '" + words[0] + "'");
    }
    if (schema.elements.empty())
        fail(0, "no elements");
    return schema;
}

// Naming: "banner-comment" gives the accessor stem BannerComment and the member bannerComment.

std::string upperName(const std::string& name)
{
    std::string out;
    for (char c : name)
        out += c == '-' ? '_' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string accessorStem(const std::string& name)
{
    std::string out;
    bool up = true;
    for (char c : name) {
        if (c == '-') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return out;
}

std::string lowerFirst(std::string s)
{
    s[0] = static_cast<char>(tolower(static_cast<unsigned char>(s[0])));
    return s;
}

std::string memberName(const std::string& name)
{
    return lowerFirst(accessorStem(name));
}

bool isKeyword(const std::string& word)
{
    static const std::set<std::string> keywords = {
        "alignas",   "alignof",  "and",      "and_eq",    "asm",          "auto",          "bitand",
        "bitor",     "bool",     "break",    "case",      "catch",        "char",          "char16_t",
        "char32_t",  "class",    "compl",    "const",     "constexpr",    "const_cast",    "continue",
        "decltype",  "default",  "delete",   "do",        "double",       "dynamic_cast",  "else",
        "enum",      "explicit", "export",   "extern",    "false",        "float",         "for",
        "friend",    "goto",     "if",       "inline",    "int",          "long",          "mutable",
        "namespace", "new",      "noexcept", "not",       "not_eq",       "nullptr",       "operator",
        "or",        "or_eq",    "private",  "protected", "public",       "register",      "reinterpret_cast",
        "return",    "short",    "signed",   "sizeof",    "static",       "static_assert", "static_cast",
        "struct",    "switch",   "template", "this",      "thread_local", "throw",         "true",
        "try",       "typedef",  "typeid",   "typename",  "union",        "unsigned",      "using",
        "virtual",   "void",     "volatile", "wchar_t",   "while",        "xor",           "xor_eq"};
    return keywords.count(word) != 0;
}

std::string tagCodeName(const std::string& tag)
{
    return "NED_" + upperName(tag);
}

std::string childStem(const ElementDef& e)
{
    return e.cls.substr(0, e.cls.size() - 4);
}

std::string literal(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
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
            out += c;
        }
    }
    return out + "\"";
}

const ElementDef& elementByTag(const Schema& schema, const std::string& tag, int line)
{
    for (const ElementDef& e : schema.elements)
        if (e.tag == tag)
            return e;
    fail(line, "unknown child tag '" + tag + "'");
}

void checkNames(const Schema& schema)
{
    for (const ElementDef& e : schema.elements) {
        std::set<std::string> members;
        for (const AttrDef& a : e.attrs) {
            if (isKeyword(memberName(a.name)))
                fail(e.line, "attribute '" + a.name + "' would make a member named after a C++ keyword");
            if (!members.insert(memberName(a.name)).second)
                fail(e.line, "two attributes map to the member " + memberName(a.name));
        }
        std::set<std::string> children;
        for (const std::string& tag : e.children) {
            elementByTag(schema, tag, e.line);
            if (!children.insert(tag).second)
                fail(e.line, "child tag '" + tag + "' listed twice");
        }
    }
}

// GATEDIR gives the arrays gatedirNames and gatedirValues.
std::string enumArrayStem(const EnumDef& e)
{
    std::string out;
    for (char c : e.name)
        out += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string enumNamesArray(const EnumDef& e)
{
    return enumArrayStem(e) + "Names";
}

std::string enumValuesArray(const EnumDef& e)
{
    return enumArrayStem(e) + "Values";
}

const char* memberType(Kind kind)
{
    switch (kind) {
    case Kind::String:
        return "std::string";
    case Kind::Bool:
        return "bool";
    case Kind::Enum:
        return "int";
    }
    return "";
}

void writeAccessors(std::ostream& out, const AttrDef& a)
{
    std::string stem = accessorStem(a.name);
    std::string member = memberName(a.name);
    switch (a.kind) {
    case Kind::String:
        out << "    const char* get" << stem << "() const { return " << member << ".c_str(); }\n";
        out << "    void set" << stem << "(const char* val) { " << member << " = val ? val : \"\"; }\n";
        break;
    case Kind::Bool:
        out << "    bool get" << stem << "() const { return " << member << "; }\n";
        out << "    void set" << stem << "(bool val) { " << member << " = val; }\n";
        break;
    case Kind::Enum:
        out << "    int get" << stem << "() const { return " << member << "; }\n";
        out << "    void set" << stem << "(int val) { " << member << " = val; }\n";
        break;
    }
}

void writeClassDecl(std::ostream& out, const Schema& schema, const ElementDef& e)
{
    out << "// <" << e.tag << ">\n";
    out << "class " << e.cls << " : public NEDElement {\n";
    for (const AttrDef& a : e.attrs) {
        out << "    " << memberType(a.kind) << " " << memberName(a.name);
        if (a.kind == Kind::Bool)
            out << " = false";
        else if (a.kind == Kind::Enum)
            out << " = NED_UNSET";
        out << ";\n";
    }
    if (!e.attrs.empty())
        out << "\n";
    out << "public:\n";
    out << "    " << e.cls << "();\n";
    out << "    explicit " << e.cls << "(NEDElement* parent);\n\n";
    out << "    const char* getTagName() const override { return " << literal(e.tag) << "; }\n";
    out << "    int getTagCode() const override { return " << tagCodeName(e.tag) << "; }\n";
    out << "    int getNumAttributes() const override { return " << e.attrs.size() << "; }\n";
    out << "    const char* getAttributeName(int k) const override;\n";
    out << "    using NEDElement::getAttribute;\n";
    out << "    const char* getAttribute(int k) const override;\n";
    out << "    using NEDElement::setAttribute;\n";
    out << "    void setAttribute(int k, const char* val) override;\n";
    out << "    using NEDElement::getAttributeDefault;\n";
    out << "    const char* getAttributeDefault(int k) const override;\n\n";
    for (const AttrDef& a : e.attrs)
        writeAccessors(out, a);
    if (!e.attrs.empty())
        out << "\n";
    out << "    virtual " << e.cls << "* getNext" << e.cls << "Sibling() const;\n";
    for (const std::string& tag : e.children) {
        const ElementDef& child = elementByTag(schema, tag, e.line);
        out << "    virtual " << child.cls << "* getFirst" << childStem(child) << "Child() const;\n";
    }
    out << "};\n\n";
}

// The attributes an enumeration is for, as a comment text.
std::string enumUsers(const Schema& schema, const EnumDef& en)
{
    std::string users;
    for (const ElementDef& e : schema.elements)
        for (const AttrDef& a : e.attrs)
            if (a.kind == Kind::Enum && a.enumName == en.name)
                users += " \"" + a.name + "\" of <" + e.tag + ">";
    return users;
}

void writeHeader(std::ostream& out, const Schema& schema)
{
    out << "// Generated by nedelementsgen from ned/nedelements.def; do not edit.\n"
           "// The NED element classes: tag codes, enumerations, one class per element kind with its\n"
           "// attributes and typed accessors, and the table the element factory creates them from.\n"
           "#ifndef ZRX_NED_NEDELEMENTS_H\n#define ZRX_NED_NEDELEMENTS_H\n\n"
           "#include <string>\n\n#include \"ned/nedelement.h\"\n\n";
    out << "enum NEDElementCode {\n";
    for (const ElementDef& e : schema.elements)
        out << "    " << tagCodeName(e.tag) << " = " << e.code << ",\n";
    out << "};\n\nenum { NED_NUM_TAG_CODES = " << schema.elements.size() << " };\n\n";
    for (const EnumDef& en : schema.enums) {
        out << "// " << en.name << ":" << enumUsers(schema, en) << "\n";
        out << "enum {\n";
        for (const auto& v : en.values)
            out << "    NED_" << en.name << "_" << upperName(v.first) << " = " << v.second << ",\n";
        out << "};\n\n";
    }
    for (const ElementDef& e : schema.elements)
        out << "class " << e.cls << ";\n";
    out << "\n// X(class, tag code) for every element class, in descending tag-code order, for code that\n"
           "// needs one declaration or one case per class (the validators).\n"
           "#define NED_FOR_EACH_ELEMENT_CLASS(X)";
    for (auto it = schema.elements.rbegin(); it != schema.elements.rend(); ++it)
        out << " \\\n    X(" << it->cls << ", " << tagCodeName(it->tag) << ")";
    out << "\n";
    out << "\n// One entry per tag code, in code order.\n"
           "struct NEDElementKind {\n    const char* tagName;\n    NEDElement* (*create)();\n};\n"
           "extern const NEDElementKind nedElementKinds[NED_NUM_TAG_CODES];\n\n";
    for (const ElementDef& e : schema.elements)
        writeClassDecl(out, schema, e);
    out << "#endif\n";
}

std::string attrTableName(const ElementDef& e, const char* what)
{
    return lowerFirst(e.cls) + what;
}

std::string attrGetExpr(const Schema& schema, const AttrDef& a)
{
    std::string member = memberName(a.name);
    if (a.kind == Kind::String)
        return member + ".c_str()";
    if (a.kind == Kind::Bool)
        return "boolToString(" + member + ")";
    const EnumDef& en = *findEnum(schema, a.enumName);
    return member + " == NED_UNSET ? \"\" : enumToString(" + member + ", " + enumNamesArray(en) + ", " +
           enumValuesArray(en) + ", " + std::to_string(en.values.size()) + ")";
}

std::string attrSetStmt(const Schema& schema, const AttrDef& a)
{
    std::string member = memberName(a.name);
    if (a.kind == Kind::String)
        return "set" + accessorStem(a.name) + "(val)";
    if (a.kind == Kind::Bool)
        return member + " = stringToBool(val)";
    const EnumDef& en = *findEnum(schema, a.enumName);
    return member + " = stringToEnum(val, " + enumNamesArray(en) + ", " + enumValuesArray(en) + ", " +
           std::to_string(en.values.size()) + ")";
}

void writeAttrTables(std::ostream& out, const ElementDef& e)
{
    if (e.attrs.empty())
        return;
    out << "namespace {\nconst char* const " << attrTableName(e, "AttrNames") << "[] = {";
    for (size_t i = 0; i < e.attrs.size(); i++)
        out << (i ? ", " : "") << literal(e.attrs[i].name);
    out << "};\nconst char* const " << attrTableName(e, "AttrDefaults") << "[] = {";
    for (size_t i = 0; i < e.attrs.size(); i++)
        out << (i ? ", " : "") << literal(e.attrs[i].defaultValue);
    out << "};\n} // namespace\n\n";
}

void writeAttrMethodsEmpty(std::ostream& out, const ElementDef& e)
{
    out << "const char* " << e.cls << "::getAttributeName(int) const\n{\n    return nullptr;\n}\n\n";
    out << "const char* " << e.cls << "::getAttribute(int) const\n{\n    return nullptr;\n}\n\n";
    out << "void " << e.cls << "::setAttribute(int, const char*) {}\n\n";
    out << "const char* " << e.cls << "::getAttributeDefault(int) const\n{\n    return nullptr;\n}\n\n";
}

void writeAttrMethods(std::ostream& out, const Schema& schema, const ElementDef& e)
{
    if (e.attrs.empty()) {
        writeAttrMethodsEmpty(out, e);
        return;
    }
    std::string inRange = "k >= 0 && k < " + std::to_string(e.attrs.size());
    out << "const char* " << e.cls << "::getAttributeName(int k) const\n{\n    return " << inRange << " ? "
        << attrTableName(e, "AttrNames") << "[k] : nullptr;\n}\n\n";
    out << "const char* " << e.cls << "::getAttribute(int k) const\n{\n    switch (k) {\n";
    for (size_t i = 0; i < e.attrs.size(); i++)
        out << "    case " << i << ":\n        return " << attrGetExpr(schema, e.attrs[i]) << ";\n";
    out << "    default:\n        return nullptr;\n    }\n}\n\n";
    out << "void " << e.cls << "::setAttribute(int k, const char* val)\n{\n    switch (k) {\n";
    for (size_t i = 0; i < e.attrs.size(); i++)
        out << "    case " << i << ":\n        " << attrSetStmt(schema, e.attrs[i]) << ";\n        return;\n";
    out << "    default:\n        return;\n    }\n}\n\n";
    out << "const char* " << e.cls << "::getAttributeDefault(int k) const\n{\n    return " << inRange << " ? "
        << attrTableName(e, "AttrDefaults") << "[k] : nullptr;\n}\n\n";
}

void writeClassDefs(std::ostream& out, const Schema& schema, const ElementDef& e)
{
    out << "// <" << e.tag << ">\n\n";
    writeAttrTables(out, e);
    out << e.cls << "::" << e.cls << "()\n{\n    applyDefaults();\n}\n\n";
    out << e.cls << "::" << e.cls << "(NEDElement* parent) : " << e.cls
        << "()\n{\n    if (parent)\n        parent->appendChild(this);\n}\n\n";
    writeAttrMethods(out, schema, e);
    out << e.cls << "* " << e.cls << "::getNext" << e.cls << "Sibling() const\n{\n    return static_cast<" << e.cls
        << "*>(getNextSiblingWithTag(" << tagCodeName(e.tag) << "));\n}\n\n";
    for (const std::string& tag : e.children) {
        const ElementDef& child = elementByTag(schema, tag, e.line);
        out << child.cls << "* " << e.cls << "::getFirst" << childStem(child) << "Child() const\n{\n"
            << "    return static_cast<" << child.cls << "*>(getFirstChildWithTag(" << tagCodeName(child.tag)
            << "));\n}\n\n";
    }
}

void writeSource(std::ostream& out, const Schema& schema)
{
    out << "// Generated by nedelementsgen from ned/nedelements.def; do not edit.\n"
           "#include \"nedelements.h\"\n\nnamespace {\n\n";
    for (const EnumDef& en : schema.enums) {
        out << "const char* const " << enumNamesArray(en) << "[] = {";
        for (size_t i = 0; i < en.values.size(); i++)
            out << (i ? ", " : "") << literal(en.values[i].first);
        out << "};\nconst int " << enumValuesArray(en) << "[] = {";
        for (size_t i = 0; i < en.values.size(); i++)
            out << (i ? ", " : "") << en.values[i].second;
        out << "};\n";
    }
    out << "\ntemplate <class T>\nNEDElement* createNode()\n{\n    return new T;\n}\n\n} // namespace\n\n";
    out << "const NEDElementKind nedElementKinds[NED_NUM_TAG_CODES] = {\n";
    for (const ElementDef& e : schema.elements)
        out << "    {" << literal(e.tag) << ", createNode<" << e.cls << ">},\n";
    out << "};\n\n";
    for (const ElementDef& e : schema.elements)
        writeClassDefs(out, schema, e);
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << path << ": cannot write\n";
        std::remove(path.c_str());
        exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: nedelementsgen <table.def> <out.h> <out.cc>\n";
        return 2;
    }
    tablePath = argv[1];
    Schema schema = readSchema(tablePath);
    checkNames(schema);
    std::ostringstream header;
    writeHeader(header, schema);
    std::ostringstream source;
    writeSource(source, schema);
    writeFile(argv[2], header.str());
    writeFile(argv[3], source.str());
    return 0;
}
