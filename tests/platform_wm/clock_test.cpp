// The tick, the busy waits and the timers on the test clock.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/clock.h"
#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

// Checks tick counts, timers and busy waits, mostly on a clock that moves when the test moves it.
// The fixture makes a window whose messages go to the shared recorder; a test moves time with
// AdvanceClock or HoldTicks and then lets Timers() dispatch the queue and count. A due timer puts
// its message in the queue, and the recorder sees it once messages are processed, so a count taken
// before that step tells posting from dispatching.
class Clock : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        window = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    }
    // Dispatches what is queued, counts the WM_TIMER messages with this id and then empties the
    // whole log. Repeated calls therefore do not count a message twice, but messages of other
    // timers are dropped uncounted.
    int Timers(std::uint16_t id) {
        pt::ProcessPendingMessages();
        int n = 0;
        for (const auto& r : Rec().Only(WM_TIMER))
            if (r.wParam == id) ++n;
        Rec().log.clear();
        return n;
    }
    Hwnd window = 0;
};

TEST_F(Clock, TestClockMovesOnlyWhenTold) {
    const std::uint32_t t0 = GetTickCount();
    EXPECT_EQ(t0, 1000u);
    pt::AdvanceClock(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    HoldTicks(3000);
    EXPECT_EQ(GetTickCount(), 4250u);
    // One PollStep moves the test clock by a single tick, from 4250 to 4251.
    PollStep();
    EXPECT_EQ(GetTickCount(), 4251u);
}

TEST_F(Clock, TimerFiresWhenTheClockPassesItsDueTime) {
    EXPECT_EQ(SetTimer(window, 5, 1000), 5);
    // One tick short of the period nothing is due; the next tick reaches exactly 1000 and the
    // timer fires.
    pt::AdvanceClock(999);
    EXPECT_EQ(Timers(5), 0);
    pt::AdvanceClock(1);
    EXPECT_EQ(Timers(5), 1);
    pt::AdvanceClock(1000);
    EXPECT_EQ(Timers(5), 1) << "periodic";
}

TEST_F(Clock, MissedTicksDoNotPileUp) {
    SetTimer(window, 5, 1000);
    // This passes five due times, 1000 to 5000 after the start, yet leaves one message. The
    // further 500 reach 6000, the sixth due time, so the period counts from the start and not from
    // the late dispatch.
    pt::AdvanceClock(5500);
    EXPECT_EQ(Timers(5), 1) << "one WM_TIMER waits in the queue at a time";
    pt::AdvanceClock(500);
    EXPECT_EQ(Timers(5), 1) << "the next tick keeps the period";
}

TEST_F(Clock, BusyWaitPostsButDispatchesNothing) {
    SetTimer(window, 1, 100);
    // The wait covers thirty periods of 100. No message is dispatched during it, and a single one
    // is waiting afterwards.
    HoldTicks(3000);
    EXPECT_EQ(Rec().Count(WM_TIMER), 0);
    EXPECT_EQ(Timers(1), 1);
}

// The close box clicked while the program waits: the program is not asked (and its
// window not destroyed) in the middle of the wait, but as soon as its loop runs.
TEST_F(Clock, BusyWaitLeavesACloseFromTheWindowManagerForTheLoop) {
    ShowWindow(window, SW_SHOW);
    pt::ProcessPendingMessages();
    Rec().log.clear();
    // A zero-delay timer runs at the next turn of Qt's event loop, so the close cannot happen
    // before HoldTicks is entered.
    QTimer::singleShot(0, [this] { pt::WindowManagerClose(window); });
    HoldTicks(3000);
    EXPECT_EQ(Rec().Count(WM_SYSCOMMAND), 0);
    EXPECT_TRUE(IsWindow(window));
    pt::ProcessPendingMessages();
    const auto commands = Rec().Only(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window)) << "the default handling closes it then";
}

TEST_F(Clock, KillTimerAlsoRemovesTheWaitingMessage) {
    SetTimer(window, 1, 100);
    SetTimer(window, 2, 100);
    // Both timers are now due and their messages not yet dispatched, so the kill below has a
    // waiting message to remove.
    pt::AdvanceClock(100);
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_TIMER), 1);
    EXPECT_EQ(Rec().Only(WM_TIMER)[0].wParam, 2);
}

TEST_F(Clock, SettingATimerAgainRestartsItAndDestroyingTheWindowEndsIt) {
    SetTimer(window, 3, 1000);
    pt::AdvanceClock(600);
    // Setting the timer again at 600 moves its due time from 1000 to 1600. At 1200 nothing has
    // fired, and the last 400 reach 1600.
    SetTimer(window, 3, 1000);
    pt::AdvanceClock(600);
    EXPECT_EQ(Timers(3), 0);
    pt::AdvanceClock(400);
    EXPECT_EQ(Timers(3), 1);
    DestroyWindow(window);
    pt::AdvanceClock(5000);
    EXPECT_EQ(Timers(3), 0);
    EXPECT_EQ(SetTimer(window, 3, 1000), 0) << "no timers for a window that is gone";
}

}  // namespace

namespace {

// The real clock: a timer wakes the waiting message loop, and a busy wait takes
// its time without dispatching anything.
TEST_F(Clock, RealClockTimerWakesTheWaitingLoop) {
    pt::UseRealClock();
    SetTimer(window, 9, 20);
    const std::uint32_t start = GetTickCount();
    // The wait is longer than the timer's 20, so the timer falls due during it; the zero count
    // below shows that it was not dispatched there.
    HoldTicks(30);
    EXPECT_GE(GetTickCount() - start, 30u);
    EXPECT_EQ(Rec().Count(WM_TIMER), 0);
    Msg msg;
    // Other messages may come out of the queue first. They are dispatched as in a program's own
    // loop until the timer's message arrives.
    do {
        ASSERT_TRUE(GetMessage(msg));
        DispatchMessage(msg);
    } while (msg.message != WM_TIMER);
    EXPECT_EQ(msg.wParam, 9);
    KillTimer(window, 9);
}

}  // namespace
