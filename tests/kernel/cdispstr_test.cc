/*
 * Checks how cDisplayString splits text such as "tag=arg,arg;tag" into tags, edits them and writes
 * them back. The constructor and parse() fill the tags, setTagArg(), insertTag() and removeTag()
 * change them, and getString() gives the text that results. Tests compare both views: the tags,
 * flattened into one line by structure(), and the text. The last tests give a display string a
 * role, after which a real change is reported once through ev to a RecordingApp.
 */
#include "kernel/cdispstr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel/cenvir.h"
#include "kernelfixtures.h"
#include "testapp.h"
#include "testutil.h"

namespace {

// The parsed structure in one line: each tag as [name] or [name:arg|arg...].
std::string structure(const cDisplayString& d)
{
    std::string out;
    for (int k = 0; k < d.getNumTags(); k++) {
        out += '[';
        out += d.getTagName(k);
        // A tag without "=" has no arguments, while one with a bare "=" has a single empty one:
        // "a" gives [a], "a=" gives [a:].
        for (int i = 0; i < d.getNumArgs(k); i++) {
            out += i == 0 ? ':' : '|';
            out += d.getTagArg(k, i);
        }
        out += ']';
    }
    return out;
}

// text is the input, tags is what structure() makes of it, and normalised is what getString()
// returns after parse().
struct RoundTripCase {
    const char* text;
    const char* tags;
    const char* normalised;
};

// A comma before any "=" acts as "=", and a second "=" in a tag discards the arguments so far:
// "a=1,2=3" keeps only 3. \x takes at most two hex digits, so \x414 is "A" followed by "4".
// Without digits it counts as a zero byte, which ends the text of its argument but not the
// parsing: "t=ab\x00cd,e;u" gives the arguments ab and e, then the tag u. Before other characters
// without a special meaning the backslash is simply dropped.
const RoundTripCase roundTripCases[] = {
    {"", "", ""},
    {"i=block/routing,red;p=10,20", "[i:block/routing|red][p:10|20]", "i=block/routing,red;p=10,20"},
    {"a", "[a]", "a"},
    {"a=", "[a:]", "a="},
    {"a=,,", "[a:||]", "a=,,"},
    {";;", "[][][]", ";;"},
    {"=x", "[:x]", "=x"},
    {"a,b", "[a:b]", "a=b"},
    {"a=1=2", "[a:2]", "a=2"},
    {"a=1,2=3;b", "[a:3][b]", "a=3;b"},
    {"x=a\\;b", "[x:a;b]", "x=a\\;b"},
    {"x=\\,\\=\\\\", "[x:,=\\]", "x=\\,\\=\\\\"},
    {"\\;\\=\\,=v", "[;=,:v]", "\\;\\=\\,=v"},
    {"t=\\q\\\"", "[t:q\"]", "t=q\""},
    {"t=a\\", "[t:a]", "t=a"},
    {"t=\\n\\t\\b\\f\\r", "[t:\n\t\b\f\r]", "t=\\n\\t\\b\\f\\r"},
    {"t=\\x41\\x4a\\x4", "[t:AJ\x04]", "t=AJ\\x04"},
    {"t=\\x4G",
     "[t:\x04"
     "G]",
     "t=\\x04G"},
    {"t=\\x414", "[t:A4]", "t=A4"},
    {"t=ab\\x00cd,e;u", "[t:ab|e][u]", "t=ab,e;u"},
    {"t=ab\\xzz;u", "[t:ab][u]", "t=ab;u"},
    {"t=\\x;u", "[t:][u]", "t=;u"},
    {"t=\\x", "[t:]", "t="},
    {"t=\\xE9\\xe9", "[t:\xe9\xe9]", "t=\\xE9\\xE9"},
    {"t=\xe9\x01\x7f", "[t:\xe9\x01\x7f]", "t=\\xE9\\x01\x7f"},
};

TEST(cDisplayString, RoundTrips)
{
    for (const RoundTripCase& c : roundTripCases) {
        SCOPED_TRACE(c.text);
        cDisplayString verbatim(c.text);
        // The constructor keeps the given text, so even "a,b" comes back as written.
        EXPECT_STREQ(verbatim.getString(), c.text);
        EXPECT_EQ(structure(verbatim), c.tags);

        cDisplayString parsed;
        parsed.parse(c.text);
        EXPECT_EQ(structure(parsed), c.tags);
        // After parse() the text is built from the tags instead, so "a,b" comes back as "a=b".
        EXPECT_STREQ(parsed.getString(), c.normalised);

        // The normalised form reads back to the same tags and stays as it is.
        cDisplayString again;
        again.parse(c.normalised);
        EXPECT_EQ(structure(again), c.tags);
        EXPECT_STREQ(again.getString(), c.normalised);
    }
}

TEST(cDisplayString, Accessors)
{
    cDisplayString d("i=block/routing,red;p=10,20");
    ASSERT_EQ(d.getNumTags(), 2);
    EXPECT_STREQ(d.getTagName(0), "i");
    EXPECT_STREQ(d.getTagName(1), "p");
    EXPECT_EQ(d.getTagName(-1), nullptr);
    EXPECT_EQ(d.getTagName(2), nullptr);
    EXPECT_EQ(d.getNumArgs("p"), 2);
    // -1 means that there is no such tag, by name or by index.
    EXPECT_EQ(d.getNumArgs("q"), -1);
    EXPECT_EQ(d.getNumArgs(2), -1);
    EXPECT_TRUE(d.existsTag("i"));
    EXPECT_FALSE(d.existsTag("q"));
    EXPECT_STREQ(d.getTagArg("i", 0), "block/routing");
    EXPECT_STREQ(d.getTagArg(1, 1), "20");
    // A missing argument and a missing tag both read as an empty string, whereas getTagName()
    // returns null for a bad index.
    EXPECT_STREQ(d.getTagArg("p", 2), "");
    EXPECT_STREQ(d.getTagArg("p", -1), "");
    EXPECT_STREQ(d.getTagArg("q", 0), "");
    EXPECT_STREQ(d.getTagArg(-1, 0), "");
    EXPECT_STREQ(static_cast<const char*>(d), d.getString());
}

TEST(cDisplayString, ArgumentLimit)
{
    std::string sixteen = "a=1";
    for (int i = 2; i <= 16; i++)
        sixteen += "," + std::to_string(i);
    cDisplayString d;
    EXPECT_TRUE(d.parse(sixteen.c_str()));
    EXPECT_EQ(d.getNumArgs(0), 16);

    // Arguments past the sixteenth are dropped and parse() returns false, but it reads on: the
    // excess is skipped up to the semicolon, its escaped comma included, and b=2 is still found.
    EXPECT_FALSE(d.parse((sixteen + ",17\\,x,18;b=2").c_str()));
    ASSERT_EQ(d.getNumTags(), 2);
    EXPECT_EQ(d.getNumArgs(0), 16);
    EXPECT_STREQ(d.getTagArg(0, 15), "16");
    EXPECT_STREQ(d.getTagArg("b", 0), "2");
    EXPECT_EQ(d.getString(), sixteen + ";b=2");
}

TEST(cDisplayString, EveryByteSurvivesReassembly)
{
    // Zero is left out because it would end the value.
    for (int c = 1; c < 256; c++) {
        SCOPED_TRACE(c);
        // The letters around the byte expose a bad escape. As b is also a hex digit, byte 1
        // written as \x1 would read back together with it as the single byte 0x1b, so two digits
        // are always needed.
        std::string value = std::string("a") + (char)c + "b";
        cDisplayString d;
        ASSERT_TRUE(d.setTagArg("t", 0, value.c_str()));
        std::string text = d.getString();
        // Unsigned, because with a signed char the bytes from 128 up would be negative and the
        // bounds would mean something else.
        for (unsigned char t : text)
            EXPECT_TRUE(t >= 32 && t < 128) << "raw byte " << (int)t << " in " << text;
        cDisplayString back;
        back.parse(text.c_str());
        EXPECT_EQ(structure(back), "[t:" + value + "]");
    }
    cDisplayString d;
    d.setTagArg("t", 0, "\xe9");
    EXPECT_STREQ(d.getString(), "t=\\xE9");
}

TEST(cDisplayString, SetTagArg)
{
    cDisplayString d("p=1");
    // A missing tag is created at the front, and the arguments before index 3 are filled in as
    // empty.
    EXPECT_TRUE(d.setTagArg("t", 3, "v"));
    EXPECT_STREQ(d.getString(), "t=,,,v;p=1");
    EXPECT_EQ(d.getNumArgs("t"), 4);
    EXPECT_STREQ(d.getTagArg("t", 1), "");

    // The new t took index 0, so p is now tag 1.
    EXPECT_TRUE(d.setTagArg(1, 0, "2")); // a parsed argument replaced by an owned one
    EXPECT_TRUE(d.setTagArg(1, 0, "3")); // an owned one replaced
    EXPECT_TRUE(d.setTagArg("p", 1, 42L));
    // The expected digits assume a 64-bit long.
    EXPECT_TRUE(d.setTagArg("n", 0, LONG_MIN));
    EXPECT_STREQ(d.getString(), "n=-9223372036854775808;t=,,,v;p=3,42");

    // Arguments discarded by a second "=" do not come back as the count grows.
    cDisplayString r("a=1,2=3");
    EXPECT_TRUE(r.setTagArg(0, 2, "z"));
    EXPECT_STREQ(r.getString(), "a=3,,z");

    // Growing with an empty value is still a change of the text.
    cDisplayString e("t");
    EXPECT_TRUE(e.setTagArg(0, 2, ""));
    EXPECT_STREQ(e.getString(), "t=,,");
}

TEST(cDisplayString, RefusedSetTagArgChangesNothing)
{
    struct Case {
        int k, i;
    } cases[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.k << "," << c.i);
        cDisplayString d;
        // The trailing semicolon makes a second, empty tag, so the valid tag indices are 0 and 1,
        // and 2 is the first to be refused. Argument indices end at 15.
        d.parse("a=1;");
        EXPECT_FALSE(d.setTagArg(c.k, c.i, "x"));
        EXPECT_STREQ(d.getString(), "a=1;");
        EXPECT_EQ(d.getNumArgs(0), 1);
    }
    cDisplayString d("a=1");
    // The argument index has to be checked before the missing tag is created, or a refused call
    // would leave an empty t behind.
    EXPECT_FALSE(d.setTagArg("t", 16, "x"));
    EXPECT_FALSE(d.setTagArg("t", -1, 7L));
    EXPECT_FALSE(d.existsTag("t"));
    EXPECT_STREQ(d.getString(), "a=1");
}

TEST(cDisplayString, ValuesPointingIntoTheDisplayString)
{
    cDisplayString d;
    d.parse("t=abcdef;u=xyz");
    // The value lies in storage that belongs to the display string, so it must be copied before
    // anything there is released or overwritten. The text shrinks from abcdef to bcdef here and to
    // cdef in the next call.
    EXPECT_TRUE(d.setTagArg(0, 0, d.getTagArg(0, 0) + 1)); // into the parse buffer
    EXPECT_TRUE(d.setTagArg(0, 0, d.getTagArg(0, 0) + 1)); // into the owned argument it replaces
    EXPECT_STREQ(d.getTagArg(0, 0), "cdef");
    // The source is part of the very text that parse() replaces. What was an argument of u becomes
    // the name of the only tag.
    EXPECT_TRUE(d.parse(d.getTagArg(1, 0)));
    EXPECT_STREQ(d.getString(), "xyz");
    d.parse("a=1");
    selfAssign(d);
    EXPECT_STREQ(d.getString(), "a=1");
}

TEST(cDisplayString, InsertAndRemoveTags)
{
    cDisplayString d("a=1;b=2");
    // insertTag() returns the index at which the tag now stands. For an existing tag that is its
    // present place, whatever position was asked for.
    EXPECT_EQ(d.insertTag("b", 0), 1); // exists: unchanged
    EXPECT_EQ(d.insertTag("c", 1), 1);
    // Positions out of range are clamped: -5 becomes the front, and 99 becomes 4, the end of the
    // four tags present.
    EXPECT_EQ(d.insertTag("d", -5), 0);
    EXPECT_EQ(d.insertTag("e", 99), 4);
    EXPECT_EQ(d.insertTag("f"), 0);
    EXPECT_STREQ(d.getString(), "f;d;a=1;c;b=2;e");

    EXPECT_TRUE(d.setTagArg("c", 0, "x"));
    EXPECT_TRUE(d.removeTag("c")); // owned name and argument
    // Indices shift with each removal. Without c the tags are f, d, a, b, e, so 2 is a; after that
    // 0 is f, and with three tags left 3 is out of range.
    EXPECT_TRUE(d.removeTag(2));   // parsed name and argument
    EXPECT_TRUE(d.removeTag(0));
    EXPECT_FALSE(d.removeTag("zz"));
    EXPECT_FALSE(d.removeTag(3));
    EXPECT_FALSE(d.removeTag(-1));
    EXPECT_STREQ(d.getString(), "d;b=2;e");
    EXPECT_EQ(d.getNumTags(), 3);
    EXPECT_STREQ(d.getTagArg("b", 0), "2");
}

TEST(cDisplayString, EmptyAndCopies)
{
    cDisplayString empty;
    EXPECT_EQ(empty.getNumTags(), 0);
    EXPECT_STREQ(empty.getString(), "");
    cDisplayString fromNull(nullptr);
    EXPECT_STREQ(fromNull.getString(), "");

    cDisplayString d("a=1;;b,c");
    // Empty text and null both clear the tags and count as success.
    EXPECT_TRUE(d.parse(""));
    EXPECT_EQ(d.getNumTags(), 0);
    EXPECT_STREQ(d.getString(), "");
    d.parse("x=1");
    EXPECT_TRUE(d.parse(nullptr));
    EXPECT_EQ(d.getNumTags(), 0);

    cDisplayString original("a=1;;b,c");
    cDisplayString copy(original);
    EXPECT_STREQ(copy.getString(), "a=1;;b,c");
    // The copy has arguments of its own, so the original keeps its 1.
    copy.setTagArg(0, 0, "2");
    EXPECT_STREQ(original.getTagArg(0, 0), "1");
    cDisplayString assigned;
    assigned = original;
    // Assignment yields normalised text, "b=c", where the copy constructor above kept "b,c" as
    // written.
    EXPECT_STREQ(assigned.getString(), "a=1;;b=c");
    assigned = "z";
    EXPECT_STREQ(assigned.getString(), "z");
}

TEST(cDisplayString, LargeTexts)
{
    std::string longArg(200000, 'x');
    cDisplayString d;
    EXPECT_TRUE(d.parse(("t=" + longArg).c_str()));
    EXPECT_EQ(strlen(d.getTagArg(0, 0)), longArg.size());

    std::string manyTags(50000, ';');
    d.parse(manyTags.c_str());
    // Semicolons separate tags, so 50000 of them delimit 50001 empty ones.
    EXPECT_EQ(d.getNumTags(), 50001);
    EXPECT_EQ(d.getString(), manyTags);

    // Every byte escaped: the text grows fourfold on re-assembly.
    std::string high(50000, '\x80');
    d.parse("");
    d.setTagArg("t", 0, high.c_str());
    std::string text = d.getString();
    // Two bytes for "t=" and four for each \x80: 2 + 4 * 50000 = 200002.
    EXPECT_EQ(text.size(), 2 + 4 * high.size());
    cDisplayString back;
    back.parse(text.c_str());
    EXPECT_EQ(back.getTagArg(0, 0), high);

    std::string escapes;
    for (int i = 0; i < 20000; i++)
        escapes += "\\x";
    d.parse(escapes.c_str());
    // Each \x without digits gives a zero byte, so the single tag has an empty name despite 40000
    // characters of input.
    EXPECT_EQ(structure(d), "[]");
}

// Records the notifications ev passes on.
class RecordingApp : public TestApp {
public:
    struct Call {
        std::string kind;
        // Modules and gates are compared by address alone. For a module this needs its cModule
        // part to start at the address of the whole object.
        const void* owner;
    };
    std::vector<Call> calls;

    void displayStringChanged(cModule* module) override { calls.push_back({"module", module}); }
    void displayStringChanged(cGate* gate) override { calls.push_back({"gate", gate}); }
    void backgroundDisplayStringChanged(cModule* module) override { calls.push_back({"background", module}); }
};

class cDisplayStringNotification : public ::testing::Test {
protected:
    RecordingApp app;
    int gateMarker = 0; // stands for a gate; only its address is used
    cGate* gate = reinterpret_cast<cGate*>(&gateMarker);

    std::optional<UserInterfaceGuard> ui; // declared last: gone before the app
    // The guard puts app in place as the receiver of ev's notifications for the length of one
    // test.
    void SetUp() override { ui.emplace(&app); }
};

TEST_F(cDisplayStringNotification, ReportsEachChangeByRole)
{
    TestModule module("m", 4);
    enum Role { NONE, CONNECTION, MODULE, BACKGROUND };
    struct Case {
        Role role;
        const char* kind;
        const void* owner;
    } cases[] = {{NONE, "", nullptr},
                 {CONNECTION, "gate", gate},
                 {MODULE, "module", &module},
                 {BACKGROUND, "background", &module}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        cDisplayString d;
        if (c.role == CONNECTION)
            d.setRoleToConnection(gate);
        if (c.role == MODULE)
            d.setRoleToModule(&module);
        if (c.role == BACKGROUND)
            d.setRoleToModuleBackground(&module);
        // Cleared after the role is set, so only the changes below are counted.
        app.calls.clear();

        d.parse("a=1;b=2");      // reported
        d.parse("a=1;b=2");      // same text: not reported
        d.setTagArg(0, 0, "1");  // same value: not reported
        d.setTagArg(0, 0, "5");  // reported
        d.setTagArg(0, 16, "5"); // refused: not reported
        d.insertTag("b");        // exists: not reported
        d.insertTag("c");        // reported
        d.removeTag("zz");       // missing: not reported
        d.removeTag("c");        // reported
        d = "x";                 // reported

        if (c.role == NONE) {
            // Without a role there is nobody to report for, yet the same changes must still work.
            EXPECT_TRUE(app.calls.empty());
            continue;
        }
        // One call for each line marked as reported, even for parse() and the assignment, which
        // replace all tags at once.
        ASSERT_EQ(app.calls.size(), 5u);
        for (const RecordingApp::Call& call : app.calls) {
            EXPECT_EQ(call.kind, c.kind);
            EXPECT_EQ(call.owner, c.owner);
        }
    }
}

TEST_F(cDisplayStringNotification, CopyHasNoRole)
{
    TestModule module("m", 4);
    cDisplayString d("a=1");
    d.setRoleToModule(&module);
    cDisplayString copy(d);
    copy.setTagArg(0, 0, "2");
    EXPECT_TRUE(app.calls.empty());
    // Assignment replaces the tags but leaves the role of d alone, so the module is told of the
    // change.
    d = copy;
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].kind, "module");
}

} // namespace
