/*
 * Copies values as raw bytes between variables and mBuffer, with matching widths in each pack and
 * unpack pair. Types that may differ in size between machines go through putBinary and getBinary
 * instead of a plain byte copy. Nothing in the bytes marks their type, so the reader must unpack
 * in exactly the order of packing; a mix-up can pass unnoticed and yield wrong values.
 */
#include "parallel/cmemcommbuffer.h"

#include <climits>
#include <cstring>

#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"

Register_Class(cMemCommBuffer);

void cMemCommBuffer::pack(char d)
{
    putBytes(&d, 1);
}
void cMemCommBuffer::pack(unsigned char d)
{
    putBytes(&d, 1);
}
void cMemCommBuffer::pack(bool d)
{
    putBinary(d);
}
void cMemCommBuffer::pack(short d)
{
    // The width is spelled out here and again in unpack(short&); the two must change together.
    putBytes(&d, 2);
}
void cMemCommBuffer::pack(unsigned short d)
{
    putBytes(&d, 2);
}
void cMemCommBuffer::pack(int d)
{
    putBytes(&d, 4);
}
void cMemCommBuffer::pack(unsigned int d)
{
    putBytes(&d, 4);
}
void cMemCommBuffer::pack(long d)
{
    putBinary(d);
}
void cMemCommBuffer::pack(unsigned long d)
{
    putBinary(d);
}
void cMemCommBuffer::pack(float d)
{
    putBytes(&d, 4);
}
void cMemCommBuffer::pack(double d)
{
    putBytes(&d, 8);
}
void cMemCommBuffer::pack(long double d)
{
    putBinary(d);
}

void cMemCommBuffer::pack(const char* d)
{
    // A null pointer is packed as length 0 and so comes back as an empty string.
    size_t len = d ? strlen(d) : 0;
    // Keeps 4 + n within the range of int.
    if (len >= (size_t)INT_MAX - 4)
        throw new cRuntimeError("%s: pack(): string too long", className());
    int n = (int)len;
    // Makes room for length and bytes together. The string "ab" takes 6 bytes: the length 2 in
    // four bytes, then the two characters without a terminating zero.
    extendBufferFor(4 + n);
    putBytes(&n, 4);
    putBytes(d, n);
}

void cMemCommBuffer::pack(const zrx_string& d)
{
    pack(d.data());
}

void cMemCommBuffer::unpack(char& d)
{
    getBytes(&d, 1);
}
void cMemCommBuffer::unpack(unsigned char& d)
{
    getBytes(&d, 1);
}
void cMemCommBuffer::unpack(bool& d)
{
    getBinary(d);
}
void cMemCommBuffer::unpack(short& d)
{
    getBytes(&d, 2);
}
void cMemCommBuffer::unpack(unsigned short& d)
{
    getBytes(&d, 2);
}
void cMemCommBuffer::unpack(int& d)
{
    getBytes(&d, 4);
}
void cMemCommBuffer::unpack(unsigned int& d)
{
    getBytes(&d, 4);
}
void cMemCommBuffer::unpack(long& d)
{
    getBinary(d);
}
void cMemCommBuffer::unpack(unsigned long& d)
{
    getBinary(d);
}
void cMemCommBuffer::unpack(float& d)
{
    getBytes(&d, 4);
}
void cMemCommBuffer::unpack(double& d)
{
    getBytes(&d, 8);
}
void cMemCommBuffer::unpack(long double& d)
{
    getBinary(d);
}

// The length comes from another process: it is checked against what remains before anything
// is allocated, and a refused string leaves the read position where it was.
void cMemCommBuffer::unpack(const char*& d)
{
    checkReadable(4);
    int len;
    // Only looks at the length: mPosition stays put until the whole string is known to be there.
    // memcpy is used because the position need not be aligned for an int.
    memcpy(&len, mBuffer + mPosition, 4);
    if (len < 0)
        throw new cRuntimeError("%s: unpack(): invalid string length %d", className(), len);
    // 4LL makes the sum a long long, so a length near INT_MAX cannot overflow it.
    checkReadable(4LL + len);
    mPosition += 4;
    // One byte more for the zero that is not sent. The caller must free the array with delete[].
    char* s = new char[len + 1];
    getBytes(s, len);
    s[len] = '\0';
    d = s;
}

void cMemCommBuffer::unpack(zrx_string& d)
{
    const char* s;
    unpack(s);
    d = s;
    delete[] s;
}
