// cCommBuffer: the packing buffer through which objects travel between the processes of a
// parallel run. Values are packed in a fixed order and unpacked in the same order; objects
// travel as their class name followed by their own netPack().
#ifndef ZRX_KERNEL_CCOMMBUFFER_H
#define ZRX_KERNEL_CCOMMBUFFER_H

#include "kernel/cpolymorphic.h"
#include "kernel/zrxutil.h"

class cCommBuffer : public cPolymorphic {
public:
    virtual bool isBufferEmpty() const = 0;
    virtual void assertBufferEmpty() = 0;

    virtual void pack(char d) = 0;
    virtual void pack(unsigned char d) = 0;
    virtual void pack(bool d) = 0;
    virtual void pack(short d) = 0;
    virtual void pack(unsigned short d) = 0;
    virtual void pack(int d) = 0;
    virtual void pack(unsigned int d) = 0;
    virtual void pack(long d) = 0;
    virtual void pack(unsigned long d) = 0;
    virtual void pack(float d) = 0;
    virtual void pack(double d) = 0;
    virtual void pack(long double d) = 0;
    virtual void pack(const char* d) = 0;
    virtual void pack(const zrx_string& d) = 0;

    virtual void pack(const char* d, int size) = 0;
    virtual void pack(const unsigned char* d, int size) = 0;
    virtual void pack(const bool* d, int size) = 0;
    virtual void pack(const short* d, int size) = 0;
    virtual void pack(const unsigned short* d, int size) = 0;
    virtual void pack(const int* d, int size) = 0;
    virtual void pack(const unsigned int* d, int size) = 0;
    virtual void pack(const long* d, int size) = 0;
    virtual void pack(const unsigned long* d, int size) = 0;
    virtual void pack(const float* d, int size) = 0;
    virtual void pack(const double* d, int size) = 0;
    virtual void pack(const long double* d, int size) = 0;
    virtual void pack(const char** d, int size) = 0;
    virtual void pack(const zrx_string* d, int size) = 0;

    virtual void unpack(char& d) = 0;
    virtual void unpack(unsigned char& d) = 0;
    virtual void unpack(bool& d) = 0;
    virtual void unpack(short& d) = 0;
    virtual void unpack(unsigned short& d) = 0;
    virtual void unpack(int& d) = 0;
    virtual void unpack(unsigned int& d) = 0;
    virtual void unpack(long& d) = 0;
    virtual void unpack(unsigned long& d) = 0;
    virtual void unpack(float& d) = 0;
    virtual void unpack(double& d) = 0;
    virtual void unpack(long double& d) = 0;
    // Allocates with new[]; the caller owns the string.
    virtual void unpack(const char*& d) = 0;
    virtual void unpack(zrx_string& d) = 0;

    virtual void unpack(char* d, int size) = 0;
    virtual void unpack(unsigned char* d, int size) = 0;
    virtual void unpack(bool* d, int size) = 0;
    virtual void unpack(short* d, int size) = 0;
    virtual void unpack(unsigned short* d, int size) = 0;
    virtual void unpack(int* d, int size) = 0;
    virtual void unpack(unsigned int* d, int size) = 0;
    virtual void unpack(long* d, int size) = 0;
    virtual void unpack(unsigned long* d, int size) = 0;
    virtual void unpack(float* d, int size) = 0;
    virtual void unpack(double* d, int size) = 0;
    virtual void unpack(long double* d, int size) = 0;
    virtual void unpack(const char** d, int size) = 0;
    virtual void unpack(zrx_string* d, int size) = 0;

    // Packs the class name, then the object's netPack(). unpackObject() creates the object by
    // class name and calls its netUnpack(); the caller owns the result.
    virtual void packObject(cObject* obj) = 0;
    virtual cObject* unpackObject() = 0;

    void pack(char* d) { pack((const char*)d); }
    void pack(char** d, int size) { pack((const char**)d, size); }
    void unpack(char*& d) { unpack((const char*&)d); }
    void unpack(char** d, int size) { unpack((const char**)d, size); }
    bool packFlag(bool b)
    {
        pack(b);
        return b;
    }
    bool checkFlag()
    {
        bool b;
        unpack(b);
        return b;
    }
};

#endif
