// cMemCommBuffer: the binary packing buffer of the named-pipe transport. Values are stored in
// the machine's native (little-endian) byte order without alignment; long and unsigned long
// take 4 bytes and long double 8 (as a double), so both ends agree whatever their word size.
// Strings are an int length and their bytes. Reads never go beyond the received bytes.
#ifndef ZRX_PARALLEL_CMEMCOMMBUFFER_H
#define ZRX_PARALLEL_CMEMCOMMBUFFER_H

#include "parallel/ccommbufferbase.h"

class cMemCommBuffer : public cCommBufferBase {
public:
    using cCommBufferBase::pack;
    using cCommBufferBase::unpack;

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
