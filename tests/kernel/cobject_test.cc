/*
 * Exercises the base object class: name storage, paths through the chain of owners, text output,
 * refused copies, packing and above all ownership. New, copied and dropped objects belong to the
 * default list until another owner takes them. A default list lets its objects be taken or deleted
 * freely, while a hard owner has to drop an object first, or the take or delete is refused with an
 * error. The small hard owner defined here opens the base class's ownership calls to the tests,
 * which compare the exact error texts.
 */
#include "kernel/cobject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kernel/cdefaultlist.h"
#include "kernel/cexception.h"
#include "kernelfixtures.h"
#include "testcommbuffer.h"
#include "testutil.h"

// A hard owner as the base class defines it: keeps the object only through its own pointer.
// Outside the anonymous namespace so that error texts show its plain class name.
class Holder : public cObject {
public:
    cObject* held = nullptr;
    explicit Holder(const char* name) : cObject(name) {}
    // take() goes first, so held keeps its old value if the object is refused.
    void hold(cObject* obj)
    {
        take(obj);
        held = obj;
    }
    void release()
    {
        drop(held);
        held = nullptr;
    }
    // Accepts any object, so a test can ask this holder to drop something it does not own. held is
    // left as it was.
    void release(cObject* obj) { drop(obj); }
    void destroy(cObject* obj) { dropAndDelete(obj); }
};

namespace {

class NoDup : public cPolymorphic {};

TEST(cObjectNames, InlineHeapAndSelfAssignment)
{
    cObject o;
    EXPECT_STREQ(o.name(), "");
    // Eleven characters still fit the inline storage and twelve need the heap, so these two names
    // lie on either side of the boundary.
    o.setName("elevenchars");
    EXPECT_STREQ(o.name(), "elevenchars");
    o.setName("twelve chars");
    EXPECT_STREQ(o.name(), "twelve chars");
    o.setName(o.name() + 7); // points into the heap copy being replaced
    EXPECT_STREQ(o.name(), "chars");
    o.setName(o.name() + 1); // points into the inline copy
    EXPECT_STREQ(o.name(), "hars");
    o.setName(nullptr);
    EXPECT_STREQ(o.name(), "");
    o.setName("");
    EXPECT_STREQ(o.name(), "");
    EXPECT_TRUE(o.isName(""));
    // A null name is stored as the empty string, yet asking for null does not match it.
    EXPECT_FALSE(o.isName(nullptr));
}

TEST(cObjectNames, CopyCopiesNameOnlyAndGoesToDefaultOwner)
{
    cDefaultList list("list");
    cObject* src = new cObject("a long object name");
    list.take(src);
    cObject copy(*src);
    EXPECT_STREQ(copy.name(), "a long object name");
    // The copy does not join the owner of its source: src is in list, the copy in the default
    // list.
    EXPECT_EQ(copy.owner(), &defaultList);
    copy = *src; // assignment copies nothing
    EXPECT_EQ(copy.owner(), &defaultList);
    cObject* dup = static_cast<cObject*>(src->dup());
    EXPECT_STREQ(dup->name(), src->name());
    delete dup;
    delete src;
}

TEST(cObjectPaths, FullPathAndBoundedBuffers)
{
    cDefaultList outer("outer");
    cDefaultList* inner = new cDefaultList("inner");
    outer.take(inner);
    cObject* obj = new cObject("obj");
    inner->take(obj);
    EXPECT_EQ(obj->fullPath(), ".outer.inner.obj");

    char buf[3] = "xy";
    // Size 3 is refused: the return value is the message itself, not buf, and buf is left as an
    // empty string.
    EXPECT_STREQ(obj->fullPath(buf, 3), "(fullPath(): no buffer or buffer too small)");
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(obj->fullPath(nullptr, 100), "(fullPath(): no buffer or buffer too small)");

    // Every size from 4 up must stay inside the buffer, cutting with "..." where needed.
    for (int size = 4; size < 24; size++) {
        // Eight guard characters follow the usable part, so a write past size would change a '#'.
        std::string b(size + 8, '#');
        obj->fullPath(&b[0], size);
        size_t len = strlen(b.c_str());
        EXPECT_LT(len, (size_t)size) << size;
        EXPECT_EQ(b.substr(size), std::string(8, '#')) << size;
    }
    char small[10];
    // Nine characters and the terminator fill the ten bytes, and this cut shows no dots. The whole
    // path has 16 characters, so it fits the 20 bytes below.
    EXPECT_STREQ(obj->fullPath(small, 10), ".outer.in");
    char fits[20];
    EXPECT_STREQ(obj->fullPath(fits, 20), ".outer.inner.obj");
    delete obj;
    delete inner;
}

TEST(cObjectText, InfoWriteToAndPrinters)
{
    cObject o("thing");
    EXPECT_STREQ(o.className(), "cObject");
    char buf[501];
    o.info(buf);
    EXPECT_STREQ(buf, "");

    cDefaultList list("list");
    list.take(new cObject("child"));
    std::ostringstream os;
    list.writeTo(os);
    EXPECT_EQ(os.str(), "(cDefaultList) `.list' begin\n\n\nend\n\n");

    std::ostringstream ps;
    const cObject* none = nullptr;
    ps << none << "|" << &o << "|" << o;
    EXPECT_EQ(ps.str(), "(NULL)|(cObject)thing|(cObject)thing");
    delete list.defaultListGet(0);
}

TEST(cObjectText, InfoBufferCutsAt500)
{
    struct Wordy : cObject {
        std::string info() const override { return std::string(600, 'w'); }
    } w;
    char buf[501];
    // Declaring info() in Wordy hides the overload that takes a buffer, so the call goes through
    // the base class. Of the 600 characters 497 remain, and three dots bring the text to 500,
    // leaving the last of the 501 bytes for the terminator.
    static_cast<cPolymorphic&>(w).info(buf);
    EXPECT_EQ(strlen(buf), 500u);
    EXPECT_EQ(std::string(buf + 497), "...");
}

TEST(cObjectErrors, DupAndCopyRefusals)
{
    NoDup nd;
    EXPECT_NE(errorOf([&] { delete nd.dup(); }).find("not redefined in class (anonymous namespace)::NoDup"),
              std::string::npos);
    cDefaultList list("list");
    EXPECT_EQ(errorOf([&] { delete list.dup(); }),
              "(cDefaultList)list: Assignment, copying, dup() not supported by this class");
    try {
        list.dup();
    }
    catch (cException* e) {
        // Exceptions are thrown as pointers, so the handler deletes this one after reading its
        // code.
        EXPECT_EQ(e->errorCode(), 40);
        delete e;
    }
}

TEST(cObjectOwnership, DropRules)
{
    Holder h("h");
    Holder other("other");
    cObject* obj = new cObject("obj");
    h.hold(obj);
    EXPECT_EQ(obj->owner(), &h);

    EXPECT_EQ(errorOf([&] { other.release(obj); }), "(Holder)other: drop(): not owner of object (cObject).h.obj");
    EXPECT_EQ(obj->owner(), &h);
    EXPECT_EQ(errorOf([&] { other.destroy(obj); }),
              "(Holder)other: dropAndDelete(): not owner of object (cObject).h.obj");

    h.release();
    EXPECT_EQ(obj->owner(), &defaultList);
    EXPECT_TRUE(defaultList.defaultListContains(obj));

    // The default list gives the object up without a drop, so the same holder can take it again.
    h.hold(obj);
    int live = cObject::liveObjectCount();
    h.destroy(obj);
    EXPECT_EQ(cObject::liveObjectCount(), live - 1);
    h.destroy(nullptr);
}

TEST(cObjectOwnership, HardOwnerRefusesTakeAndDelete)
{
    Holder h("h");
    cObject* obj = new cObject("obj");
    h.hold(obj);

    cDefaultList list("list");
    // A hard owner does not give way to another take(). The object stays with h, and the text
    // names both the present and the intended owner.
    EXPECT_EQ(errorOf([&] { list.take(obj); }),
              "(cObject)obj is currently in (Holder).h, it cannot be inserted into (cDefaultList).list");
    EXPECT_EQ(obj->owner(), &h);

    std::string msg = errorOf([&] { delete obj; });
    EXPECT_EQ(msg,
              "Object obj is currently in (Holder).h, it cannot be deleted. If this error occurs inside Holder, it "
              "needs to be changed to call drop() before it can delete that object. If this error occurs inside "
              "Holder's destructor and obj is a class member, Holder needs to call drop() in the destructor");
    h.held = nullptr; // the refused object is gone all the same
}

TEST(cObjectOwnership, RefusalDuringUnwindingIsPrintedNotThrown)
{
    Holder h("h");
    cObject* obj = new cObject("obj");
    h.hold(obj);
    struct DeleteOnExit {
        cObject* p;
        // Runs while "first" is already in flight. A second exception leaving a destructor at that
        // moment would end the program through std::terminate, so the refusal goes to standard
        // output and "first" arrives unchanged.
        ~DeleteOnExit() { delete p; }
    };
    testing::internal::CaptureStdout();
    std::string first = errorOf([&] {
        DeleteOnExit d{obj};
        throw new cRuntimeError("first");
    });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, "first");
    EXPECT_NE(out.find("\n<!> Object obj is currently in (Holder).h, it cannot be deleted."), std::string::npos);
}

TEST(cObjectOwnership, TakeOfUnownedObjectAndRemovalFromTree)
{
    cObject* obj = new cObject("obj");
    // Leaves the object with no owner at all, not even the default list. take() must cope with
    // that, as there is no old owner to remove it from.
    obj->removeFromOwnershipTree();
    EXPECT_EQ(obj->owner(), nullptr);
    cDefaultList list("list");
    list.take(obj);
    EXPECT_EQ(obj->owner(), &list);
    EXPECT_TRUE(list.defaultListContains(obj));
    delete obj;
    // Deleting an object also takes it out of its default list, so no dead pointer stays behind.
    EXPECT_EQ(list.defaultListItems(), 0);
}

TEST(cObjectPacking, NameRoundTrip)
{
    cObject a("a name longer than eleven");
    TestCommBuffer buf;
    a.netPack(&buf);
    cObject b;
    b.netUnpack(&buf);
    EXPECT_STREQ(b.name(), "a name longer than eleven");
    // An empty buffer shows that unpacking read exactly as much as packing wrote.
    EXPECT_TRUE(buf.isBufferEmpty());
}

} // namespace
