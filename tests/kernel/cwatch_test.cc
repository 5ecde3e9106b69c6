/*
 * Checks the watch objects that show a program variable as text and, for some types, set it from
 * text. A watch refers to the variable and does not copy it, so the tests change one side and read
 * the other. The later tests cover vector watches, which are read-only and show their elements
 * through a structure descriptor, and watches on objects, which pass most questions on to the
 * object. A variable must outlive its watch.
 */
#include "kernel/cwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "kernel/cdefaultlist.h"
#include "kernel/cmessage.h"
#include "kernel/cqueue.h"
#include "kernel/cstlwatch.h"
#include "kernel/cstruct.h"
#include "testutil.h"

namespace {

// Makes a list the default owner while it lives.
struct DefaultOwnerScope {
    cDefaultList list{"scope"};
    DefaultOwnerScope() { cObject::setDefaultOwner(&list); }
    // Goes back to the global default list, not to whichever owner was set before, so these scopes
    // should not be nested. This runs before the list member is destroyed.
    ~DefaultOwnerScope() { cObject::setDefaultOwner(&defaultList); }
};

TEST(cWatch, BoolTextAndAssignment)
{
    bool b = true;
    cWatch_bool w("b", b);
    EXPECT_STREQ(w.className(), "bool");
    EXPECT_TRUE(w.supportsAssignment());
    EXPECT_EQ(w.info(), "true");
    struct Case {
        const char* text;
        bool result;
    };
    // The texts for false begin with 0, n or f in either case. Everything else counts as true,
    // even the empty text.
    for (Case c : {Case{"no", false},
                   {"0", false},
                   {"False", false},
                   {"f", false},
                   {"N", false},
                   {"yes", true},
                   {"1", true},
                   {"", true},
                   {"anything", true}}) {
        // Starts from the opposite value, so an assign() that did nothing would be noticed.
        b = !c.result;
        w.assign(c.text);
        EXPECT_EQ(b, c.result) << c.text;
    }
    b = false;
    EXPECT_EQ(w.info(), "false");
}

TEST(cWatch, CharactersShowTheirCodes)
{
    char c = 65;
    unsigned char u = 200;
    cWatch_char wc("c", c);
    cWatch_uchar wu("u", u);
    EXPECT_STREQ(wc.className(), "char");
    EXPECT_STREQ(wu.className(), "unsigned char");
    EXPECT_EQ(wc.info(), "'A' (65)");
    c = 9;
    // A tab would upset the display, so a blank stands in for it and only the code tells them
    // apart.
    EXPECT_EQ(wc.info(), "' ' (9)");
    // The same byte, signed and unsigned.
    c = (char)200;
    // As a signed char the byte 200 is 200 - 256 = -56, while the unsigned watch below shows 200.
    EXPECT_EQ(wc.info(), std::string("'") + (char)200 + "' (-56)");
    EXPECT_EQ(wu.info(), std::string("'") + (char)200 + "' (200)");

    // A leading apostrophe means that the next character is taken as it is. Otherwise the text is
    // read as a decimal code, so "66" gives 'B'.
    wc.assign("'x");
    EXPECT_EQ(c, 'x');
    wc.assign("66");
    EXPECT_EQ(c, 'B');
    wu.assign("'z");
    EXPECT_EQ(u, 'z');
    wu.assign("250");
    EXPECT_EQ(u, 250);
}

TEST(cWatch, StringQuotesAreOptional)
{
    std::string s = "hi";
    cWatch_stdstring w("s", s);
    EXPECT_STREQ(w.className(), "std::string");
    EXPECT_EQ(w.info(), "\"hi\"");
    struct Case {
        const char* text;
        const char* result;
    };
    // Quotes are removed only as a pair, so an opening quote without a closing one stays in the
    // value. A lone quote is too short to be a pair and is kept as well.
    for (Case c : {Case{"\"ab\"", "ab"}, {"ab", "ab"}, {"\"\"", ""}, {"\"ab", "\"ab"}, {"", ""}, {"\"", "\""}}) {
        s = "old";
        w.assign(c.text);
        EXPECT_EQ(s, c.result) << c.text;
    }
}

// Works on a fresh variable each time, so the result is either the converted text or, when the
// assignment was refused, the start value.
template <class T> std::string assignedInfo(T start, const char* text)
{
    T var = start;
    cGenericAssignableWatch<T> w("v", var);
    w.assign(text);
    return w.info();
}

TEST(cWatch, NumericWatchesReadWhatTheTextHolds)
{
    int i = 7;
    cGenericAssignableWatch<int> w("i", i);
    EXPECT_TRUE(w.supportsAssignment());
    EXPECT_EQ(w.info(), "7");
    // Reading stops at the first character that does not belong to the number, so "12abc" gives
    // 12.
    w.assign("12abc");
    EXPECT_EQ(i, 12);
    // Text without a number leaves the variable as it was.
    w.assign("abc");
    EXPECT_EQ(i, 12);
    w.assign("");
    EXPECT_EQ(i, 12);
    w.assign("  -40");
    EXPECT_EQ(i, -40);

    // A 16-bit short ends at 32767, so 70000 does not fit and the 5 stays.
    EXPECT_EQ(assignedInfo<short>(5, "70000"), "5"); // out of range: kept
    EXPECT_EQ(assignedInfo<unsigned short>(5, "65535"), "65535");
    EXPECT_EQ(assignedInfo<unsigned int>(5, "x"), "5");
    EXPECT_EQ(assignedInfo<long>(5, "-2147483648"), "-2147483648");
    EXPECT_EQ(assignedInfo<unsigned long>(5, "42"), "42");
    EXPECT_EQ(assignedInfo<float>(5, "2.5"), "2.5");
    // The display has six significant digits, so it may show less than the variable holds.
    EXPECT_EQ(assignedInfo<double>(5, "0.333333333"), "0.333333");
    EXPECT_EQ(assignedInfo<double>(5, "1e20"), "1e+20");
    EXPECT_EQ(assignedInfo<double>(5, "nonsense"), "5");
}

TEST(cWatch, NumericClassNames)
{
    // The variables are left uninitialised because only the class names are asked for and no value
    // is read.
    short s;
    unsigned short us;
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    float f;
    double d;
    EXPECT_STREQ(cGenericAssignableWatch<short>("x", s).className(), "short");
    EXPECT_STREQ(cGenericAssignableWatch<unsigned short>("x", us).className(), "unsigned short");
    EXPECT_STREQ(cGenericAssignableWatch<int>("x", i).className(), "int");
    EXPECT_STREQ(cGenericAssignableWatch<unsigned int>("x", ui).className(), "unsigned int");
    EXPECT_STREQ(cGenericAssignableWatch<long>("x", l).className(), "long");
    EXPECT_STREQ(cGenericAssignableWatch<unsigned long>("x", ul).className(), "unsigned long");
    EXPECT_STREQ(cGenericAssignableWatch<float>("x", f).className(), "float");
    EXPECT_STREQ(cGenericAssignableWatch<double>("x", d).className(), "double");
}

TEST(cWatch, CreationFunctionsLeaveWatchesInTheDefaultOwner)
{
    int count = 3;
    long total = 4;
    bool on = true;
    std::string label = "x";
    std::vector<int> v{1, 2};
    // Declared after the variables, so it is destroyed before them. The watches collected in its
    // list refer to those variables.
    DefaultOwnerScope scope;
    createAssignableWatch("count", count);
    WATCH(total);
    WATCH(on);
    WATCH(label);
    makeVectorWatch("v", v);
    ASSERT_EQ(scope.list.defaultListItems(), 5);
    std::vector<std::string> seen;
    for (int k = 0; k < 5; k++) {
        cObject* o = scope.list.defaultListGet(k);
        seen.push_back(std::string(o->className()) + " " + o->name() + "=" + o->info());
    }
    // Sorted so that the comparison does not depend on the order in which the list keeps its
    // items.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"bool on=true", "int count=3", "long total=4", "std::string label=\"x\"",
                                              "std::vector<int> v=size=2"}));
}

TEST(cWatch, ObjectsAndPointers)
{
    cQueue q("q");
    cWatch_cPolymorphic wq("q", q);
    // The watch reports the class and info of the object, not its own.
    EXPECT_STREQ(wq.className(), "cQueue");
    EXPECT_EQ(wq.info(), "empty");
    EXPECT_FALSE(wq.supportsAssignment());

    cMessage* msg = nullptr;
    // The watch is bound to the pointer variable itself, so it notices a later change of the
    // pointer. While that is null it must answer without touching any object.
    cWatch_cPolymorphicPtr wp("msg", msg);
    EXPECT_STREQ(wp.className(), "n/a");
    EXPECT_EQ(wp.info(), "<null>");
    EXPECT_EQ(wp.createDescriptor(), nullptr);
    EXPECT_FALSE(wp.supportsAssignment());
    // The watch follows the variable.
    msg = new cMessage("hello", 3);
    EXPECT_STREQ(wp.className(), "cMessage");
    EXPECT_EQ(wp.info(), msg->info());
    delete msg;
    // Must be reset before the watch is asked again, because it would otherwise follow a pointer
    // to the deleted message.
    msg = nullptr;
    EXPECT_EQ(wp.info(), "<null>");
}

TEST(cWatch, CopyingIsRefused)
{
    const std::string refusal = "Assignment, copying, dup() not supported by this class";
    bool b = false, b2 = false;
    cWatch_bool w("b", b);
    cWatch_bool other("b2", b2);
    // The class in the message is "bool" because a watch gives the type of its variable as its
    // class name.
    EXPECT_EQ(errorOf([&] { delete w.dup(); }), "(bool)b: " + refusal);
    EXPECT_EQ(errorOf([&] { cWatch_bool copy(w); }), "(bool)b: " + refusal);
    // Assigning a concrete watch does not compile (it holds a reference); through the base it is refused.
    EXPECT_EQ(errorOf([&] { static_cast<cWatchBase&>(other) = w; }), "(bool)b2: " + refusal);
    std::vector<int> v;
    cStdVectorWatcher<int> vw("v", v);
    EXPECT_EQ(errorOf([&] { delete vw.dup(); }), "(std::vector<int>)v: " + refusal);
}

TEST(cStdVectorWatcher, SizeAndFirstElements)
{
    std::vector<int> v{10, 20, 30, 40, 50};
    cStdVectorWatcher<int> w("v", v);
    EXPECT_STREQ(w.className(), "std::vector<int>");
    EXPECT_STREQ(w.elemTypeName(), "int");
    EXPECT_FALSE(w.supportsAssignment());
    EXPECT_EQ(w.info(), "size=5");
    // At most three elements are listed, and the dots appear only when there are more. With
    // exactly three, as below, there are none.
    EXPECT_EQ(w.detailedInfo(), "v[0] = 10\nv[1] = 20\nv[2] = 30\n...\n");
    v.resize(3);
    EXPECT_EQ(w.detailedInfo(), "v[0] = 10\nv[1] = 20\nv[2] = 30\n");
    v.clear();
    EXPECT_EQ(w.info(), "empty");
    EXPECT_EQ(w.detailedInfo(), "");
}

TEST(cStdVectorWatcher, ElementAccessIsBoundsChecked)
{
    std::vector<int> v{1, 2};
    cStdVectorWatcher<int> w("v", v);
    EXPECT_EQ(w.at(1), "2");
    // With two elements the valid indexes are 0 and 1, so these are the first one past the end, a
    // negative one and the largest int.
    for (int i : {2, -1, INT_MAX})
        EXPECT_EQ(errorOf([&] { w.at(i); }), "(std::vector<int>)v: Array index out of bounds") << i;
}

TEST(cStdVectorWatcher, DescriptorShowsOneArrayField)
{
    std::vector<int> v{7, -8, 900};
    cStdVectorWatcher<int> w("numbers", v);
    cStructDescriptor* d = w.createDescriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->className(), "cStdVectorWatcherDescriptor");
    // The descriptor keeps the address of the base class part, so the comparison needs the same
    // conversion.
    EXPECT_EQ(d->getStruct(), static_cast<cStdVectorWatcherBase*>(&w));
    EXPECT_STREQ(d->baseClassName(), "cStdVectorWatcherBase");
    EXPECT_EQ(d->baseClassDescriptor(), nullptr);
    EXPECT_EQ(d->getFieldCount(), 1);
    EXPECT_EQ(d->getFieldType(0), cStructDescriptor::FT_BASIC_ARRAY);
    EXPECT_STREQ(d->getFieldName(0), "numbers");
    EXPECT_STREQ(d->getFieldTypeString(0), "int");
    // Read from the vector at the time of the call, so it can change between calls.
    EXPECT_EQ(d->getArraySize(0), 3);
    char buf[64];
    std::vector<std::string> elems;
    for (int i = 0; i < d->getArraySize(0); i++) {
        ASSERT_TRUE(d->getFieldAsString(0, i, buf, sizeof(buf)));
        elems.push_back(buf);
    }
    EXPECT_EQ(elems, (std::vector<std::string>{"7", "-8", "900"}));
    // Room for two characters and the terminator: "900" is cut to "90" and the call still
    // succeeds, so a caller cannot tell from the result that text was lost.
    char small[3];
    ASSERT_TRUE(d->getFieldAsString(0, 2, small, sizeof(small)));
    EXPECT_STREQ(small, "90");
    // Past the end (say, the vector shrank since the size was read) there is no value.
    EXPECT_FALSE(d->getFieldAsString(0, 3, buf, sizeof(buf)));
    EXPECT_FALSE(d->getFieldAsString(0, -1, buf, sizeof(buf)));

    // There is only field 0, so every query about field 1 gets an empty answer instead of an
    // error.
    EXPECT_EQ(d->getFieldType(1), cStructDescriptor::FT_INVALID);
    EXPECT_EQ(d->getFieldName(1), nullptr);
    EXPECT_EQ(d->getFieldTypeString(1), nullptr);
    EXPECT_EQ(d->getArraySize(1), 0);
    EXPECT_FALSE(d->getFieldAsString(1, 0, buf, sizeof(buf)));
    // Elements cannot be set through the descriptor, and the refused call must leave the vector
    // alone.
    EXPECT_FALSE(d->setFieldAsString(0, 0, "5"));
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(d->getFieldEnumName(0), nullptr);
    EXPECT_EQ(d->getFieldStructName(0), nullptr);
    EXPECT_EQ(d->getFieldStructPointer(0, 0), nullptr);
    EXPECT_EQ(d->getFieldWrapper(0, 0), nullptr);
    delete d;
}

TEST(cStdVectorWatcher, DescriptorMadeByNameDescribesNothingYet)
{
    // The descriptor is created by class name with no object behind it, so its queries must cope
    // with a null object.
    cStructDescriptor* d = cStructDescriptor::createDescriptorFor("cStdVectorWatcher", nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getFieldName(0), nullptr);
    EXPECT_EQ(d->getArraySize(0), 0);
    char buf[8];
    EXPECT_FALSE(d->getFieldAsString(0, 0, buf, sizeof(buf)));
    delete d;
}

TEST(cWatch, ObjectWatchDescribesTheObject)
{
    std::vector<int> v{1};
    cStdVectorWatcher<int> inner("v", v);
    cWatch_cPolymorphic w("inner", inner);
    cStructDescriptor* d = w.createDescriptor();
    ASSERT_NE(d, nullptr);
    // The name is that of the inner vector watch and not of the outer one, which shows that the
    // request was passed on to the object.
    EXPECT_STREQ(d->getFieldName(0), "v");
    delete d;

    // The watched pointer has the base type, and the descriptor still reaches the vector with its
    // single element.
    cStdVectorWatcherBase* p = &inner;
    cWatch_cPolymorphicPtr wp("p", p);
    d = wp.createDescriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getArraySize(0), 1);
    delete d;
}

} // namespace
