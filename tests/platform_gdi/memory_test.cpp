// Global memory blocks: zero fill, resizing, locks, counts and the failure seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/testing.h"

namespace {

using namespace platform;

bool AllZero(const std::uint8_t* p, std::size_t n) { return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; }); }

class MemoryTest : public ::testing::Test {
protected:
    // Failures a test injected but did not use up are cancelled here, or they would strike the
    // next test.
    void TearDown() override {
        platform::testing::FailNextAllocations(0);
        platform::testing::FailNextLocks(0);
        EXPECT_EQ(GlobalBlockCount(), startCount) << "a block leaked";
    }
    // Set when the fixture is built, before the test body runs, so blocks held elsewhere in the
    // process do not count as leaks.
    std::size_t startCount = GlobalBlockCount();
};

TEST_F(MemoryTest, BlocksStartZeroedAndAreCounted) {
    const Hglobal a = GlobalAlloc(GHND, 156);
    const Hglobal b = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalBlockCount(), startCount + 2);
    EXPECT_EQ(GlobalSize(a), 156u);
    EXPECT_EQ(GlobalSize(b), 0u);
    {
        GlobalLockGuard lock(a);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(AllZero(lock.get(), 156));
    }
    // GlobalFree answers 0 for success and hands the handle back for failure.
    EXPECT_EQ(GlobalFree(a), 0);
    EXPECT_EQ(GlobalFree(b), 0);
    EXPECT_EQ(GlobalFree(a), a) << "a freed handle cannot be freed twice";
    EXPECT_EQ(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalSize(a), 0u);
}

TEST_F(MemoryTest, GrowthIsZeroFilledEvenAfterShrinking) {
    const Hglobal h = GlobalAlloc(GHND, 40);
    ASSERT_NE(h, 0);
    std::memset(GlobalLock(h), 0xAB, 40);
    GlobalUnlock(h);
    // Shrink back to a header, then grow again: the bytes past the header were used
    // before and must read as zeros now.
    ASSERT_EQ(GlobalReAlloc(h, 12, GHND), h);
    ASSERT_EQ(GlobalReAlloc(h, 70000, GHND), h);
    EXPECT_EQ(GlobalSize(h), 70000u);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::all_of(p, p + 12, [](std::uint8_t b) { return b == 0xAB; }));
    // Bytes 12 to 39 held 0xAB before the shrink; those from 40 on are new to the block.
    EXPECT_TRUE(AllZero(p + 12, 70000 - 12));
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(MemoryTest, InjectedAllocationFailuresLeaveOldBlocksAlone) {
    const Hglobal h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, 0);
    static_cast<std::uint8_t*>(GlobalLock(h))[0] = 7;
    GlobalUnlock(h);

    // One failure is for the GlobalAlloc and one for the GlobalReAlloc below, so the third request
    // succeeds.
    platform::testing::FailNextAllocations(2);
    EXPECT_EQ(GlobalAlloc(GHND, 8), 0);
    EXPECT_EQ(GlobalReAlloc(h, 100, GHND), 0);
    // A refused resize keeps handle, size and contents, so the caller can go on with the old
    // block.
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(static_cast<std::uint8_t*>(GlobalLock(h))[0], 7);
    GlobalUnlock(h);

    const Hglobal next = GlobalAlloc(GHND, 8);   // the seam is used up
    EXPECT_NE(next, 0);
    GlobalFree(next);
    GlobalFree(h);
}

TEST_F(MemoryTest, InjectedLockFailuresAndLockCounts) {
    const Hglobal h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, 0);
    platform::testing::FailNextLocks(1);
    // The failed lock must not raise the count: otherwise the second unlock below would still
    // answer true.
    EXPECT_EQ(GlobalLock(h), nullptr);
    void* first = GlobalLock(h);
    void* second = GlobalLock(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The result tells whether the block is still locked, not whether the call worked: with two
    // locks it is true, then false.
    EXPECT_TRUE(GlobalUnlock(h)) << "one lock is still held";
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h)) << "unlocking an unlocked block";
    GlobalFree(h);
}

TEST_F(MemoryTest, ALockedBlockNeverMoves) {
    const Hglobal h = GlobalAlloc(GHND, 64);
    ASSERT_NE(h, 0);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 32, GHND), h);        // shrinking stays in place
    EXPECT_EQ(GlobalReAlloc(h, 64, GHND), h);        // so does growing back within it
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GHND), 0);   // moving would leave p dangling
    EXPECT_EQ(GlobalSize(h), 64u);
    // This is a second lock on top of the one that gave p, so two unlocks are needed before the
    // block may move.
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    GlobalUnlock(h);
    // The handle stays the same even though the memory behind it may move, so pointers must be
    // fetched again with GlobalLock.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GHND), h);
    GlobalFree(h);
}

TEST_F(MemoryTest, AbsurdSizesAndUnknownHandlesFailCleanly) {
    EXPECT_EQ(GlobalAlloc(GHND, std::size_t{1} << 40), 0);
    EXPECT_EQ(GlobalReAlloc(0, 10, GHND), 0);
    EXPECT_EQ(GlobalReAlloc(65535, 10, GHND), 0);
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_FALSE(GlobalUnlock(0));
    EXPECT_EQ(GlobalFree(4321), 4321);
}

}  // namespace
