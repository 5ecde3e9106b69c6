/*
 * Moves values, strings, arrays and whole messages through the binary and the text communication
 * buffers and checks both the bytes and what comes back. The usual path is to pack into one
 * buffer, copy its bytes out with contents(), load them into a second buffer with received(), and
 * unpack there in the same order. assertBufferEmpty() then shows that nothing was left over. Other
 * tests feed hand-made bytes to the readers and compare the error text that errorOf() returns.
 * Tests that build messages run with a host module in context.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

#include "kernel/cmessage.h"
#include "kernel/cpar.h"
#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "parallel/cfilecommbuffer.h"
#include "parallel/cmemcommbuffer.h"
#include "testutil.h"

namespace {

std::string contents(const cCommBufferBase& b)
{
    // The explicit size keeps zero bytes, which are common in the binary form; building the string
    // from the pointer alone would stop at the first one.
    return std::string(b.getBuffer(), b.getMessageSize());
}

// Copies the packed bytes into a fresh buffer, the way a transport hands them to the receiver.
template <class B> std::unique_ptr<B> received(const std::string& bytes)
{
    auto b = std::make_unique<B>();
    b->allocateAtLeast((int)bytes.size());
    // memcpy needs valid pointers even for a count of zero, so an empty message skips the copy.
    if (!bytes.empty())
        memcpy(b->getBuffer(), bytes.data(), bytes.size());
    // Has to follow allocateAtLeast(): growing the buffer sets the message size back to 0, and a
    // size above the buffer length is refused, as BufferGrowth shows.
    b->setMessageSize((int)bytes.size());
    return b;
}

// Every scalar type, the strings and the arrays, packed and read back in one sequence.
template <class B> void roundTripAllTypes()
{
    B out;
    // The casts choose the pack() overload. Many values lie near the end of their range, so a
    // wrong width or sign shows up: 65000 read as a signed short would be -536.
    out.pack((char)-5);
    out.pack((unsigned char)250);
    out.pack(true);
    out.pack((short)-30000);
    out.pack((unsigned short)65000);
    out.pack(-2000000000);
    out.pack(4000000000u);
    out.pack((long)INT32_MIN);
    out.pack((unsigned long)UINT32_MAX);
    out.pack(0.1f);
    // 0.1 has no exact binary form, so the text encoding must write enough digits to give back the
    // very same double.
    out.pack(0.1);
    out.pack((long double)1e-300);
    // Holds a blank, a bar and a newline, which the text form also uses as its own separators. The
    // length in front, 7 here, is what tells the reader where the string ends.
    out.pack("a b|c\nd");
    out.pack((const char*)nullptr);
    out.pack(zrx_string("zs"));
    int ints[3] = {1, -2, 3};
    out.pack(ints, 3);
    long longs[2] = {7, -8};
    out.pack(longs, 2);
    bool bools[2] = {true, false};
    out.pack(bools, 2);
    double doubles[2] = {M_PI, -0.0};
    out.pack(doubles, 2);
    const char* strs[2] = {"x", nullptr};
    out.pack(strs, 2);
    // Comes after the arrays so that an array read with the wrong size would spoil this value too.
    out.pack(42);

    auto in = received<B>(contents(out));
    char c;
    unsigned char uc;
    bool b;
    short s;
    unsigned short us;
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    float f;
    double d;
    long double ld;
    const char* str;
    const char* nul;
    zrx_string zs;
    // The order must mirror the pack() calls. The binary form carries no type marks, so a swapped
    // pair would be read as wrong values or run off the end.
    in->unpack(c);
    in->unpack(uc);
    in->unpack(b);
    in->unpack(s);
    in->unpack(us);
    in->unpack(i);
    in->unpack(ui);
    in->unpack(l);
    in->unpack(ul);
    in->unpack(f);
    in->unpack(d);
    in->unpack(ld);
    in->unpack(str);
    in->unpack(nul);
    in->unpack(zs);
    int ints2[3];
    in->unpack(ints2, 3);
    long longs2[2];
    in->unpack(longs2, 2);
    bool bools2[2];
    in->unpack(bools2, 2);
    double doubles2[2];
    in->unpack(doubles2, 2);
    const char* strs2[2];
    in->unpack(strs2, 2);
    int last;
    in->unpack(last);
    in->assertBufferEmpty();

    EXPECT_EQ(c, -5);
    EXPECT_EQ(uc, 250);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, -30000);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(i, -2000000000);
    EXPECT_EQ(ui, 4000000000u);
    EXPECT_EQ(l, (long)INT32_MIN);
    EXPECT_EQ(ul, (unsigned long)UINT32_MAX);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 0.1); // exactly, in both encodings
    // A long double travels as a double. Nothing is lost here because the packed value came from a
    // double literal.
    EXPECT_EQ((double)ld, 1e-300);
    EXPECT_STREQ(str, "a b|c\nd");
    EXPECT_STREQ(nul, ""); // a null string comes back empty
    EXPECT_STREQ(zs.c_str(), "zs");
    EXPECT_EQ(ints2[1], -2);
    EXPECT_EQ(longs2[1], -8);
    EXPECT_TRUE(bools2[0]);
    EXPECT_FALSE(bools2[1]);
    EXPECT_EQ(doubles2[0], M_PI);
    // -0.0 == 0.0 is true, so only the sign bit can show that the minus sign survived.
    EXPECT_TRUE(std::signbit(doubles2[1]));
    EXPECT_STREQ(strs2[0], "x");
    EXPECT_STREQ(strs2[1], "");
    EXPECT_EQ(last, 42);
    // unpack() into a const char* hands over an array that the caller must free with delete[],
    // also for the empty strings that stand for null.
    for (const char* p : {str, nul, strs2[0], strs2[1]})
        delete[] p;
}

TEST(CommBufferTest, AllTypesRoundTripInBothEncodings)
{
    roundTripAllTypes<cMemCommBuffer>();
    roundTripAllTypes<cFileCommBuffer>();
}

// A round trip would still pass if pack() and unpack() changed together, so this test pins the
// bytes themselves.
TEST(CommBufferTest, WireForms)
{
    cMemCommBuffer mem;
    mem.pack(5);
    // An int is four bytes, lowest first. The length argument is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(contents(mem), std::string("\x05\x00\x00\x00", 4));
    mem.pack((long)-2);
    mem.pack((long double)1.5);
    EXPECT_EQ(mem.getMessageSize(), 4 + 4 + 8); // long as 4 bytes, long double as a double
    mem.pack("ab");
    // The first 16 bytes are the numbers above. A string is a four-byte length and then its
    // characters with no terminator. The literal is split because a hex escape takes all hex
    // digits that follow, and a and b are hex digits.
    EXPECT_EQ(contents(mem).substr(16), std::string("\x02\x00\x00\x00"
                                                    "ab",
                                                    6));

    cFileCommBuffer text;
    text.pack(5);
    text.pack("a b|c");
    text.pack((const char*)nullptr);
    text.pack((unsigned char)200);
    text.pack(false);
    text.pack(0.5);
    text.pack((long)-7);
    // Each value is a type prefix, a blank, the data and a newline. Strings put their length
    // before the bar, so "a b|c" gives 5, and a null string looks the same as an empty one.
    EXPECT_EQ(contents(text), "i 5\nS 5|a b|c\nS 0|\nuc 200\nb 0\nd 0.5\nl -7\n");
    // The text buffer keeps a zero byte behind the message that the message size doesn't count.
    EXPECT_EQ(text.getBuffer()[text.getMessageSize()], '\0');
}

TEST(CommBufferTest, EmptinessAndMismatchErrors)
{
    cMemCommBuffer b;
    EXPECT_TRUE(b.isBufferEmpty());
    b.pack(1);
    b.pack(2);
    EXPECT_FALSE(b.isBufferEmpty());
    int x;
    b.unpack(x);
    // Two ints make 8 bytes; after one unpack() 4 are used and 4 remain.
    EXPECT_EQ(errorOf([&] { b.assertBufferEmpty(); }),
              "internal error: cCommBuffer pack/unpack mismatch: 4 extra bytes remained in buffer after unpacking 4 "
              "bytes");
    b.unpack(x);
    EXPECT_TRUE(b.isBufferEmpty());
    b.assertBufferEmpty();
    // All 8 bytes are used, so another int would end at byte 12, which is 4 past the end.
    EXPECT_EQ(errorOf([&] { b.unpack(x); }),
              "internal error: cCommBuffer pack/unpack mismatch: read 4 bytes past end of buffer while unpacking 12 "
              "bytes");
    EXPECT_TRUE(b.isBufferEmpty()); // the refused read left the position alone
}

TEST(CommBufferTest, BufferGrowth)
{
    cMemCommBuffer b;
    EXPECT_EQ(b.getBufferLength(), 0);
    b.pack('x');
    EXPECT_EQ(b.getBufferLength(), 1000);
    char block[998] = {};
    b.pack(block, 998); // 999 bytes: one stays free
    EXPECT_EQ(b.getBufferLength(), 1000);
    b.pack('y'); // 1000 bytes would fill it
    EXPECT_EQ(b.getBufferLength(), 2000);
    EXPECT_EQ(b.getBuffer()[0], 'x');

    b.allocateAtLeast(100); // big enough already: nothing happens
    EXPECT_EQ(b.getBufferLength(), 2000);
    b.allocateAtLeast(5000);
    EXPECT_EQ(b.getBufferLength(), 5004);
    EXPECT_EQ(b.getMessageSize(), 0);
    // errorOf() gives "(no error)" when nothing is thrown, so this asks for a failure without
    // fixing its text. 5005 is one more than the buffer holds.
    EXPECT_NE(errorOf([&] { b.setMessageSize(5005); }), "(no error)");
}

TEST(CommBufferTest, TextReaderErrors)
{
    // The line must hold the prefix and exactly one number that fits an int. In the last case the
    // number is on the next line; a plain %d conversion would skip the newline and accept it.
    struct Case {
        const char* input;
        const char* error;
    } cases[] = {
        {"d 1.5\n", "cFileCommBuffer: unpack(): format prefix 'i %d' doesn't match input"},
        {"", "cFileCommBuffer: unpack(): premature end of input (format prefix 'i %d' missing)"},
        {"i", "cFileCommBuffer: unpack(): premature end of input (format prefix 'i %d' missing)"},
        {"i x\n", "cFileCommBuffer: unpack(): could not convert data"},
        {"i 5 6\n", "cFileCommBuffer: unpack(): could not convert data"},
        {"i 99999999999\n", "cFileCommBuffer: unpack(): could not convert data"},
        {"i \n7\n", "cFileCommBuffer: unpack(): could not convert data"},
    };
    for (const Case& c : cases) {
        auto b = received<cFileCommBuffer>(c.input);
        int x;
        EXPECT_EQ(errorOf([&] { b->unpack(x); }), c.error) << c.input;
    }
    // "ld" begins with the letter of the long prefix, so the reader has to compare the blank after
    // it as well.
    auto ld = received<cFileCommBuffer>("ld 5\n");
    long l;
    EXPECT_EQ(errorOf([&] { ld->unpack(l); }), "cFileCommBuffer: unpack(): format prefix 'l %ld' doesn't match input");

    // In the "S 9|abc" case the header takes 4 bytes and the string claims 9, so reading would end
    // at byte 13 of an 8-byte message, 5 past the end.
    struct StringCase {
        const char* input;
        const char* error;
    } stringCases[] = {
        {"i 5\n", "cFileCommBuffer: unpack(): format prefix 'S ' doesn't match input"},
        {"S 3abc\n", "cFileCommBuffer: unpack(): missing '|' with in string format"},
        {"S 3", "cFileCommBuffer: unpack(): missing '|' with in string format"},
        {"S |abc\n", "cFileCommBuffer: unpack(): could not convert data"},
        {"S 9|abc\n",
         "internal error: cCommBuffer pack/unpack mismatch: read 5 bytes past end of buffer while unpacking 13 bytes"},
        {"S 99999999999|x\n", "cFileCommBuffer: unpack(): could not convert data"},
    };
    for (const StringCase& c : stringCases) {
        auto b = received<cFileCommBuffer>(c.input);
        zrx_string s;
        EXPECT_EQ(errorOf([&] { b->unpack(s); }), c.error) << c.input;
    }
}

// The line end is consumed exactly: raw bytes that follow a line and begin with blanks or
// newlines are data, not separators.
TEST(CommBufferTest, TextReaderLeavesRawBytesAfterALine)
{
    cFileCommBuffer out;
    out.pack(3);
    const char raw[4] = {' ', '\n', ' ', 'z'};
    out.pack(raw, 4);
    out.pack("s");
    out.pack(" \n", 2);
    // The message is "i 3\n", the four raw bytes, "S 1|s\n" and the two raw bytes. If the reader
    // skipped white space after the 3, it would swallow three raw bytes and raw2 would start at
    // the z.
    auto in = received<cFileCommBuffer>(contents(out));
    int n;
    char raw2[4];
    zrx_string s;
    char tail[2];
    in->unpack(n);
    in->unpack(raw2, 4);
    in->unpack(s);
    in->unpack(tail, 2);
    in->assertBufferEmpty();
    EXPECT_EQ(std::string(raw2, 4), std::string(raw, 4));
    EXPECT_STREQ(s.c_str(), "s");
    EXPECT_EQ(std::string(tail, 2), " \n");
}

TEST(CommBufferTest, CorruptBinaryLengthsAreRefused)
{
    cMemCommBuffer out;
    out.pack(1000); // taken as the length of a string that is not there
    out.pack('a');
    auto in = received<cMemCommBuffer>(contents(out));
    zrx_string s;
    // The message has 5 bytes: the length field and the 'a'. A string of 1000 would end at 4 +
    // 1000 = 1004, which is 999 too far.
    EXPECT_EQ(errorOf([&] { in->unpack(s); }),
              "internal error: cCommBuffer pack/unpack mismatch: read 999 bytes past end of buffer while unpacking "
              "1004 bytes");
    // Four 0xff bytes read as a signed int are -1. A negative length must be caught before it is
    // used as a size.
    auto neg = received<cMemCommBuffer>(std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(errorOf([&] { neg->unpack(s); }), "cMemCommBuffer: unpack(): invalid string length -1");
    int arr[4];
    // Four ints need 16 bytes and the whole message has 4.
    EXPECT_NE(errorOf([&] { neg->unpack(arr, 4); }), "(no error)");
    // A bool byte other than 0 or 1 reads as true without undefined behaviour.
    auto flag = received<cMemCommBuffer>(std::string("\x07", 1));
    bool b = false;
    flag->unpack(b);
    EXPECT_TRUE(b);
}

TEST(CommBufferTest, LongsOutsideThirtyTwoBitsAreRefused)
{
    cMemCommBuffer mem;
    // The cast comes before the addition so that the sum is computed as a long; in int it would
    // overflow.
    EXPECT_EQ(errorOf([&] { mem.pack((long)INT32_MAX + 1); }),
              "cMemCommBuffer: pack(): long value 2147483648 does not fit in 32 bits");
    cFileCommBuffer text;
    EXPECT_EQ(errorOf([&] { text.pack((unsigned long)UINT32_MAX + 1); }),
              "cFileCommBuffer: pack(): unsigned long value 4294967296 does not fit in 32 bits");
    // A refused value must leave no partial output behind, in either encoding.
    EXPECT_EQ(mem.getMessageSize() + text.getMessageSize(), 0);
}

// A message with parameters and an encapsulated message, in both encodings.
template <class B> void roundTripMessage()
{
    cMessage inner("inner", 7, 100);
    inner.addPar("x").setDoubleValue(0.1);
    cMessage* outer = new cMessage("outer", 3, 200, 1);
    outer->setTimestamp(1.25);
    outer->addPar("count").setLongValue(-12);
    outer->addPar("label").setStringValue("hello world\nwith | bar");
    // Encapsulates a heap copy, which the test leaves to outer; inner stays a local object with
    // its own lifetime.
    outer->encapsulate(new cMessage(inner));

    B out;
    out.packObject(outer);
    auto in = received<B>(contents(out));
    // unpackObject() creates the object, and the caller has to delete it.
    std::unique_ptr<cObject> obj(in->unpackObject());
    in->assertBufferEmpty();
    cMessage* copy = dynamic_cast<cMessage*>(obj.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name(), "outer");
    EXPECT_EQ(copy->kind(), 3);
    // The length includes the encapsulated message: 200 + 100.
    EXPECT_EQ(copy->length(), 300);
    EXPECT_EQ(copy->timestamp(), 1.25);
    EXPECT_EQ(copy->par("count").longValue(), -12);
    EXPECT_STREQ(copy->par("label").stringValue(), "hello world\nwith | bar");
    cMessage* enc = copy->encapsulatedMsg();
    ASSERT_NE(enc, nullptr);
    EXPECT_STREQ(enc->name(), "inner");
    EXPECT_EQ(enc->par("x").doubleValue(), 0.1);
    delete outer;
}

// Messages are made and encapsulated by a simple module in context, as models do.
class MessageBufferTest : public ::testing::Test {
protected:
    // Must be declared before inHost. Members are destroyed in reverse order, so the context guard
    // ends while the module still exists.
    std::unique_ptr<TestSimpleModule> host{new TestSimpleModule("host")};
    ContextGuard inHost{host.get()};
};

TEST_F(MessageBufferTest, MessagesWithParametersAndEncapsulationRoundTrip)
{
    roundTripMessage<cMemCommBuffer>();
    roundTripMessage<cFileCommBuffer>();
}

TEST_F(MessageBufferTest, UnpackedObjectsAreChecked)
{
    cMemCommBuffer notAnObject;
    // unpackObject() starts by reading a class name packed as a string, so a single string is
    // enough to choose which class it tries to create.
    notAnObject.pack("cMemCommBuffer"); // registered, but not a cObject
    auto in = received<cMemCommBuffer>(contents(notAnObject));
    EXPECT_EQ(errorOf([&] { delete in->unpackObject(); }), "Class \"cMemCommBuffer\" is not subclassed from cObject");

    cFileCommBuffer unknown;
    unknown.pack("NoSuchClass");
    auto in2 = received<cFileCommBuffer>(contents(unknown));
    EXPECT_NE(errorOf([&] { delete in2->unpackObject(); }), "(no error)");

    // A parameter list that is a message instead of a cArray is refused by the message.
    cMessage m("m");
    cMemCommBuffer forged;
    // netPack() writes the fields without a class name in front, which is the form that
    // netUnpack() reads into an existing message.
    m.netPack(&forged);
    std::string bytes = contents(forged);
    bytes[bytes.size() - 2] = 1; // parameter-list flag
    cMemCommBuffer tail;
    tail.packObject(&m);
    // Cuts off the last byte, inserts a complete packed message where the flag now promises a
    // parameter list, and puts a zero byte back at the end.
    bytes = bytes.substr(0, bytes.size() - 1) + contents(tail) + std::string(1, '\0');
    auto in3 = received<cMemCommBuffer>(bytes);
    cMessage target("target");
    EXPECT_EQ(errorOf([&] { target.netUnpack(in3.get()); }),
              "(cMessage)target: netUnpack(): parameter list in buffer is of type cMessage, not cArray");
}

TEST_F(MessageBufferTest, DeepNestingIsRefused)
{
    cMessage* msg = new cMessage("m");
    // With the innermost message this gives 256 + 2 = 258 levels. Packing them is allowed; the
    // limit is applied when unpacking.
    for (int i = 0; i < cCommBufferBase::MAX_OBJECT_NESTING + 1; i++) {
        cMessage* outer = new cMessage("m");
        outer->encapsulate(msg);
        msg = outer;
    }
    cMemCommBuffer out;
    out.packObject(msg);
    delete msg;
    auto in = received<cMemCommBuffer>(contents(out));
    EXPECT_EQ(errorOf([&] { delete in->unpackObject(); }),
              "cMemCommBuffer: unpackObject(): objects nested deeper than 256 levels");
}

TEST(CommBufferTest, BuffersAreRegistered)
{
    for (const char* name : {"cMemCommBuffer", "cFileCommBuffer"}) {
        // createOne() looks the class up by name, so this fails if the registered name and
        // className() differ.
        std::unique_ptr<cPolymorphic> obj(createOne(name));
        EXPECT_STREQ(obj->className(), name);
    }
}

} // namespace
