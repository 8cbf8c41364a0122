// The platform ended and started again in one process: nothing of the first run
// (windows, queued display events) may reach the second.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

void RestartPlatform() {
    ShutdownPlatform();
    static int argc = 1;
    static char name[] = "krvn-test";
    static char* argv[] = {name, nullptr};
    ASSERT_NE(InitPlatform(argc, argv), 0);
    krvn_test::ResetPlatform();
}

class Restart : public krvn_test::PlatformTest {};

// Moving the pointer (the peer's pointer does) queues an event of the display for
// the window under it; the platform may end before that event is handled.
TEST_F(Restart, PointerMovedJustBeforeTheEndDoesNotReachTheNextRun) {
    Rec().Clear();
    const Hwnd first = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 240, 180);
    ASSERT_NE(first, 0);
    pt::ProcessPendingMessages();
    Point origin{0, 0};
    ClientToScreen(first, origin);
    ASSERT_TRUE(SetCursorPos(origin.x + 40, origin.y + 40));

    RestartPlatform();
    pt::ProcessPendingMessages();

    const Hwnd second = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 240, 180);
    ASSERT_NE(second, 0) << "the second run makes windows of its own";
    pt::ProcessPendingMessages();
    ASSERT_TRUE(SetCursorPos(origin.x + 60, origin.y + 60));
    pt::ProcessPendingMessages();
    Point p;
    ASSERT_TRUE(GetCursorPos(p));
    EXPECT_EQ(p.x, origin.x + 60);
    EXPECT_EQ(p.y, origin.y + 60);
}

// Between tests the windows go but the platform stays: the event still goes
// nowhere, not to a window of the next test standing at the same place.
TEST_F(Restart, PointerMovedJustBeforeAResetReachesNoLaterWindow) {
    Rec().Clear();
    const Hwnd first = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 240, 180);
    pt::ProcessPendingMessages();
    Point origin{0, 0};
    ClientToScreen(first, origin);
    ASSERT_TRUE(SetCursorPos(origin.x + 40, origin.y + 40));

    krvn_test::ResetPlatform();
    Rec().Clear();
    const Hwnd second = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 240, 180);
    ASSERT_NE(second, 0);
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_MOUSEMOVE), 0);
}

}  // namespace
