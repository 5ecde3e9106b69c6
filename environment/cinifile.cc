/*
 * Reads ini files into one ordered list of entries and answers typed look-ups from it. readFile()
 * leads to _readFile(), which joins and parses lines, calls itself for includes and passes entries
 * to addEntry(), where they are filed by number in the index of their section and in one for all
 * sections. The getters reach an entry through _findEntry(), where the earliest match in reading
 * order wins, and convert its text. That look-up also sets notfound, which callers test right
 * afterwards to tell a missing entry from an empty one, so no other look-up may come between.
 */
#include "environment/cinifile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "environment/cdirectoryscope.h"
#include "environment/filenames.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/zrxutil.h"

namespace {

// Longest physical line (without its line end) that is read.
const size_t MAX_LINE = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void skipBlanks(const char*& s)
{
    while (isBlank(*s))
        s++;
}

void trimRight(std::string& s)
{
    while (!s.empty() && isBlank(s.back()))
        s.pop_back();
}

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

// A physical line with its line end; false at the end of the file when nothing is left.
bool readPhysicalLine(FILE* f, std::string& line)
{
    line.clear();
    char buf[1024];
    // A line longer than buf comes in pieces and ends only at the one with the newline: 3000
    // characters take three calls.
    while (fgets(buf, sizeof(buf), f)) {
        size_t n = strlen(buf);
        line.append(buf, n);
        if (n > 0 && buf[n - 1] == '\n')
            return true;
    }
    return !line.empty();
}

// A key compiled to a single literal equal to its text matches exactly that text: such entries
// are found through the hash index.
bool isPlainKey(const cIniFile::sEntry& e)
{
    const auto& elems = e.keyPattern->elements();
    return elems.size() == 2 && elems[0].type == cPatternMatcher::LITERALSTRING && elems[0].literal == e.key;
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

// Saves the warnings flag, clears it, and puts it back when the scope ends.
class WarningsOff {
    bool& flag;
    bool saved;

public:
    explicit WarningsOff(bool& f) : flag(f), saved(f) { flag = false; }
    ~WarningsOff() { flag = saved; }
};

} // namespace

cIniFile::~cIniFile()
{
    clearContents();
}

void cIniFile::clearContents()
{
    entries.clear();
    sections.clear();
    files.clear();
    sectionIds.clear();
    sectionIndex.clear();
    anySection = Index();
    fname.clear();
}

int cIniFile::sectionId(const std::string& name)
{
    // A section named again keeps its number, so entries from several [General] parts, even in
    // different files, form one section.
    auto it = sectionIds.find(name);
    if (it != sectionIds.end())
        return it->second;
    // The number is the position in both sections and sectionIndex, which must grow together.
    sections.push_back(name);
    sectionIndex.emplace_back();
    int id = (int)sections.size() - 1;
    sectionIds.emplace(sections.back(), id);
    return id;
}

void cIniFile::addEntry(sEntry&& entry)
{
    // Numbers rise in reading order, which leaves wildcards sorted; _findEntry() depends on that
    // to stop early and to let the first match win.
    entries.push_back(std::move(entry));
    const sEntry& e = entries.back();
    int id = (int)entries.size() - 1;
    for (Index* index : {&sectionIndex[e.section], &anySection}) {
        if (isPlainKey(e))
            index->exact.emplace(e.key, id); // keeps the first entry of that key
        else
            index->wildcards.push_back(id);
    }
}

// Adds to what earlier calls read, so their entries take precedence. The -1 stands for no section:
// entries before the first header are refused.
void cIniFile::readFile(const char* fileName)
{
    fname = orEmpty(fileName);
    _readFile(fname.c_str(), -1);
}

void cIniFile::_readFile(const char* fileName, int section)
{
    // Made absolute at once, because a relative name would mean something else after the directory
    // changes around an include.
    std::string path = tidyFileName(toAbsolutePath(fileName).c_str());
    files.push_back({path, directoryOf(path.c_str())});
    int fileIndex = (int)files.size() - 1;

    // Names may use either separator; the system needs its own.
    std::unique_ptr<FILE, FileCloser> f(fopen(tidyFileName(fileName).c_str(), "r"));
    zrx_FileStatus status;
    // Opening a directory for reading succeeds on some systems, hence the separate test.
    if (!f || !zrx_fileStatus(f.get(), status) || status.isDirectory)
        throw new cRuntimeError("Cannot open ini file `%s'", fileName);
    reading.push_back(status);
    // reading is the stack of files being read; the destructor pops this one on errors as well, so
    // a failed read does not leave a false cycle behind.
    struct Unwind {
        std::vector<zrx_FileStatus>& r;
        ~Unwind() { r.pop_back(); }
    } unwind{reading};

    bool oldWildcards = false;
    int lineNumber = 0;
    auto fail = [&](const char* what) {
        throw new cRuntimeError("Error reading `%s' line %d: %s", fileName, lineNumber, what);
    };

    std::string line, physical;
    for (;;) {
        // One logical line: physical lines joined where they end in a backslash.
        line.clear();
        bool any = false;
        while (readPhysicalLine(f.get(), physical)) {
            any = true;
            lineNumber++;
            // Dropping the carriage return too keeps it out of values and lets the backslash test
            // work on files with CRLF line ends.
            while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r'))
                physical.pop_back();
            if (physical.size() > MAX_LINE)
                fail("line too long, sorry");
            // The backslash is removed and nothing is put in its place: "a=1\" followed by "2"
            // reads as "a=12". The length limit above applies to each physical line, not to the
            // joined one.
            bool continued = !physical.empty() && physical.back() == '\\';
            line.append(physical, 0, physical.size() - (continued ? 1 : 0));
            if (!continued)
                break;
        }
        if (!any)
            break;

        const char* s = line.c_str();
        skipBlanks(s);
        // Tested before comments are skipped, since it looks like one. It affects the keys after
        // it in this file alone: oldWildcards is local, so included files start without it.
        if (strncmp(s, "#% old-wildcards", 16) == 0) {
            oldWildcards = true;
            ev.printf("\n*** Turned on old-wildcards mode for `%s'.\n\n", fileName);
            continue;
        }
        if (!*s || *s == '#' || *s == ';')
            continue;

        // The blank is required, so "include-dir=x" is still read as an entry.
        if (strncmp(s, "include", 7) == 0 && isBlank(s[7])) {
            const char* name = s + 7;
            skipBlanks(name);
            const char* end = name;
            while (*end && !isBlank(*end))
                end++;
            std::string included(name, end);
            // Relative names are relative to the including file.
            cDirectoryScope scope(tidyFileName(directoryOf(fileName).c_str()).c_str());
            zrx_FileStatus st;
            // Device and inode identify the file however its name is spelled. Only files still
            // being read are compared, so including the same file twice in a row is allowed; a
            // missing file is left for _readFile() to report.
            if (zrx_fileStatus(tidyFileName(included.c_str()).c_str(), st)) {
                for (const zrx_FileStatus& open : reading) {
                    if (open.device == st.device && open.inode == st.inode) {
                        std::string what = "include cycle: `" + included + "' is already being read";
                        fail(what.c_str());
                    }
                }
            }
            // The included file starts in the current section, but section is passed by value:
            // headers inside it do not change where the lines after the include belong.
            _readFile(included.c_str(), section);
            scope.leave();
            continue;
        }

        if (*s == '[') {
            const char* close = strchr(s, ']');
            if (!close)
                fail("missing ']'");
            if (close == s + 1)
                fail("section name should not be empty");
            section = sectionId(std::string(s + 1, close));
            continue;
        }

        if (section < 0)
            fail("no section header (e.g. [General]) seen yet");
        const char* eq = strchr(s, '=');
        if (!eq)
            fail("line must have the form key=value");
        sEntry e;
        e.key.assign(s, eq);
        trimRight(e.key);
        if (e.key.empty())
            fail("line must have the form key=value");
        const char* v = eq + 1;
        skipBlanks(v);
        // Quotes protect ";" and "#": "a;b" in quotes gives the value a;b and a rawValue that
        // keeps the quotes. There is no escape for a quote inside, and what follows the closing
        // one is ignored.
        if (*v == '"') {
            const char* q = strchr(v + 1, '"');
            if (!q)
                fail("no closing quote");
            e.value.assign(v + 1, q);
            e.rawValue.assign(v, q + 1);
        }
        else {
            // Without quotes a comment may follow: "5 # five" gives 5. rawValue stays empty, which
            // tells _getValue() to use value instead.
            e.value.assign(v, v + strcspn(v, ";#"));
            trimRight(e.value);
        }
        e.keyPattern.reset(new cPatternMatcher);
        try {
            e.keyPattern->setPattern(e.key.c_str(), !oldWildcards, true, true);
        }
        catch (cException* err) {
            std::string what = err->message();
            delete err;
            fail(what.c_str());
        }
        e.section = section;
        e.file = fileIndex;
        e.line = lineNumber;
        addEntry(std::move(e));
    }
    if (ferror(f.get()))
        fail("read error");
}

// Gives the earliest entry, in reading order, that fits the key; a null section means all
// sections, and an unknown section or null key finds nothing. Each call sets notfound, and an
// entry found is marked as accessed.
cIniFile::sEntry* cIniFile::_findEntry(const char* section, const char* key)
{
    notfound = false;
    const Index* index = &anySection;
    if (section) {
        auto it = sectionIds.find(section);
        index = it == sectionIds.end() ? nullptr : &sectionIndex[it->second];
    }
    // Larger than any entry number, so without an exact match no wildcard is cut off.
    int found = INT_MAX;
    if (index && key) {
        auto it = index->exact.find(key);
        if (it != index->exact.end())
            found = it->second;
        // Only wildcard entries above the exact one can shadow it.
        for (int w : index->wildcards) {
            // With the exact entry at 5 and wildcards at 3 and 8, only 3 is tried, and it wins if
            // it matches.
            if (w > found)
                break;
            sEntry& e = entries[w];
            // Comparing the text first lets a wildcard entry be found by its own key.
            if (e.key == key || e.keyPattern->matches(key)) {
                found = w;
                break;
            }
        }
    }
    if (found == INT_MAX) {
        notfound = true;
        return nullptr;
    }
    entries[found].accessed = true;
    return &entries[found];
}

// raw asks for the text with its quotes, where it had some. Null has two meanings that notfound
// tells apart: no entry, or an entry with an empty value. The pointer leads into the entry and
// does not outlive clearContents().
const char* cIniFile::_getValue(const char* section, const char* key, bool raw)
{
    sEntry* e = _findEntry(section, key);
    if (!e)
        return nullptr;
    if (raw && !e->rawValue.empty())
        return e->rawValue.c_str();
    return e->value.empty() ? nullptr : e->value.c_str();
}

void cIniFile::warnDefault(const char* section, const char* key, const std::string& defaultText)
{
    ev.printf("Entry [%s]/%s= not in ini file, %s used as default\n", orEmpty(section), orEmpty(key),
              defaultText.c_str());
}

const char* cIniFile::getSectionName(int index)
{
    return index >= 0 && index < (int)sections.size() ? sections[index].c_str() : nullptr;
}

bool cIniFile::notFound()
{
    bool result = notfound;
    notfound = false;
    return result;
}

bool cIniFile::exists(const char* section, const char* key)
{
    // An entry written as key= does not count as existing, while key="" does, since its rawValue
    // holds the two quotes.
    sEntry* e = _findEntry(section, key);
    return e && (!e->rawValue.empty() || !e->value.empty());
}

bool cIniFile::exists2(const char* section1, const char* section2, const char* key)
{
    return exists(section1, key) || exists(section2, key);
}

namespace {

std::string formatLong(long v)
{
    return std::to_string(v);
}

std::string formatDouble(double v)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%g", v);
    return buf;
}

std::string formatString(const char* v)
{
    return std::string("\"") + orEmpty(v) + "\"";
}

std::string formatBool(bool v)
{
    return v ? "true" : "false";
}

} // namespace

bool cIniFile::getAsBool(const char* section, const char* key, bool defaultValue)
{
    const char* text = _getValue(section, key, true);
    if (!text) {
        // An entry that is present but empty also gives the default, without the warning.
        if (warnings && notfound)
            warnDefault(section, key, formatBool(defaultValue));
        return defaultValue;
    }
    std::string word;
    // Only the first word counts, and at most 15 characters of it. The comparison is
    // case-sensitive, and a quoted word does not match because the raw text keeps its quotes.
    for (const char* s = text; *s && !isBlank(*s) && word.size() < 15; s++)
        word += *s;
    if (word.empty())
        return defaultValue;
    for (const char* yes : {"yes", "true", "on", "1"})
        if (word == yes)
            return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (word == no)
            return false;
    ev.printf("Entry [%s]/%s=: `%s' is not a valid bool value, use true/false,on/off, yes/no or 0/1\n",
              orEmpty(section), orEmpty(key), word.c_str());
    return defaultValue;
}

long cIniFile::getAsInt(const char* section, const char* key, long defaultValue)
{
    const char* text = _getValue(section, key, true);
    if (!text) {
        if (warnings && notfound)
            warnDefault(section, key, formatLong(defaultValue));
        return defaultValue;
    }
    // The prefix is skipped by hand and other numbers are read as decimal: "0x1F" is 31, and "010"
    // is 10, not 8. Text after the digits is ignored, and without digits the default is returned.
    bool hex = strncmp(text, "0x", 2) == 0;
    const char* digits = hex ? text + 2 : text;
    char* end;
    long v = strtol(digits, &end, hex ? 16 : 10);
    return end == digits ? defaultValue : v;
}

double cIniFile::getAsDouble(const char* section, const char* key, double defaultValue)
{
    const char* text = _getValue(section, key, true);
    if (!text) {
        if (warnings && notfound)
            warnDefault(section, key, formatDouble(defaultValue));
        return defaultValue;
    }
    char* end;
    double v = strtod(text, &end);
    // Trailing text is ignored, so "2.5s" gives 2.5; the default is used when no number starts the
    // text.
    return end == text ? defaultValue : v;
}

simtime_t cIniFile::getAsTime(const char* section, const char* key, simtime_t defaultValue)
{
    const char* text = _getValue(section, key, true);
    if (!text) {
        if (warnings && notfound)
            warnDefault(section, key, formatDouble(defaultValue));
        return defaultValue;
    }
    // Unlike the other getters, not lenient: a time limit or delay silently replaced by some
    // other value would stop a run at the wrong moment, with nothing to say why.
    const char* rest = text;
    skipBlanks(rest);
    simtime_t t = strToSimtime0(rest);
    // strToSimtime0() moves rest past what it could read, so anything left over makes the value
    // invalid.
    if (*rest) {
        const sEntry* e = _findEntry(section, key);
        throw new cRuntimeError("Invalid time in `%s' line %d: %s=%s (a time is a number of seconds or a sum such as "
                                "1h 30m 10.5s, with the units d, h, m, s, ms, us and ns)",
                                files[e->file].path.c_str(), e->line, e->key.c_str(), text);
    }
    return t;
}

const char* cIniFile::getAsString(const char* section, const char* key, const char* defaultValue)
{
    const char* text = _getValue(section, key, false);
    if (!text) {
        if (warnings && notfound)
            warnDefault(section, key, formatString(defaultValue));
        return defaultValue;
    }
    return text;
}

const char* cIniFile::getAsCustom(const char* section, const char* key, const char* defaultValue)
{
    // The raw text keeps its quotes, so the caller can tell a quoted string from other text;
    // getAsString() returns it without them.
    const char* text = _getValue(section, key, true);
    if (!text) {
        if (warnings && notfound)
            warnDefault(section, key, formatString(defaultValue));
        return defaultValue;
    }
    return text;
}

std::string cIniFile::getAsFilename(const char* section, const char* key, const char* defaultValue)
{
    sEntry* e = _findEntry(section, key);
    if (!e) {
        if (warnings && notfound)
            warnDefault(section, key, formatString(defaultValue));
        return orEmpty(defaultValue);
    }
    // Joined to the directory, an empty value would name the directory itself.
    if (e->value.empty())
        return "";
    return tidyFileName(concatDirAndFile(files[e->file].directory.c_str(), e->value.c_str()).c_str());
}

std::string cIniFile::getAsFilenames(const char* section, const char* key, const char* defaultValue)
{
    sEntry* e = _findEntry(section, key);
    if (!e) {
        if (warnings && notfound)
            warnDefault(section, key, formatString(defaultValue));
        return orEmpty(defaultValue);
    }
    const std::string& dir = files[e->file].directory;
    std::string result;
    // Tabs separate words too: the readers of the list split at them.
    cStringTokenizer tokenizer(e->value.c_str(), " \t");
    while (const char* word = tokenizer.nextToken()) {
        // A leading "@" or "@@" is set aside while the name is resolved: with the directory /sim,
        // "@list" becomes "@/sim/list".
        const char* at = word[0] != '@' ? "" : word[1] == '@' ? "@@" : "@";
        std::string name = tidyFileName(concatDirAndFile(dir.c_str(), word + strlen(at)).c_str());
        // Blanks can come from the directory; the quotes mark such a name as one piece of the
        // list.
        if (name.find_first_of(" \t") != std::string::npos)
            name = "\"" + name + "\"";
        if (!result.empty())
            result += ' ';
        result += at + name;
    }
    return result;
}

std::string cIniFile::getBaseDirectoryFor(const char* section, const char* key)
{
    sEntry* e = _findEntry(section, key);
    return e ? files[e->file].directory : "";
}

std::string cIniFile::getLocation(const char* section, const char* key)
{
    sEntry* e = _findEntry(section, key);
    return e ? files[e->file].path + ":" + std::to_string(e->line) : "";
}

// The first section unless it has no entry for the key, then the second; the one-section
// warnings are held back and only the two-section one is given.
template <class T, class Get, class Text>
T cIniFile::fromTwoSections(const char* section1, const char* section2, const char* key, Get get, Text defaultText)
{
    T result;
    bool inNeither;
    {
        // The block restores warnings before it is tested below, and also when get() throws, as
        // getAsTime() can.
        WarningsOff off(warnings);
        result = get(section1);
        // notfound decides, not the value: an empty entry in the first section ends the search,
        // and the second is not consulted.
        if (notfound)
            result = get(section2);
        inNeither = notfound;
    }
    if (inNeither && warnings)
        ev.printf("Ini file entry %s= not in [%s] or [%s], %s used as default\n", orEmpty(key), orEmpty(section1),
                  orEmpty(section2), std::string(defaultText()).c_str());
    return result;
}

bool cIniFile::getAsBool2(const char* section1, const char* section2, const char* key, bool defaultValue)
{
    return fromTwoSections<bool>(
        section1, section2, key, [&](const char* s) { return getAsBool(s, key, defaultValue); },
        [&] { return formatBool(defaultValue); });
}

long cIniFile::getAsInt2(const char* section1, const char* section2, const char* key, long defaultValue)
{
    return fromTwoSections<long>(
        section1, section2, key, [&](const char* s) { return getAsInt(s, key, defaultValue); },
        [&] { return formatLong(defaultValue); });
}

double cIniFile::getAsDouble2(const char* section1, const char* section2, const char* key, double defaultValue)
{
    return fromTwoSections<double>(
        section1, section2, key, [&](const char* s) { return getAsDouble(s, key, defaultValue); },
        [&] { return formatDouble(defaultValue); });
}

simtime_t cIniFile::getAsTime2(const char* section1, const char* section2, const char* key, simtime_t defaultValue)
{
    // An invalid time in the first section throws; the second is not tried in its place.
    return fromTwoSections<simtime_t>(
        section1, section2, key, [&](const char* s) { return getAsTime(s, key, defaultValue); },
        [&] { return formatDouble(defaultValue); });
}

const char* cIniFile::getAsString2(const char* section1, const char* section2, const char* key,
                                   const char* defaultValue)
{
    return fromTwoSections<const char*>(
        section1, section2, key, [&](const char* s) { return getAsString(s, key, defaultValue); },
        [&] { return formatString(defaultValue); });
}

std::string cIniFile::getAsFilename2(const char* section1, const char* section2, const char* key,
                                     const char* defaultValue)
{
    return fromTwoSections<std::string>(
        section1, section2, key, [&](const char* s) { return getAsFilename(s, key, defaultValue); },
        [&] { return formatString(defaultValue); });
}

std::string cIniFile::getAsFilenames2(const char* section1, const char* section2, const char* key,
                                      const char* defaultValue)
{
    return fromTwoSections<std::string>(
        section1, section2, key, [&](const char* s) { return getAsFilenames(s, key, defaultValue); },
        [&] { return formatString(defaultValue); });
}

const char* cIniFile::getAsCustom2(const char* section1, const char* section2, const char* key,
                                   const char* defaultValue)
{
    return fromTwoSections<const char*>(
        section1, section2, key, [&](const char* s) { return getAsCustom(s, key, defaultValue); },
        [&] { return formatString(defaultValue); });
}

std::string cIniFile::getBaseDirectoryFor(const char* section1, const char* section2, const char* key)
{
    std::string dir = getBaseDirectoryFor(section1, key);
    // notfound still belongs to the look-up just made, so the second section is tried only if the
    // first had no entry.
    return notfound ? getBaseDirectoryFor(section2, key) : dir;
}

std::string cIniFile::getLocation(const char* section1, const char* section2, const char* key)
{
    std::string location = getLocation(section1, key);
    return notfound ? getLocation(section2, key) : location;
}

cConfiguration::EntryList cIniFile::getEntriesWithPrefix(const char* section, const char* keyPrefix,
                                                         const char* keySuffix)
{
    EntryList result;
    // -1 stands for all sections, used when section is null; an unknown section gives an empty
    // list.
    int id = -1;
    if (section) {
        auto it = sectionIds.find(section);
        if (it == sectionIds.end())
            return result;
        id = it->second;
    }
    // Both parts are joined for matching: prefix "net.a" and suffix ".rng-" turn the key
    // "net.a.rng-2" into the remainder "2". suffixOffset, here 5, marks where the suffix begins.
    std::string start = std::string(orEmpty(keyPrefix)) + orEmpty(keySuffix);
    int suffixOffset = (int)strlen(orEmpty(keyPrefix));
    std::unordered_set<std::string> seen;
    // Entries are walked in reading order, so for equal remainders the first one wins, as in
    // _findEntry(). Neither notfound nor accessed is touched.
    for (const sEntry& e : entries) {
        if (id >= 0 && e.section != id)
            continue;
        std::string remainder;
        if (e.key.compare(0, start.size(), start) == 0) {
            remainder = e.key.substr(start.size());
        }
        else {
            // A key with wildcards may still cover start; the remainder is then what is left of
            // the pattern, and null means it does not fit.
            const char* rest = e.keyPattern->patternPrefixMatches(start.c_str(), suffixOffset);
            if (!rest)
                continue;
            remainder = rest;
        }
        if (seen.insert(remainder).second)
            result.emplace_back(remainder, e.value);
    }
    return result;
}

cConfiguration::EntryList cIniFile::getEntriesWithPrefix(const char* section1, const char* section2,
                                                         const char* keyPrefix, const char* keySuffix)
{
    EntryList result = getEntriesWithPrefix(section1, keyPrefix, keySuffix);
    std::unordered_set<std::string> seen;
    // Remainders of the first section hide equal ones of the second, whose others are added at the
    // end.
    for (const auto& pair : result)
        seen.insert(pair.first);
    for (auto& pair : getEntriesWithPrefix(section2, keyPrefix, keySuffix))
        if (seen.insert(pair.first).second)
            result.push_back(std::move(pair));
    return result;
}
