/*
 * Strings travel as an int length followed by their bytes, and objects as a class name followed by
 * whatever netPack() writes. Reading throws a cRuntimeError pointer on a bad length, a short
 * buffer or an unregistered class.
 */
#include "testcommbuffer.h"

#include "kernel/cexception.h"

std::map<std::string, TestCommBuffer::Factory>& TestCommBuffer::factories()
{
    static std::map<std::string, Factory> f;
    return f;
}

void TestCommBuffer::checkRemaining(size_t n)
{
    if (readpos + n > data.size())
        throw new cRuntimeError("TestCommBuffer: read past end of buffer");
}

void TestCommBuffer::assertBufferEmpty()
{
    if (readpos != data.size())
        throw new cRuntimeError("TestCommBuffer: %d extra bytes remained in buffer", (int)(data.size() - readpos));
}

void TestCommBuffer::pack(const char* d)
{
    // A null pointer is packed with length 0, so it reads back as an empty string.
    int len = d ? (int)strlen(d) : 0;
    put(len);
    data.insert(data.end(), d, d + len);
}

void TestCommBuffer::unpack(const char*& d)
{
    int len;
    get(len);
    // Without this check a negative length could wrap: -1 as size_t plus readpos 8 gives 7, which
    // checkRemaining() accepts.
    if (len < 0)
        throw new cRuntimeError("TestCommBuffer: negative string length");
    checkRemaining(len);
    char* s = new char[len + 1];
    memcpy(s, data.data() + readpos, len);
    s[len] = '\0';
    readpos += len;
    d = s;
}

void TestCommBuffer::unpack(zrx_string& d)
{
    const char* s;
    unpack(s);
    d = s;
    // The char pointer overload allocated this array, and d has been assigned from it by now.
    delete[] s;
}

void TestCommBuffer::packObject(cObject* obj)
{
    pack(obj->className());
    obj->netPack(this);
}

cObject* TestCommBuffer::unpackObject()
{
    zrx_string name;
    unpack(name);
    auto it = factories().find(name.c_str());
    if (it == factories().end())
        throw new cRuntimeError("TestCommBuffer: class \"%s\" not registered", name.c_str());
    cObject* obj = it->second();
    obj->netUnpack(this);
    return obj;
}
