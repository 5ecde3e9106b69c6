// cFileCommBuffer: the text packing buffer of the file transport. Each scalar is one line: a
// type prefix, a space, the value and a newline; a string line carries its length, so strings
// may hold any character. Floating-point values are written with enough digits to come back
// exactly. Arrays of scalars are raw bytes as in the binary encoding. Reading checks every
// prefix, converts exactly one value per line and consumes exactly the newline it wrote.
#ifndef ZRX_PARALLEL_CFILECOMMBUFFER_H
#define ZRX_PARALLEL_CFILECOMMBUFFER_H

#include <string>

#include "parallel/ccommbufferbase.h"

class cFileCommBuffer : public cCommBufferBase {
    void putLine(int reserve, const char* fmt, ...) ZRX_PRINTF_ATTR(3, 4);
    // Matches the line's type prefix against the read format and returns the value text up to
    // the line end, moving the read position past the line.
    std::string scanValue(const char* readFormat);
    long long scanInteger(const char* readFormat, long long min, long long max);
    double scanDouble(const char* readFormat);

public:
    using cCommBufferBase::pack;
    using cCommBufferBase::unpack;

    // Also terminates the received text with a zero byte.
    void setMessageSize(int messageSize) override;

    void pack(char d) override;
    void pack(unsigned char d) override;
    void pack(bool d) override;
    void pack(short d) override;
    void pack(unsigned short d) override;
    void pack(int d) override;
    void pack(unsigned int d) override;
    void pack(long d) override;
    void pack(unsigned long d) override;
    void pack(float d) override;
    void pack(double d) override;
    void pack(long double d) override;
    void pack(const char* d) override;
    void pack(const zrx_string& d) override;

    void unpack(char& d) override;
    void unpack(unsigned char& d) override;
    void unpack(bool& d) override;
    void unpack(short& d) override;
    void unpack(unsigned short& d) override;
    void unpack(int& d) override;
    void unpack(unsigned int& d) override;
    void unpack(long& d) override;
    void unpack(unsigned long& d) override;
    void unpack(float& d) override;
    void unpack(double& d) override;
    void unpack(long double& d) override;
    void unpack(const char*& d) override;
    void unpack(zrx_string& d) override;
};

#endif
