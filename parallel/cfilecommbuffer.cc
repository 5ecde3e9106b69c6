/*
 * Appends scalars and strings to mBuffer as prefixed text lines and parses them back from
 * mPosition. Writing goes through putLine, which grows the text at mMsgSize. Numbers are read
 * through scanInteger or scanDouble, both built on scanValue, while strings have a parser of their
 * own. The lines carry no names, so the reader must unpack the same types in the same order as
 * they were packed. A refused line leaves mPosition at its start.
 */
#include "parallel/cfilecommbuffer.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/cexception.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "parallel/packutil.h"

Register_Class(cFileCommBuffer);

namespace {
// Room reserved before each line: enough for the prefix and any integer, or any
// floating-point value written with 17 significant digits.
const int INT_RESERVE = 16;
// The longest case is a long double line such as "ld -1.7976931348623157e+308": 28 characters with
// the newline, 29 with the terminating zero.
const int FLOAT_RESERVE = 30;
// Covers the longest string header, "S 2147483647|": 13 characters and the terminating zero.
const int STRING_RESERVE = 16;

// The read formats: the type prefix is the part before the space; the whole format is what
// the error messages show.
const char* const FMT_CHAR = "c %d";
// The parsing does not use the conversion letters: scanValue stops at the space, and the accepted
// range comes from the bounds that each unpack() passes to scanInteger.
const char* const FMT_UCHAR = "uc %d";
const char* const FMT_BOOL = "b %d";
const char* const FMT_SHORT = "s %d";
const char* const FMT_USHORT = "us %d";
const char* const FMT_INT = "i %d";
const char* const FMT_UINT = "ui %d";
const char* const FMT_LONG = "l %ld";
const char* const FMT_ULONG = "ul %ld";
const char* const FMT_FLOAT = "f %lg";
const char* const FMT_DOUBLE = "d %lg";
const char* const FMT_LDOUBLE = "ld %Lg";
// Unlike the others, this one is matched to its very end, space included, by unpack(const char*&).
const char* const FMT_STRING = "S ";

// Does not return, so the scanners put mPosition back before they call it.
[[noreturn]] void cannotConvert()
{
    throw new cRuntimeError("cFileCommBuffer: unpack(): could not convert data");
}
} // namespace

void cFileCommBuffer::setMessageSize(int messageSize)
{
    // A size equal to mBufferSize is refused too, because the terminating zero needs a byte of its
    // own: a buffer of 100 bytes takes at most 99 bytes of message.
    if (messageSize >= mBufferSize)
        throw new cRuntimeError("%s: setMessageSize(): size %d does not fit the buffer of %d bytes", className(),
                                messageSize, mBufferSize);
    cCommBufferBase::setMessageSize(messageSize);
    mBuffer[messageSize] = '\0';
}

// Formats at the end of the text and then advances mMsgSize by the characters written. The
// terminating zero is stored but not counted, so the next line overwrites it.
void cFileCommBuffer::putLine(int reserve, const char* fmt, ...)
{
    extendBufferFor(reserve);
    va_list va;
    va_start(va, fmt);
    int n = vsnprintf(mBuffer + mMsgSize, mBufferSize - mMsgSize, fmt, va);
    va_end(va);
    if (n < 0)
        throw new cRuntimeError("%s: pack(): cannot format value", className());
    // vsnprintf returns the full length without the terminating zero, so a result equal to the
    // free space already means a cut: with 16 bytes free and n = 16, only 15 characters were
    // stored.
    if (n >= mBufferSize - mMsgSize) {
        // More than reserved: make room and write again.
        extendBufferFor(n);
        // The first vsnprintf used up the argument list, so it has to be started again. mMsgSize
        // has not moved yet, so the second write replaces the cut text.
        va_start(va, fmt);
        vsnprintf(mBuffer + mMsgSize, mBufferSize - mMsgSize, fmt, va);
        va_end(va);
    }
    mMsgSize += n;
    mBuffer[mMsgSize] = '\0';
}

void cFileCommBuffer::pack(char d)
{
    // Plain char is unsigned on some platforms. Through signed char the byte 0xFF is written as "c
    // -1" everywhere, which fits the SCHAR_MIN to SCHAR_MAX range used in reading.
    putLine(INT_RESERVE, "c %d\n", (int)(signed char)d);
}
void cFileCommBuffer::pack(unsigned char d)
{
    putLine(INT_RESERVE, "uc %u\n", (unsigned)d);
}
void cFileCommBuffer::pack(bool d)
{
    putLine(INT_RESERVE, "b %d\n", d ? 1 : 0);
}
void cFileCommBuffer::pack(short d)
{
    putLine(INT_RESERVE, "s %d\n", (int)d);
}
void cFileCommBuffer::pack(unsigned short d)
{
    putLine(INT_RESERVE, "us %u\n", (unsigned)d);
}
void cFileCommBuffer::pack(int d)
{
    putLine(INT_RESERVE, "i %d\n", d);
}
void cFileCommBuffer::pack(unsigned int d)
{
    putLine(INT_RESERVE, "ui %u\n", d);
}
void cFileCommBuffer::pack(long d)
{
    putLine(INT_RESERVE, "l %ld\n", (long)zrx_packableLong(className(), d));
}
void cFileCommBuffer::pack(unsigned long d)
{
    putLine(INT_RESERVE, "ul %lu\n", (unsigned long)zrx_packableULong(className(), d));
}
void cFileCommBuffer::pack(float d)
{
    // Nine significant digits tell any two floats apart, as 17 do for doubles: 0.1f is written as
    // 0.100000001 and reads back as the same float.
    putLine(FLOAT_RESERVE, "f %.9g\n", (double)d);
}
void cFileCommBuffer::pack(double d)
{
    putLine(FLOAT_RESERVE, "d %.17g\n", d);
}
void cFileCommBuffer::pack(long double d)
{
    // Narrowed to double, so precision beyond a double is dropped. unpack(long double&) reads a
    // double as well.
    putLine(FLOAT_RESERVE, "ld %.17g\n", (double)d);
}

void cFileCommBuffer::pack(const char* d)
{
    // A null pointer is packed like an empty string, so the reader gets "" and never null.
    size_t len = d ? strlen(d) : 0;
    // Keeps n + STRING_RESERVE below within the range of int.
    if (len >= (size_t)INT_MAX - STRING_RESERVE)
        throw new cRuntimeError("%s: pack(): string too long", className());
    int n = (int)len;
    extendBufferFor(n + STRING_RESERVE);
    putLine(STRING_RESERVE, "S %d|", n);
    putBytes(d, n);
    // Besides ending the line, this puts the terminating zero back after the raw bytes. The string
    // "ab" ends up as "S 2|ab" and a newline.
    putLine(STRING_RESERVE, "\n");
}

void cFileCommBuffer::pack(const zrx_string& d)
{
    pack(d.data());
}

std::string cFileCommBuffer::scanValue(const char* readFormat)
{
    int pos = mPosition;
    const char* p = readFormat;
    // Compares only the letters before the space: for "ui %d" these are 'u' and 'i'.
    for (; *p != ' '; p++, pos++) {
        if (pos >= mMsgSize)
            throw new cRuntimeError("cFileCommBuffer: unpack(): premature end of input (format prefix '%s' missing)",
                                    readFormat);
        if (mBuffer[pos] != *p)
            throw new cRuntimeError("cFileCommBuffer: unpack(): format prefix '%s' doesn't match input", readFormat);
    }
    if (pos >= mMsgSize)
        throw new cRuntimeError("cFileCommBuffer: unpack(): premature end of input (format prefix '%s' missing)",
                                readFormat);
    // The prefix ends at the blank: "l" must not accept the line of a long double ("ld").
    if (mBuffer[pos] != ' ')
        throw new cRuntimeError("cFileCommBuffer: unpack(): format prefix '%s' doesn't match input", readFormat);
    pos++;
    const char* start = mBuffer + pos;
    // The search stops at the end of the received bytes. A last line without a newline is taken up
    // to that end.
    const void* nl = memchr(start, '\n', mMsgSize - pos);
    int len = nl ? (int)((const char*)nl - start) : mMsgSize - pos;
    // For "i 42" and a newline at position 0, the value starts at 2, len is 2 and the new position
    // is 5.
    mPosition = pos + len + (nl ? 1 : 0);
    return std::string(start, len);
}

long long cFileCommBuffer::scanInteger(const char* readFormat, long long min, long long max)
{
    int saved = mPosition;
    std::string text = scanValue(readFormat);
    const char* s = text.c_str();
    char* end;
    // strtoll sets errno only on failure, so an ERANGE left from an earlier call would make a good
    // value look out of range.
    errno = 0;
    long long v = strtoll(s, &end, 10);
    // Refuses empty text (end == s), trailing characters as in "12x", and values outside the
    // caller's range, such as 300 for an unsigned char. Comparing end with the text's size also
    // catches a zero byte inside the line, where *end alone would look like a proper end.
    if (end == s || *end != '\0' || end != s + text.size() || errno == ERANGE || v < min || v > max) {
        mPosition = saved;
        cannotConvert();
    }
    return v;
}

double cFileCommBuffer::scanDouble(const char* readFormat)
{
    int saved = mPosition;
    std::string text = scanValue(readFormat);
    const char* s = text.c_str();
    char* end;
    double v = strtod(s, &end);
    // Underflow to a denormal or zero is a faithful reading; only text that is not a number fails.
    if (end == s || end != s + text.size()) {
        mPosition = saved;
        cannotConvert();
    }
    return v;
}

void cFileCommBuffer::unpack(char& d)
{
    d = (char)scanInteger(FMT_CHAR, SCHAR_MIN, SCHAR_MAX);
}
void cFileCommBuffer::unpack(unsigned char& d)
{
    d = (unsigned char)scanInteger(FMT_UCHAR, 0, UCHAR_MAX);
}
void cFileCommBuffer::unpack(bool& d)
{
    // Any nonzero int counts as true, not just the 1 that pack(bool) writes.
    d = scanInteger(FMT_BOOL, INT_MIN, INT_MAX) != 0;
}
void cFileCommBuffer::unpack(short& d)
{
    d = (short)scanInteger(FMT_SHORT, SHRT_MIN, SHRT_MAX);
}
void cFileCommBuffer::unpack(unsigned short& d)
{
    d = (unsigned short)scanInteger(FMT_USHORT, 0, USHRT_MAX);
}
void cFileCommBuffer::unpack(int& d)
{
    d = (int)scanInteger(FMT_INT, INT_MIN, INT_MAX);
}
void cFileCommBuffer::unpack(unsigned int& d)
{
    d = (unsigned int)scanInteger(FMT_UINT, 0, UINT_MAX);
}
void cFileCommBuffer::unpack(long& d)
{
    // The bounds are 32-bit even where long has 8 bytes, so both ends accept the same values
    // whatever their word size: 3000000000 is refused everywhere.
    d = (long)scanInteger(FMT_LONG, INT32_MIN, INT32_MAX);
}
void cFileCommBuffer::unpack(unsigned long& d)
{
    d = (unsigned long)scanInteger(FMT_ULONG, 0, UINT32_MAX);
}
void cFileCommBuffer::unpack(float& d)
{
    d = (float)scanDouble(FMT_FLOAT);
}
void cFileCommBuffer::unpack(double& d)
{
    d = scanDouble(FMT_DOUBLE);
}
void cFileCommBuffer::unpack(long double& d)
{
    d = scanDouble(FMT_LDOUBLE);
}

// The length comes from another process: it must be digits followed by a bar, and the string
// must lie within the received text.
void cFileCommBuffer::unpack(const char*& d)
{
    int pos = mPosition;
    for (const char* p = FMT_STRING; *p; p++, pos++) {
        if (pos >= mMsgSize)
            throw new cRuntimeError("cFileCommBuffer: unpack(): premature end of input (format prefix '%s' missing)",
                                    FMT_STRING);
        if (mBuffer[pos] != *p)
            throw new cRuntimeError("cFileCommBuffer: unpack(): format prefix '%s' doesn't match input", FMT_STRING);
    }
    long long len = 0;
    int digits = 0;
    for (; pos < mMsgSize && mBuffer[pos] >= '0' && mBuffer[pos] <= '9'; pos++, digits++) {
        len = len * 10 + (mBuffer[pos] - '0');
        // Tested after each digit, so len is at most INT_MAX before the next multiplication and
        // cannot overflow however many digits follow.
        if (len > INT_MAX)
            cannotConvert();
    }
    if (digits == 0)
        cannotConvert();
    if (pos >= mMsgSize || mBuffer[pos] != '|')
        throw new cRuntimeError("cFileCommBuffer: unpack(): missing '|' with in string format");
    pos++;
    // The length alone decides where the string ends, so newlines and bars inside it are ordinary
    // characters.
    if (len > mMsgSize - pos)
        throwReadPastEnd(len, pos);
    // The caller owns this array and must free it with delete[].
    char* s = new char[len + 1];
    memcpy(s, mBuffer + pos, len);
    s[len] = '\0';
    pos += (int)len;
    if (pos < mMsgSize && mBuffer[pos] == '\n')
        pos++;
    // Position and result are set only now, so a refused string changes neither. For "S 2|ab" and
    // a newline at position 0, pos goes from 2 past the digit to 3, past the bar to 4, past the
    // bytes to 6 and past the newline to 7.
    mPosition = pos;
    d = s;
}

void cFileCommBuffer::unpack(zrx_string& d)
{
    const char* s;
    unpack(s);
    d = s;
    // Frees the array that the call above allocated; the assignment has to come first.
    delete[] s;
}
