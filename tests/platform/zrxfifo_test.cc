/*
 * Takes one named pipe through its life, both ends in a single thread, and checks the hang-up
 * answer at each stage: no writer yet, writer open, writer gone with bytes unread, and pipe
 * drained.
 */
#include "platform/zrxfifo.h"

#include <gtest/gtest.h>

#include <string>

#include "tempdir.h"

namespace {

// A pipe hangs up only once its writer has gone and everything it wrote has been read.
TEST(zrxfifo, HungUpOnlyWhenTheWriterHasGoneAndThePipeIsEmpty)
{
    TempDir dir;
    std::string path = dir / "zt-0-1";
    int rfd = -1, wfd = -1;
    ASSERT_EQ(zrx_fifoCreateForRead(path, rfd), 0);
    // Starts as the opposite of the expected answer, so a call that never set it would fail the
    // check.
    bool hungUp = true;
    ASSERT_EQ(zrx_fifoHungUp(rfd, hungUp), 0);
    EXPECT_FALSE(hungUp) << "no writer yet";

    ASSERT_EQ(zrx_fifoOpenForWrite(path, wfd), 0);
    ASSERT_EQ(zrx_fifoWrite(wfd, "abc", 3), 0);
    ASSERT_EQ(zrx_fifoHungUp(rfd, hungUp), 0);
    EXPECT_FALSE(hungUp) << "writer there";
    zrx_fifoClose(wfd);
    ASSERT_EQ(zrx_fifoHungUp(rfd, hungUp), 0);
    EXPECT_FALSE(hungUp) << "bytes left";

    char buf[3];
    size_t got = 0;
    ASSERT_EQ(zrx_fifoRead(rfd, buf, 3, got), 0);
    EXPECT_EQ(got, 3u);
    ASSERT_EQ(zrx_fifoHungUp(rfd, hungUp), 0);
    EXPECT_TRUE(hungUp);
    zrx_fifoRemove(path, rfd);
    zrx_fifoClose(rfd);
}

} // namespace
