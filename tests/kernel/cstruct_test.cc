/*
 * Exercises two sides of cStructDescriptor: finding the descriptor that matches a class name, and
 * converting field values to and from text. Small descriptors registered by name let a lookup on a
 * TestShape reach its own descriptor and, through the base class name held there, that of
 * TestBase. The object pointer set on the first is passed down that chain. The converters are
 * static and need no object, though the enum ones look names up in the global enum registry.
 */
#include "kernel/cstruct.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/cenum.h"
#include "kernel/ctypes.h"
#include "testutil.h"

// Classes with descriptors, described through a chain: TestShape's fields come from
// TestShapeDescriptor, the inherited ones from TestBaseDescriptor.
class TestBase : public cPolymorphic {
public:
    int id = 7;
};

class TestShape : public TestBase {
public:
    double area = 2.5;
};

// Gives neutral answers to the field queries, so a subclass overrides just what a test reads. The
// subclasses ignore the index, and with a field count of 1 only index 0 is meaningful.
class TestFieldsDescriptor : public cStructDescriptor {
public:
    using cStructDescriptor::cStructDescriptor;
    int getFieldCount() override { return 1; }
    const char* getFieldName(int) override { return nullptr; }
    int getFieldType(int) override { return FT_BASIC; }
    const char* getFieldTypeString(int) override { return nullptr; }
    const char* getFieldEnumName(int) override { return nullptr; }
    int getArraySize(int) override { return 0; }
    bool getFieldAsString(int, int, char*, int) override { return false; }
    bool setFieldAsString(int, int, const char*) override { return false; }
    sFieldWrapper* getFieldWrapper(int, int) override { return nullptr; }
    const char* getFieldStructName(int) override { return nullptr; }
    void* getFieldStructPointer(int, int) override { return nullptr; }
};

class TestBaseDescriptor : public TestFieldsDescriptor {
public:
    const char* getFieldName(int) override { return "id"; }
    bool getFieldAsString(int, int, char* buf, int bufsize) override
    {
        // getStruct() must be non-null here, and a descriptor made directly holds null until
        // setStruct(). The object may really be a TestShape; the cast still works because, with
        // single inheritance, its TestBase part starts at the same address.
        long2string(static_cast<TestBase*>(getStruct())->id, buf, bufsize);
        return true;
    }
};

class TestShapeDescriptor : public TestFieldsDescriptor {
public:
    // The argument names the base class, not its descriptor. TestBaseDescriptor passes none, so
    // its base name is empty and the chain ends there.
    TestShapeDescriptor() : TestFieldsDescriptor("TestBase") {}
    const char* getFieldName(int) override { return "area"; }
};

// Registered under a descriptor's name without being one.
class TestNotReallyDescriptor : public cObject {};
using TestImpostorDescriptor = TestNotReallyDescriptor;

// A lookup adds "Descriptor" to the class name, so TestShape leads to TestShapeDescriptor; without
// these registrations it would find nothing.
Register_Class(TestBaseDescriptor);
Register_Class(TestShapeDescriptor);
Register_Class(TestImpostorDescriptor);

namespace {

TEST(cStructDescriptor, FoundByClassNameWithItsBaseChain)
{
    TestShape shape;
    cStructDescriptor* d = shape.createDescriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->className(), "TestShapeDescriptor");
    EXPECT_EQ(d->getStruct(), &shape);
    EXPECT_STREQ(d->getFieldName(0), "area");
    EXPECT_STREQ(d->baseClassName(), "TestBase");

    cStructDescriptor* base = d->baseClassDescriptor();
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->className(), "TestBaseDescriptor");
    // Ownership by d is what makes the single delete at the end enough; deleting base separately
    // would free it twice.
    EXPECT_EQ(base->owner(), d);
    EXPECT_STREQ(base->baseClassName(), "");
    EXPECT_EQ(base->baseClassDescriptor(), nullptr);
    char buf[16];
    ASSERT_TRUE(base->getFieldAsString(0, 0, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "7");

    // Pointing the descriptor elsewhere moves the whole chain.
    TestShape other;
    // Differs from the default 7, so the text "12" can only come from the new object.
    other.id = 12;
    d->setStruct(&other);
    EXPECT_EQ(base->getStruct(), &other);
    ASSERT_TRUE(base->getFieldAsString(0, 0, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "12");
    delete d; // and the base descriptor with it
}

TEST(cStructDescriptor, ClassesWithoutDescriptors)
{
    int x = 0;
    EXPECT_EQ(cStructDescriptor::createDescriptorFor("NoSuchClass", &x), nullptr);
    EXPECT_EQ(cStructDescriptor::createDescriptorFor(nullptr, &x), nullptr);
    cObject plain("plain");
    EXPECT_EQ(plain.createDescriptor(), nullptr);
    // A registered class of that name that is no descriptor gives none either.
    EXPECT_EQ(cStructDescriptor::createDescriptorFor("TestImpostor", &x), nullptr);
    // Made directly, a descriptor still finds its base's; one without a base has none.
    TestShapeDescriptor lone;
    EXPECT_NE(lone.baseClassDescriptor(), nullptr);
    TestBaseDescriptor root;
    EXPECT_EQ(root.baseClassDescriptor(), nullptr);
    EXPECT_EQ(root.getStruct(), nullptr);
}

TEST(cStructDescriptor, CopyingIsRefused)
{
    TestBaseDescriptor d;
    d.setName("d");
    // The message starts with the class and name of the object concerned, which is why both
    // descriptors below are called "d".
    const std::string refusal = "(TestBaseDescriptor)d: Assignment, copying, dup() not supported by this class";
    // The throw comes before the delete; the delete only matters if dup() ever returned a copy.
    EXPECT_EQ(errorOf([&] { delete d.dup(); }), refusal);
    EXPECT_EQ(errorOf([&] { TestBaseDescriptor copy(d); }), refusal);
    TestBaseDescriptor other;
    other.setName("d");
    EXPECT_EQ(errorOf([&] { other = d; }), refusal);
}

TEST(cStructDescriptor, NumberAndTruthConverters)
{
    char buf[32];
    cStructDescriptor::long2string(-42, buf, sizeof(buf));
    EXPECT_STREQ(buf, "-42");
    // Too large for a signed 32-bit integer, so formatting it as one would show a negative number.
    cStructDescriptor::ulong2string(4000000000ul, buf, sizeof(buf));
    EXPECT_STREQ(buf, "4000000000");
    cStructDescriptor::double2string(1.5, buf, sizeof(buf));
    EXPECT_STREQ(buf, "1.500000");
    cStructDescriptor::bool2string(true, buf, sizeof(buf));
    EXPECT_STREQ(buf, "true");
    cStructDescriptor::bool2string(false, buf, sizeof(buf));
    EXPECT_STREQ(buf, "false");
    // Cut to the buffer.
    char small[4];
    // Four bytes hold three characters and the terminating zero, so 123456 becomes "123".
    cStructDescriptor::long2string(123456, small, sizeof(small));
    EXPECT_STREQ(small, "123");

    // Parsing skips leading blanks and stops at the first character that doesn't fit. Text without
    // a number gives 0, which callers can't tell from a real zero.
    EXPECT_EQ(cStructDescriptor::string2long("12abc"), 12);
    EXPECT_EQ(cStructDescriptor::string2long(" -7"), -7);
    EXPECT_EQ(cStructDescriptor::string2long("x"), 0);
    EXPECT_EQ(cStructDescriptor::string2ulong("99"), 99ul);
    EXPECT_DOUBLE_EQ(cStructDescriptor::string2double("2.5e1x"), 25.0);
    EXPECT_DOUBLE_EQ(cStructDescriptor::string2double("none"), 0.0);

    struct Case {
        const char* text;
        bool result;
    };
    for (Case c : {Case{"1", true},
                   {"True", true},
                   {"Yes", true},
                   {"t", true},
                   {"y", true},
                   {"0", false},
                   {"false", false},
                   {"no", false},
                   {"", false},
                   {"x", false}})
        EXPECT_EQ(cStructDescriptor::string2bool(c.text), c.result) << c.text;
}

TEST(cStructDescriptor, EnumConverters)
{
    cEnum* e = new cEnum("TestDescEnum");
    e->insert(5, "five");
    e->insert(-1, "minus");
    // The registry is global, so the enum has to be taken out again at the end of the test;
    // remove() hands back the pointer for deletion.
    enums.instance()->add(e);
    char buf[32];
    cStructDescriptor::enum2string(5, "TestDescEnum", buf, sizeof(buf));
    EXPECT_STREQ(buf, "5 (five)");
    cStructDescriptor::enum2string(6, "TestDescEnum", buf, sizeof(buf));
    EXPECT_STREQ(buf, "6 (unknown)");
    cStructDescriptor::enum2string(5, "NotAnEnum", buf, sizeof(buf));
    EXPECT_STREQ(buf, "5");

    // A leading number is used as it is, without checking that the enum has it: 7 is not a member
    // here. Other text is looked up as a name, and an unknown name or enum gives 0.
    EXPECT_EQ(cStructDescriptor::string2enum("7x", "TestDescEnum"), 7);
    EXPECT_EQ(cStructDescriptor::string2enum("five", "TestDescEnum"), 5);
    EXPECT_EQ(cStructDescriptor::string2enum("minus", "TestDescEnum"), -1);
    EXPECT_EQ(cStructDescriptor::string2enum("six", "TestDescEnum"), 0);
    EXPECT_EQ(cStructDescriptor::string2enum("five", "NotAnEnum"), 0);
    delete enums.instance()->remove(e);
}

TEST(cStructDescriptor, StringConverters)
{
    zrx_string s;
    // Filled beforehand so that an empty string passes only if the terminator is really written.
    char buf[8] = "junk";
    cStructDescriptor::zrxstring2string(s, buf, sizeof(buf));
    EXPECT_STREQ(buf, "");
    cStructDescriptor::string2zrxstring("hello world", s);
    EXPECT_STREQ(s.c_str(), "hello world");
    cStructDescriptor::zrxstring2string(s, buf, sizeof(buf));
    EXPECT_STREQ(buf, "hello w");
    // s still holds "hello world", so this shows that empty text replaces the old value.
    cStructDescriptor::string2zrxstring("", s);
    EXPECT_TRUE(s.empty());
}

} // namespace
