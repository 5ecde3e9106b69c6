/*
 * Lookups by section and key go through find(), which also records whether the key was missing;
 * the typed getters then convert the stored text or return the default. The two-section getters
 * first choose a section with pick() and then call the one-section getter, so both forms convert
 * alike. The prefix queries scan the map themselves and leave the not-found flag alone. Returned
 * char pointers may point into the stored values, so they last only until that entry is set again.
 */
#include "testconfig.h"

#include <cstdlib>
#include <set>

#include "kernel/zrxutil.h"

// The map is ordered by section and then key, so with a null section the alphabetically first
// section holding the key wins: with x in both A and B, the value from A is returned.
const std::string* TestConfig::find(const char* section, const char* key)
{
    // Reset on every lookup, so notFound() speaks only of the latest one.
    notfound = false;
    for (const auto& entry : entries) {
        if ((!section || entry.first.first == section) && entry.first.second == key)
            return &entry.second;
    }
    notfound = true;
    return nullptr;
}

TestConfig& TestConfig::set(const char* section, const char* key, const char* value)
{
    // All three arguments must be non-null, since they are turned into std::string.
    entries[{section, key}] = value;
    return *this;
}

TestConfig& TestConfig::set(const char* section, const char* key, long value)
{
    return set(section, key, std::to_string(value).c_str());
}

int TestConfig::getNumSections()
{
    // Several keys share a section, so the set reduces them to distinct names.
    std::set<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.first.first);
    return (int)names.size();
}

const char* TestConfig::getSectionName(int index)
{
    const std::string* last = nullptr;
    for (const auto& entry : entries) {
        // Entries of one section are adjacent in the map, so comparing with the last name is
        // enough to skip repeats. With keys in A, A and B, index 1 passes the first A, skips the
        // second and returns B. An index out of range, negative ones included, ends in null.
        if (last && *last == entry.first.first)
            continue;
        last = &entry.first.first;
        if (index-- == 0)
            return last->c_str();
    }
    return nullptr;
}

bool TestConfig::exists(const char* section, const char* key)
{
    const std::string* value = find(section, key);
    // An empty value counts as not existing here, yet notFound() would report false because the
    // entry was found.
    return value && !value->empty();
}

bool TestConfig::exists2(const char* section1, const char* section2, const char* key)
{
    // The second section is looked up only if the first has no non-empty value, so the flag
    // reflects whichever lookup ran last.
    return exists(section1, key) || exists(section2, key);
}

bool TestConfig::notFound()
{
    bool result = notfound;
    notfound = false;
    return result;
}

// Matching is exact and case-sensitive: "Yes" or an empty value gives the default, with the
// not-found flag still clear.
bool TestConfig::getAsBool(const char* section, const char* key, bool defaultValue)
{
    const std::string* value = find(section, key);
    if (!value)
        return defaultValue;
    for (const char* yes : {"yes", "true", "on", "1"})
        if (*value == yes)
            return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (*value == no)
            return false;
    return defaultValue;
}

long TestConfig::getAsInt(const char* section, const char* key, long defaultValue)
{
    const std::string* value = find(section, key);
    if (!value || value->empty())
        return defaultValue;
    // "0x1F" skips the prefix and gives 31. Everything else is decimal: "010" is 10, not octal 8,
    // "12abc" gives 12, and text without leading digits gives 0, not the default.
    if (value->compare(0, 2, "0x") == 0)
        return strtol(value->c_str() + 2, nullptr, 16);
    return strtol(value->c_str(), nullptr, 10);
}

double TestConfig::getAsDouble(const char* section, const char* key, double defaultValue)
{
    const std::string* value = find(section, key);
    // Text that is not a number converts to 0.0; the default serves only missing or empty values.
    return value && !value->empty() ? strtod(value->c_str(), nullptr) : defaultValue;
}

simtime_t TestConfig::getAsTime(const char* section, const char* key, simtime_t defaultValue)
{
    const std::string* value = find(section, key);
    return value && !value->empty() ? strToSimtime(value->c_str()) : defaultValue;
}

const char* TestConfig::getAsString(const char* section, const char* key, const char* defaultValue)
{
    const std::string* value = find(section, key);
    return value && !value->empty() ? value->c_str() : defaultValue;
}

std::string TestConfig::getAsFilename(const char* section, const char* key, const char* defaultValue)
{
    const char* value = getAsString(section, key, defaultValue);
    // A null default must become "" because a std::string cannot be built from a null pointer.
    return value ? value : "";
}

std::string TestConfig::getAsFilenames(const char* section, const char* key, const char* defaultValue)
{
    // The value is returned as one string, with no splitting into separate names.
    return getAsFilename(section, key, defaultValue);
}

const char* TestConfig::getAsCustom(const char* section, const char* key, const char* defaultValue)
{
    const std::string* value = find(section, key);
    // Unlike getAsString(), an entry set to an empty value is returned as it is; only a missing
    // entry gives the default.
    return value ? value->c_str() : defaultValue;
}

std::string TestConfig::getBaseDirectoryFor(const char* section, const char* key)
{
    return find(section, key) ? "." : "";
}

std::string TestConfig::getLocation(const char* section, const char* key)
{
    // Every entry found reports "test.ini:1", whichever entry it is.
    return find(section, key) ? std::string(fileName()) + ":1" : "";
}

namespace {
// The section a two-section getter reads: the first when it holds the key, else the second.
const char* pick(TestConfig* config, const char* section1, const char* section2, const char* key)
{
    // Called only for its effect on the flag, which notFound() then reads and clears. An empty
    // value in the first section still counts as found, so getAsInt2() then returns the default
    // without trying the second section, whereas exists2() would go on to it.
    config->getAsCustom(section1, key);
    return config->notFound() ? section2 : section1;
}
} // namespace

std::string TestConfig::getBaseDirectoryFor(const char* section1, const char* section2, const char* key)
{
    return getBaseDirectoryFor(pick(this, section1, section2, key), key);
}

std::string TestConfig::getLocation(const char* section1, const char* section2, const char* key)
{
    return getLocation(pick(this, section1, section2, key), key);
}

bool TestConfig::getAsBool2(const char* section1, const char* section2, const char* key, bool defaultValue)
{
    // The getter looks the key up again in the chosen section, so a later notFound() is true only
    // when neither section holds it.
    return getAsBool(pick(this, section1, section2, key), key, defaultValue);
}

long TestConfig::getAsInt2(const char* section1, const char* section2, const char* key, long defaultValue)
{
    return getAsInt(pick(this, section1, section2, key), key, defaultValue);
}

double TestConfig::getAsDouble2(const char* section1, const char* section2, const char* key, double defaultValue)
{
    return getAsDouble(pick(this, section1, section2, key), key, defaultValue);
}

simtime_t TestConfig::getAsTime2(const char* section1, const char* section2, const char* key, simtime_t defaultValue)
{
    return getAsTime(pick(this, section1, section2, key), key, defaultValue);
}

const char* TestConfig::getAsString2(const char* section1, const char* section2, const char* key,
                                     const char* defaultValue)
{
    return getAsString(pick(this, section1, section2, key), key, defaultValue);
}

std::string TestConfig::getAsFilename2(const char* section1, const char* section2, const char* key,
                                       const char* defaultValue)
{
    return getAsFilename(pick(this, section1, section2, key), key, defaultValue);
}

std::string TestConfig::getAsFilenames2(const char* section1, const char* section2, const char* key,
                                        const char* defaultValue)
{
    return getAsFilenames(pick(this, section1, section2, key), key, defaultValue);
}

const char* TestConfig::getAsCustom2(const char* section1, const char* section2, const char* key,
                                     const char* defaultValue)
{
    return getAsCustom(pick(this, section1, section2, key), key, defaultValue);
}

cConfiguration::EntryList TestConfig::getEntriesWithPrefix(const char* section, const char* keyPrefix,
                                                           const char* keySuffix)
{
    // Prefix and suffix are joined into one leading string: "a" and "b." select the key "ab.c" and
    // return it as "c". A key equal to the joined string gives an empty name.
    std::string start = std::string(keyPrefix) + keySuffix;
    EntryList result;
    std::set<std::string> seen;
    for (const auto& entry : entries) {
        const std::string& key = entry.first.second;
        if ((section && entry.first.first != section) || key.compare(0, start.size(), start) != 0)
            continue;
        std::string rest = key.substr(start.size());
        // Repeats can arise only with a null section, where several sections may hold the same
        // key; the first in map order is kept.
        if (seen.insert(rest).second)
            result.emplace_back(rest, entry.second);
    }
    return result;
}

cConfiguration::EntryList TestConfig::getEntriesWithPrefix(const char* section1, const char* section2,
                                                           const char* keyPrefix, const char* keySuffix)
{
    EntryList result = getEntriesWithPrefix(section1, keyPrefix, keySuffix);
    // Entries of the first section win: a name from the second is appended only if not yet
    // present, so the result lists the first section's entries before the second's.
    for (const auto& pair : getEntriesWithPrefix(section2, keyPrefix, keySuffix)) {
        bool present = false;
        for (const auto& have : result)
            present = present || have.first == pair.first;
        if (!present)
            result.push_back(pair);
    }
    return result;
}
