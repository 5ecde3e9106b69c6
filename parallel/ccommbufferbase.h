// cCommBufferBase: the byte store shared by the packing buffers. It owns one growing block of
// bytes: what has been packed (or received) is the message, of which the first "read position"
// bytes have been unpacked. Objects travel as their class name and their own netPack(); an
// object read back is created by class name and must be a cObject.
#ifndef ZRX_PARALLEL_CCOMMBUFFERBASE_H
#define ZRX_PARALLEL_CCOMMBUFFERBASE_H

#include "kernel/ccommbuffer.h"

class cCommBufferBase : public cCommBuffer {
protected:
    char* mBuffer = nullptr;
    int mBufferSize = 0; // capacity
    int mMsgSize = 0;    // bytes packed or received
    int mPosition = 0;   // bytes unpacked
    int mNestingDepth = 0;

    // Raises the read-past-end mismatch error unless n more bytes can be read.
    void checkReadable(long long n) const;
    // Raises the read-past-end mismatch error for a read of n bytes, from the read position
    // or from the given one, that does not fit.
    [[noreturn]] void throwReadPastEnd(long long n, long long from = -1) const;
    // Raw bytes at the end of the message, and from the read position.
    void putBytes(const void* data, int n);
    void getBytes(void* data, int n);
    template <typename T> void putArray(const T* d, int n);
    template <typename T> void getArray(T* d, int n);
    template <typename T> void putEach(const T* d, int n);
    template <typename T> void getEach(T* d, int n, long long bytesEach);
    // Binary forms of the types whose wire size differs from their size in memory (or, for
    // bool, whose bytes must be checked).
    void putBinary(bool d);
    void putBinary(long d);
    void putBinary(unsigned long d);
    void putBinary(long double d);
    void getBinary(bool& d);
    void getBinary(long& d);
    void getBinary(unsigned long& d);
    void getBinary(long double& d);

public:
    // Deepest nesting of objects that unpackObject accepts, so that a hostile buffer cannot
    // exhaust the stack.
    static const int MAX_OBJECT_NESTING = 256;

    cCommBufferBase() = default;
    ~cCommBufferBase() override;
    cCommBufferBase(const cCommBufferBase&) = delete;
    cCommBufferBase& operator=(const cCommBufferBase&) = delete;

    char* getBuffer() const { return mBuffer; }
    int getBufferLength() const { return mBufferSize; }
    int getMessageSize() const { return mMsgSize; }
    // n received bytes are in the buffer; reading starts over.
    virtual void setMessageSize(int messageSize);
    void reset();
    // Makes room for n received bytes (and a terminator); the old content is discarded.
    void allocateAtLeast(int size);
    // Makes room for n more packed bytes, keeping the content; one byte always stays free.
    void extendBufferFor(int dataSize);

    bool isBufferEmpty() const override { return mPosition == mMsgSize; }
    void assertBufferEmpty() override;

    // Arrays of scalars are raw bytes in both encodings (long and unsigned long as 4 bytes,
    // long double as a double, bool as 0 or 1), without a count; arrays of strings are their
    // elements one by one.
    using cCommBuffer::pack;
    using cCommBuffer::unpack;
    void pack(const char* d, int size) override;
    void pack(const unsigned char* d, int size) override;
    void pack(const bool* d, int size) override;
    void pack(const short* d, int size) override;
    void pack(const unsigned short* d, int size) override;
    void pack(const int* d, int size) override;
    void pack(const unsigned int* d, int size) override;
    void pack(const long* d, int size) override;
    void pack(const unsigned long* d, int size) override;
    void pack(const float* d, int size) override;
    void pack(const double* d, int size) override;
    void pack(const long double* d, int size) override;
    void pack(const char** d, int size) override;
    void pack(const zrx_string* d, int size) override;

    void unpack(char* d, int size) override;
    void unpack(unsigned char* d, int size) override;
    void unpack(bool* d, int size) override;
    void unpack(short* d, int size) override;
    void unpack(unsigned short* d, int size) override;
    void unpack(int* d, int size) override;
    void unpack(unsigned int* d, int size) override;
    void unpack(long* d, int size) override;
    void unpack(unsigned long* d, int size) override;
    void unpack(float* d, int size) override;
    void unpack(double* d, int size) override;
    void unpack(long double* d, int size) override;
    void unpack(const char** d, int size) override;
    void unpack(zrx_string* d, int size) override;

    void packObject(cObject* obj) override;
    cObject* unpackObject() override;
};

#endif
