// cConfiguration: the abstract configuration interface. Entries are addressed by section and
// key; typed getters return the caller's default when an entry is missing, and the two-section
// getters fall back from a run's section to a general one. A null section means any section.
#ifndef ZRX_KERNEL_CCONFIG_H
#define ZRX_KERNEL_CCONFIG_H

#include <string>
#include <utility>
#include <vector>

#include "kernel/cpolymorphic.h"

// Default arguments are chosen by the static type of the call: through a cConfiguration pointer
// the values written here apply, whatever an override declares, so overrides should repeat them
// unchanged.
class cConfiguration : public cPolymorphic {
public:
    // (key remainder, value) pairs
    typedef std::vector<std::pair<std::string, std::string>> EntryList;

    virtual void initializeFrom(cConfiguration* other) = 0;
    virtual int getNumSections() = 0;
    virtual const char* getSectionName(int index) = 0;
    // A getter that returns 0 may have read a stored 0 or fallen back to its default; this call
    // tells the two apart.
    virtual bool exists(const char* section, const char* key) = 0;
    virtual bool exists2(const char* section1, const char* section2, const char* key) = 0;
    // Whether the last lookup found nothing; reading it clears it.
    virtual bool notFound() = 0;

    // With three strings this still compiles: the second is taken as the key and the third, a
    // non-null pointer, converts to true as the default. Two sections need getAsBool2.
    virtual bool getAsBool(const char* section, const char* key, bool defaultValue = false) = 0;
    virtual long getAsInt(const char* section, const char* key, long defaultValue = 0) = 0;
    virtual double getAsDouble(const char* section, const char* key, double defaultValue = 0.0) = 0;
    virtual simtime_t getAsTime(const char* section, const char* key, simtime_t defaultValue = 0.0) = 0;
    // The interface doesn't say how long the returned characters stay valid, so copy them if they
    // are to be kept; the filename getters return strings of the caller's own.
    virtual const char* getAsString(const char* section, const char* key, const char* defaultValue = "") = 0;
    virtual std::string getAsFilename(const char* section, const char* key, const char* defaultValue = "") = 0;
    virtual std::string getAsFilenames(const char* section, const char* key, const char* defaultValue = "") = 0;
    // The null default lets a caller tell a missing entry from an empty one, which the "" of
    // getAsString can't.
    virtual const char* getAsCustom(const char* section, const char* key, const char* defaultValue = nullptr) = 0;
    // Having no default value, this pair can share one name: the argument count selects the form.
    virtual std::string getBaseDirectoryFor(const char* section1, const char* section2, const char* key) = 0;
    virtual std::string getBaseDirectoryFor(const char* section, const char* key) = 0;
    virtual std::string getLocation(const char* section1, const char* section2, const char* key) = 0;
    virtual std::string getLocation(const char* section, const char* key) = 0;

    virtual bool getAsBool2(const char* section1, const char* section2, const char* key, bool defaultValue = false) = 0;
    virtual long getAsInt2(const char* section1, const char* section2, const char* key, long defaultValue = 0) = 0;
    virtual double getAsDouble2(const char* section1, const char* section2, const char* key,
                                double defaultValue = 0.0) = 0;
    virtual simtime_t getAsTime2(const char* section1, const char* section2, const char* key,
                                 simtime_t defaultValue = 0.0) = 0;
    // The 2 in the name is needed: as an overload, three strings could mean two sections and a
    // key, or section, key and default.
    virtual const char* getAsString2(const char* section1, const char* section2, const char* key,
                                     const char* defaultValue = "") = 0;
    virtual std::string getAsFilename2(const char* section1, const char* section2, const char* key,
                                       const char* defaultValue = "") = 0;
    virtual std::string getAsFilenames2(const char* section1, const char* section2, const char* key,
                                        const char* defaultValue = "") = 0;
    virtual const char* getAsCustom2(const char* section1, const char* section2, const char* key,
                                     const char* defaultValue = nullptr) = 0;

    // Four strings select two sections, three a single one, so a forgotten argument shifts the
    // meaning of the others without a compile error.
    virtual EntryList getEntriesWithPrefix(const char* section1, const char* section2, const char* keyPrefix,
                                           const char* keySuffix) = 0;
    virtual EntryList getEntriesWithPrefix(const char* section, const char* keyPrefix, const char* keySuffix) = 0;
    virtual const char* fileName() const = 0;
};

#endif
