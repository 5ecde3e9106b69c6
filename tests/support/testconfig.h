// A configuration for tests: entries set in code, kept in a map by section and key. Getters
// follow cConfiguration's rules (a null section means any section, the two-section getters fall
// back from the first section to the second, notFound() reports and clears the last miss), with
// simple conversions: "0x" hexadecimal or decimal integers, true/false, yes/no, on/off, 1/0.
#ifndef ZRX_TESTS_SUPPORT_TESTCONFIG_H
#define ZRX_TESTS_SUPPORT_TESTCONFIG_H

#include <map>
#include <string>
#include <utility>

#include "kernel/cconfig.h"

class TestConfig : public cConfiguration {
    typedef std::map<std::pair<std::string, std::string>, std::string> EntryMap;
    EntryMap entries;
    bool notfound = false;

    // The entry's value, or null (setting the not-found flag) when there is none.
    const std::string* find(const char* section, const char* key);

public:
    // Adds or replaces an entry; returns the configuration for chaining.
    TestConfig& set(const char* section, const char* key, const char* value);
    TestConfig& set(const char* section, const char* key, long value);

    void initializeFrom(cConfiguration*) override {}
    int getNumSections() override;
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
    const char* fileName() const override { return "test.ini"; }
};

#endif
