// cIniFile: the configuration read from ini files. Files are read at start-up by readFile()
// (includes too) into sections and entries kept in file order; lookups take the first entry in
// file order whose key equals the requested key or whose key, compiled as a dotted-path
// pattern, matches it. Exact keys are indexed by hash and wildcard keys kept in file order per
// section, so a lookup tests only the wildcard entries that stand above the exact entry.
//
// Each entry remembers the file and line it came from, so that file names in values can be
// taken relative to the ini file that holds them (getAsFilename(s), getBaseDirectoryFor).
// cIniFileIterator walks every entry in file order.
#ifndef ZRX_ENVIRONMENT_CINIFILE_H
#define ZRX_ENVIRONMENT_CINIFILE_H

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "environment/cpatternmatcher.h"
#include "kernel/cconfig.h"
#include "platform/zrxfs.h"

class cIniFile : public cConfiguration {
    friend class cIniFileIterator;

public:
    struct sFile {
        std::string path;      // absolute and tidied
        std::string directory; // of path, ending in a separator
    };

    struct sEntry {
        int section = -1;
        std::string key;
        std::unique_ptr<cPatternMatcher> keyPattern;
        std::string value;    // without quotes; empty stands for none
        std::string rawValue; // a quoted value with its quotes; empty for an unquoted one
        int file = -1;
        int line = 0; // of the last physical line of a continued line
        bool accessed = false;
    };

private:
    // Exact keys (views of the entries' keys) to their first entry, wildcard entries in order.
    struct Index {
        std::unordered_map<std::string_view, int> exact;
        std::vector<int> wildcards;
    };

    std::string fname;
    std::vector<sFile> files;
    std::deque<std::string> sections; // a deque keeps names (and views of them) in place
    std::deque<sEntry> entries;
    bool warnings = false;
    bool notfound = false;

    std::unordered_map<std::string_view, int> sectionIds;
    std::deque<Index> sectionIndex;
    Index anySection;
    std::vector<zrx_FileStatus> reading; // the files being read, outermost first

    int sectionId(const std::string& name);
    void addEntry(sEntry&& entry);
    void _readFile(const char* fileName, int section);
    sEntry* _findEntry(const char* section, const char* key);
    const char* _getValue(const char* section, const char* key, bool raw);
    void warnDefault(const char* section, const char* key, const std::string& defaultText);
    template <class T, class Get, class Text>
    T fromTwoSections(const char* section1, const char* section2, const char* key, Get get, Text defaultText);

public:
    cIniFile() = default;
    ~cIniFile() override;

    // Reads a file and appends its entries; raises cRuntimeError on errors (the entries read up
    // to the error stay).
    void readFile(const char* fileName);
    void clearContents();
    // When set, getters that fall back to their default say so through ev.
    void setWarnings(bool on) { warnings = on; }

    void initializeFrom(cConfiguration*) override {}
    int getNumSections() override { return (int)sections.size(); }
    const char* getSectionName(int index) override;
    bool exists(const char* section, const char* key) override;
    bool exists2(const char* section1, const char* section2, const char* key) override;
    bool notFound() override;

    bool getAsBool(const char* section, const char* key, bool defaultValue = false) override;
    long getAsInt(const char* section, const char* key, long defaultValue = 0) override;
    double getAsDouble(const char* section, const char* key, double defaultValue = 0.0) override;
    simtime_t getAsTime(const char* section, const char* key, simtime_t defaultValue = 0.0) override;
    const char* getAsString(const char* section, const char* key, const char* defaultValue = "") override;
    std::string getAsFilename(const char* section, const char* key, const char* defaultValue = "") override;
    std::string getAsFilenames(const char* section, const char* key, const char* defaultValue = "") override;
    const char* getAsCustom(const char* section, const char* key, const char* defaultValue = nullptr) override;
    std::string getBaseDirectoryFor(const char* section1, const char* section2, const char* key) override;
    std::string getBaseDirectoryFor(const char* section, const char* key) override;
    std::string getLocation(const char* section1, const char* section2, const char* key) override;
    std::string getLocation(const char* section, const char* key) override;

    bool getAsBool2(const char* section1, const char* section2, const char* key, bool defaultValue = false) override;
    long getAsInt2(const char* section1, const char* section2, const char* key, long defaultValue = 0) override;
    double getAsDouble2(const char* section1, const char* section2, const char* key,
                        double defaultValue = 0.0) override;
    simtime_t getAsTime2(const char* section1, const char* section2, const char* key,
                         simtime_t defaultValue = 0.0) override;
    const char* getAsString2(const char* section1, const char* section2, const char* key,
                             const char* defaultValue = "") override;
    std::string getAsFilename2(const char* section1, const char* section2, const char* key,
                               const char* defaultValue = "") override;
    std::string getAsFilenames2(const char* section1, const char* section2, const char* key,
                                const char* defaultValue = "") override;
    const char* getAsCustom2(const char* section1, const char* section2, const char* key,
                             const char* defaultValue = nullptr) override;

    EntryList getEntriesWithPrefix(const char* section1, const char* section2, const char* keyPrefix,
                                   const char* keySuffix) override;
    EntryList getEntriesWithPrefix(const char* section, const char* keyPrefix, const char* keySuffix) override;
    const char* fileName() const override { return fname.c_str(); }
};

// Walks the entries of a cIniFile in file order.
class cIniFileIterator {
    cIniFile* ini;
    int pos = 0;

    const cIniFile::sEntry& current() const { return ini->entries[pos]; }

public:
    explicit cIniFileIterator(cIniFile* iniFile) : ini(iniFile) {}

    void reset() { pos = 0; }
    bool end() const { return pos >= (int)ini->entries.size(); }
    cIniFileIterator& operator++()
    {
        if (!end())
            pos++;
        return *this;
    }
    cIniFileIterator operator++(int)
    {
        cIniFileIterator old = *this;
        ++*this;
        return old;
    }

    // The current entry; not to be called at the end.
    const char* section() const { return ini->sections[current().section].c_str(); }
    const char* entry() const { return current().key.c_str(); }
    const char* value() const { return current().value.c_str(); }
    const char* fileName() const { return ini->files[current().file].path.c_str(); }
    const char* baseDir() const { return ini->files[current().file].directory.c_str(); }
    int lineNumber() const { return current().line; }
    bool accessed() const { return current().accessed; }
};

#endif
