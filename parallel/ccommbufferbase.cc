/*
 * Builds a message in one growable block and reads it back in the order it was written. Arrays of
 * scalars are appended at mMsgSize by putBytes, which grows the block, and copied out at mPosition
 * by getBytes, which checks bounds first. They get there as one raw copy or, for types with a
 * separate wire form, element by element through putBinary and getBinary. No type or count is
 * stored with an array, so the reader must ask for the same types and lengths as the writer. A
 * received message needs allocateAtLeast, then the bytes written to getBuffer(), then
 * setMessageSize.
 */
#include "parallel/ccommbufferbase.h"

#include <climits>
#include <cstring>
#include <memory>

#include "kernel/cexception.h"
#include "kernel/cobject.h"
#include "kernel/ctypes.h"
#include "parallel/packutil.h"

cCommBufferBase::~cCommBufferBase()
{
    delete[] mBuffer;
}

void cCommBufferBase::setMessageSize(int messageSize)
{
    // Later reads use mMsgSize as their bound, so it must not exceed the capacity. Before any
    // allocation, 0 is the one size accepted.
    if (messageSize < 0 || messageSize > mBufferSize)
        throw new cRuntimeError("%s: setMessageSize(): size %d does not fit the buffer of %d bytes", className(),
                                messageSize, mBufferSize);
    mMsgSize = messageSize;
    mPosition = 0;
}

// The block and its capacity stay, so the next message can reuse them.
void cCommBufferBase::reset()
{
    mMsgSize = 0;
    mPosition = 0;
}

void cCommBufferBase::allocateAtLeast(int size)
{
    if (size < 0 || size > INT_MAX - 4)
        throw new cRuntimeError("%s: cannot allocate a buffer for %d bytes", className(), size);
    // A block that is large enough stays as it is, with mMsgSize and mPosition unchanged, so the
    // caller still has to set the message size.
    if (mBufferSize >= size + 4)
        return;
    // Allocating before deleting leaves the old buffer intact if new throws.
    char* newBuffer = new char[size + 4];
    delete[] mBuffer;
    mBuffer = newBuffer;
    mBufferSize = size + 4;
    mMsgSize = 0;
    mPosition = 0;
}

void cCommBufferBase::extendBufferFor(int dataSize)
{
    long long needed = (long long)mMsgSize + dataSize;
    if (dataSize < 0 || needed >= INT_MAX)
        throw new cRuntimeError("%s: cannot extend the buffer by %d bytes", className(), dataSize);
    // The strict comparison keeps one byte free: with 990 bytes packed in a block of 1000, adding
    // 10 makes needed 1000, and the block doubles to 2000.
    if (needed < mBufferSize)
        return;
    long long newSize = mBufferSize ? mBufferSize : 1000;
    while (needed >= newSize)
        newSize *= 2;
    // Doubling may pass INT_MAX, as from 2097152000 to 4194304000. The capped size still exceeds
    // needed, which was refused above from INT_MAX on.
    if (newSize > INT_MAX)
        newSize = INT_MAX;
    char* newBuffer = new char[newSize];
    if (mMsgSize > 0)
        memcpy(newBuffer, mBuffer, mMsgSize);
    delete[] mBuffer;
    mBuffer = newBuffer;
    mBufferSize = (int)newSize;
}

void cCommBufferBase::throwReadPastEnd(long long n, long long from) const
{
    // With a 10-byte message, 8 bytes read and 4 more requested, end is 12 and the error reports 2
    // bytes past the end.
    long long end = (from < 0 ? mPosition : from) + n;
    throw new cRuntimeError("internal error: cCommBuffer pack/unpack mismatch: read %lld bytes past end of buffer "
                            "while unpacking %lld bytes",
                            end - mMsgSize, end);
}

void cCommBufferBase::checkReadable(long long n) const
{
    // Comparing n with the bytes left, instead of adding it to mPosition, cannot overflow.
    if (n < 0 || n > mMsgSize - mPosition)
        throwReadPastEnd(n < 0 ? 0 : n);
}

void cCommBufferBase::assertBufferEmpty()
{
    if (mPosition == mMsgSize)
        return;
    if (mPosition > mMsgSize)
        throw new cRuntimeError("internal error: cCommBuffer pack/unpack mismatch: read %d bytes past end of buffer "
                                "while unpacking %d bytes",
                                mPosition - mMsgSize, mPosition);
    throw new cRuntimeError("internal error: cCommBuffer pack/unpack mismatch: %d extra bytes remained in buffer "
                            "after unpacking %d bytes",
                            mMsgSize - mPosition, mPosition);
}

void cCommBufferBase::packObject(cObject* obj)
{
    if (!obj)
        throw new cRuntimeError("%s: packObject(): cannot pack a null pointer", className());
    pack(obj->className());
    obj->netPack(this);
}

cObject* cCommBufferBase::unpackObject()
{
    // The depth counts the unpackObject calls still running on this buffer, as a netUnpack may
    // call back here for contained objects. The outermost object starts at depth 0, so the 257th
    // level is refused, before its class name is read.
    if (mNestingDepth >= MAX_OBJECT_NESTING)
        throw new cRuntimeError("%s: unpackObject(): objects nested deeper than %d levels", className(),
                                MAX_OBJECT_NESTING);
    zrx_string classname;
    unpack(classname);
    // If netUnpack throws, the partly read object is deleted; on success release() passes
    // ownership to the caller.
    std::unique_ptr<cObject> obj(createOneChecked<cObject>(classname.c_str()));
    // The destructor also runs on an exception, so a failed unpack does not use up nesting levels
    // for later ones.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { depth++; }
        ~DepthGuard() { depth--; }
    } guard(mNestingDepth);
    obj->netUnpack(this);
    return obj.release();
}

void cCommBufferBase::putBytes(const void* data, int n)
{
    // This comes first because it may replace mBuffer, and it refuses a negative n before mMsgSize
    // changes.
    extendBufferFor(n);
    if (n > 0)
        memcpy(mBuffer + mMsgSize, data, n);
    mMsgSize += n;
}

void cCommBufferBase::getBytes(void* data, int n)
{
    checkReadable(n);
    if (n > 0)
        memcpy(data, mBuffer + mPosition, n);
    mPosition += n;
}

// Element types whose bytes are stored as they are in memory.
template <typename T> void cCommBufferBase::putArray(const T* d, int n)
{
    zrx_checkCount(className(), n);
    // The byte count must fit an int before the cast below: 300000000 doubles would need
    // 2400000000 bytes.
    if ((long long)n * sizeof(T) >= INT_MAX)
        throw new cRuntimeError("%s: pack(): array of %d elements too large", className(), n);
    putBytes(d, n * (int)sizeof(T));
}

template <typename T> void cCommBufferBase::getArray(T* d, int n)
{
    zrx_checkCount(className(), n);
    // Checked in 64 bits, so that the product is known to fit an int when it is narrowed for
    // getBytes.
    checkReadable((long long)n * sizeof(T));
    getBytes(d, n * (int)sizeof(T));
}

// Element types with a fixed wire form of their own: each goes through the binary scalar form.
template <typename T> void cCommBufferBase::putEach(const T* d, int n)
{
    zrx_checkCount(className(), n);
    for (int i = 0; i < n; i++)
        putBinary(d[i]);
}

template <typename T> void cCommBufferBase::getEach(T* d, int n, long long bytesEach)
{
    zrx_checkCount(className(), n);
    // bytesEach must equal what getBinary consumes for T. Checking the total first leaves d and
    // mPosition untouched when the message is too short.
    checkReadable(bytesEach * n);
    for (int i = 0; i < n; i++)
        getBinary(d[i]);
}

void cCommBufferBase::putBinary(bool d)
{
    unsigned char b = d ? 1 : 0;
    putBytes(&b, 1);
}

// The size of long differs between platforms, so 4 bytes are written whatever it is. They are in
// the host's byte order.
void cCommBufferBase::putBinary(long d)
{
    int32_t v = zrx_packableLong(className(), d);
    putBytes(&v, 4);
}

void cCommBufferBase::putBinary(unsigned long d)
{
    uint32_t v = zrx_packableULong(className(), d);
    putBytes(&v, 4);
}

// Precision beyond that of a double is lost.
void cCommBufferBase::putBinary(long double d)
{
    double v = (double)d;
    putBytes(&v, 8);
}

void cCommBufferBase::getBinary(bool& d)
{
    // Any byte but 0 is true; copying the byte into a bool unchecked would be undefined.
    unsigned char b;
    getBytes(&b, 1);
    d = b != 0;
}

// Going through int32_t extends the sign: four 0xFF bytes give -1, while the unsigned form gives
// 4294967295.
void cCommBufferBase::getBinary(long& d)
{
    int32_t v;
    getBytes(&v, 4);
    d = v;
}

void cCommBufferBase::getBinary(unsigned long& d)
{
    uint32_t v;
    getBytes(&v, 4);
    d = v;
}

void cCommBufferBase::getBinary(long double& d)
{
    double v;
    getBytes(&v, 8);
    d = v;
}

void cCommBufferBase::pack(const char* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const unsigned char* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const bool* d, int n)
{
    putEach(d, n);
}
void cCommBufferBase::pack(const short* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const unsigned short* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const int* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const unsigned int* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const long* d, int n)
{
    putEach(d, n);
}
void cCommBufferBase::pack(const unsigned long* d, int n)
{
    putEach(d, n);
}
void cCommBufferBase::pack(const float* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const double* d, int n)
{
    putArray(d, n);
}
void cCommBufferBase::pack(const long double* d, int n)
{
    putEach(d, n);
}

void cCommBufferBase::pack(const char** d, int n)
{
    zrx_checkCount(className(), n);
    for (int i = 0; i < n; i++)
        pack(d[i]);
}

void cCommBufferBase::pack(const zrx_string* d, int n)
{
    zrx_checkCount(className(), n);
    for (int i = 0; i < n; i++)
        pack(d[i]);
}

void cCommBufferBase::unpack(char* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(unsigned char* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(bool* d, int n)
{
    getEach(d, n, 1);
}
void cCommBufferBase::unpack(short* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(unsigned short* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(int* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(unsigned int* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(long* d, int n)
{
    getEach(d, n, 4);
}
void cCommBufferBase::unpack(unsigned long* d, int n)
{
    getEach(d, n, 4);
}
void cCommBufferBase::unpack(float* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(double* d, int n)
{
    getArray(d, n);
}
void cCommBufferBase::unpack(long double* d, int n)
{
    getEach(d, n, 8);
}

void cCommBufferBase::unpack(const char** d, int n)
{
    zrx_checkCount(className(), n);
    for (int i = 0; i < n; i++)
        unpack(d[i]);
}

// String lengths vary, so the total cannot be checked up front as in getEach; an error part-way
// leaves the earlier elements already replaced.
void cCommBufferBase::unpack(zrx_string* d, int n)
{
    zrx_checkCount(className(), n);
    for (int i = 0; i < n; i++)
        unpack(d[i]);
}
