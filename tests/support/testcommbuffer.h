// A binary cCommBuffer for tests: values are appended in native form and read back in order.
// Objects are created through factories that tests register by class name.
#ifndef ZRX_TESTS_SUPPORT_TESTCOMMBUFFER_H
#define ZRX_TESTS_SUPPORT_TESTCOMMBUFFER_H

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/ccommbuffer.h"
#include "kernel/cobject.h"

// Packing appends raw bytes to one vector, and unpacking copies them out from a read position that
// moves forward. No type tags or array counts are stored, so the reader must call unpack() with
// the same types, counts and order as the writer. Scalars go through put() and get(), while arrays
// call the scalar or string overload for each element. Objects are rebuilt by looking up their
// class name in a factory map shared by all buffers, so a class must be registered before
// unpackObject() meets it.
class TestCommBuffer : public cCommBuffer {
    std::vector<char> data;
    // Never exceeds data.size(), because checkRemaining() runs before each advance; unreadBytes()
    // relies on this to subtract without wrapping.
    size_t readpos = 0;

    // Copies the object representation, so T must be a plain value: for a pointer, this would
    // store the address and not what it points to.
    template <typename T> void put(const T& v)
    {
        const char* p = reinterpret_cast<const char*>(&v);
        data.insert(data.end(), p, p + sizeof(T));
    }
    template <typename T> void get(T& v)
    {
        checkRemaining(sizeof(T));
        // memcpy is needed because values are packed without padding: an int after a char starts
        // at an odd offset, where a direct read could be misaligned.
        memcpy(&v, data.data() + readpos, sizeof(T));
        readpos += sizeof(T);
    }
    // Overload resolution on d[i] picks the element format, so arrays of strings get a length for
    // each string. The count n is not written, and n of zero or less writes nothing.
    template <typename T> void putArray(const T* d, int n)
    {
        for (int i = 0; i < n; i++)
            pack(d[i]);
    }
    template <typename T> void getArray(T* d, int n)
    {
        for (int i = 0; i < n; i++)
            unpack(d[i]);
    }
    // Throws when fewer than n bytes are left; the read position stays where it was.
    void checkRemaining(size_t n);

public:
    using Factory = std::function<cObject*()>;
    // A function-local static, so it is constructed on first use and registration works even
    // during static initialisation.
    static std::map<std::string, Factory>& factories();
    // The name must equal what className() returns for T, since packObject() writes that.
    // Registering a name again replaces its factory, and T needs a default constructor.
    template <typename T> static void registerClass(const char* name)
    {
        factories()[name] = [] { return new T(); };
    }

    // Counts everything packed so far, including bytes already read, since unpacking does not
    // remove data.
    size_t size() const { return data.size(); }
    size_t unreadBytes() const { return data.size() - readpos; }

    bool isBufferEmpty() const override { return readpos == data.size(); }
    void assertBufferEmpty() override;

    void pack(char d) override { put(d); }
    void pack(unsigned char d) override { put(d); }
    void pack(bool d) override { put(d); }
    void pack(short d) override { put(d); }
    void pack(unsigned short d) override { put(d); }
    void pack(int d) override { put(d); }
    void pack(unsigned int d) override { put(d); }
    void pack(long d) override { put(d); }
    void pack(unsigned long d) override { put(d); }
    void pack(float d) override { put(d); }
    void pack(double d) override { put(d); }
    void pack(long double d) override { put(d); }
    void pack(const char* d) override;
    // Uses the strlen() path, so the text ends at its first null character.
    void pack(const zrx_string& d) override { pack(d.data()); }

    // Writes exactly n characters with no length in front, unlike pack(const char*). With a 4-byte
    // int, "abc" takes 7 bytes there and 3 here, so the two forms cannot be mixed between writer
    // and reader.
    void pack(const char* d, int n) override { putArray(d, n); }
    void pack(const unsigned char* d, int n) override { putArray(d, n); }
    void pack(const bool* d, int n) override { putArray(d, n); }
    void pack(const short* d, int n) override { putArray(d, n); }
    void pack(const unsigned short* d, int n) override { putArray(d, n); }
    void pack(const int* d, int n) override { putArray(d, n); }
    void pack(const unsigned int* d, int n) override { putArray(d, n); }
    void pack(const long* d, int n) override { putArray(d, n); }
    void pack(const unsigned long* d, int n) override { putArray(d, n); }
    void pack(const float* d, int n) override { putArray(d, n); }
    void pack(const double* d, int n) override { putArray(d, n); }
    void pack(const long double* d, int n) override { putArray(d, n); }
    void pack(const char** d, int n) override { putArray(d, n); }
    void pack(const zrx_string* d, int n) override { putArray(d, n); }

    void unpack(char& d) override { get(d); }
    void unpack(unsigned char& d) override { get(d); }
    void unpack(bool& d) override { get(d); }
    void unpack(short& d) override { get(d); }
    void unpack(unsigned short& d) override { get(d); }
    void unpack(int& d) override { get(d); }
    void unpack(unsigned int& d) override { get(d); }
    void unpack(long& d) override { get(d); }
    void unpack(unsigned long& d) override { get(d); }
    void unpack(float& d) override { get(d); }
    void unpack(double& d) override { get(d); }
    void unpack(long double& d) override { get(d); }
    // Hands back a new[] array that the caller must delete[].
    void unpack(const char*& d) override;
    void unpack(zrx_string& d) override;

    // Adds no terminating null; the caller supplies room for n characters and terminates them if
    // needed.
    void unpack(char* d, int n) override { getArray(d, n); }
    void unpack(unsigned char* d, int n) override { getArray(d, n); }
    void unpack(bool* d, int n) override { getArray(d, n); }
    void unpack(short* d, int n) override { getArray(d, n); }
    void unpack(unsigned short* d, int n) override { getArray(d, n); }
    void unpack(int* d, int n) override { getArray(d, n); }
    void unpack(unsigned int* d, int n) override { getArray(d, n); }
    void unpack(long* d, int n) override { getArray(d, n); }
    void unpack(unsigned long* d, int n) override { getArray(d, n); }
    void unpack(float* d, int n) override { getArray(d, n); }
    void unpack(double* d, int n) override { getArray(d, n); }
    void unpack(long double* d, int n) override { getArray(d, n); }
    // Each of the n strings is a separate new[] array owned by the caller.
    void unpack(const char** d, int n) override { getArray(d, n); }
    void unpack(zrx_string* d, int n) override { getArray(d, n); }

    void packObject(cObject* obj) override;
    cObject* unpackObject() override;
};

#endif
