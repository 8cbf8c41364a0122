// Sent and posted messages, the message loop, window creation and window words.
#include <gtest/gtest.h>

#include <functional>

#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

// Windows of one recording class receive messages by two routes: SendMessage runs the procedure
// inside the call and returns its result, while PostMessage queues until ProcessPendingMessages or
// RunMessageLoop takes the message out. A test may set Rec().handler to answer a message itself,
// and returning nullopt leaves that message to the usual handling. Creating a window already sends
// messages, so tests that compare the log clear it after creation. The remaining tests check what
// creation, destruction and window words promise to callers.
class Messages : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
    }
};

// Values from WM_USER upwards are free for private use, so these four cannot be mistaken for
// messages the platform sends on its own.
constexpr Message kPosted = WM_USER + 1;
constexpr Message kSent = WM_USER + 2;
constexpr Message kOuter = WM_USER + 3;
constexpr Message kInner = WM_USER + 4;

TEST_F(Messages, SentRunsAtOncePostedWaitsForTheLoop) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(w, 0);
    Rec().log.clear();
    EXPECT_TRUE(PostMessage(w, kPosted, 1, 2));
    SendMessage(w, kSent, 3, 4);
    // Sequence keeps just the listed messages in order of arrival. The post was made first, yet
    // only the sent one has run so far.
    EXPECT_EQ(Rec().Sequence({kPosted, kSent}), (std::vector<Message>{kSent}));
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Sequence({kPosted, kSent}), (std::vector<Message>{kSent, kPosted}));
    const auto posted = Rec().Only(kPosted);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1);
    EXPECT_EQ(posted[0].lParam, 2);
}

TEST_F(Messages, SendIsReentrantAndPostedKeepOrder) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    std::vector<std::string> trace;
    Rec().handler = [&](Hwnd h, Message m, WParam wp, LParam) -> std::optional<LResult> {
        if (m == kOuter) {
            trace.push_back("outer in");
            // Posted before the nested send on purpose: if a send also emptied the queue, "posted
            // 10" would show up in the trace before "outer out".
            PostMessage(h, kPosted, 10, 0);
            // The nested send runs the same handler again and finishes before the outer call goes
            // on, so its result, 42, is ready to be put in the trace.
            trace.push_back("inner gave " + std::to_string(SendMessage(h, kInner, 0, 0)));
            PostMessage(h, kPosted, 11, 0);
            trace.push_back("outer out");
            return 5;
        }
        if (m == kInner) {
            trace.push_back("inner");
            return 42;
        }
        if (m == kPosted) trace.push_back("posted " + std::to_string(wp));
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(w, kOuter, 0, 0), 5);
    pt::ProcessPendingMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer in", "inner", "inner gave 42", "outer out", "posted 10", "posted 11"}));
}

TEST_F(Messages, MessagesToAWindowThatIsGoneAreDropped) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    // The window still exists here, so the message is accepted, and it has to be discarded later.
    // After DestroyWindow the same call is refused at once with false.
    PostMessage(w, kPosted, 0, 0);
    DestroyWindow(w);
    Rec().log.clear();
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(kPosted), 0);
    EXPECT_FALSE(PostMessage(w, kPosted, 0, 0));
    EXPECT_EQ(SendMessage(w, kSent, 0, 0), 0);
}

TEST_F(Messages, MessageLoopRunsUntilQuitAfterQueuedMessages) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    // The end of the loop is a chain: kPosted destroys the window, WM_DESTROY posts the quit, and
    // RunMessageLoop returns the quit code 7.
    Rec().handler = [](Hwnd h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_DESTROY) PostQuitMessage(7);
        if (m == kPosted) DestroyWindow(h);
        return std::nullopt;
    };
    PostMessage(w, kPosted, 0, 0);
    PostMessage(w, kSent, 0, 0);   // dropped with the window
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Rec().Count(WM_DESTROY), 1);
}

TEST_F(Messages, PeekMessageLooksWithoutWaiting) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    Msg msg;
    // The window is hidden and has nothing to paint, so the queue is empty and the call must come
    // back with false instead of waiting.
    EXPECT_FALSE(PeekMessage(msg, true));
    PostMessage(w, kPosted, 9, 0);
    // With false the message stays in the queue, which is why the next call can still find it.
    // With true it is removed, so the last look finds nothing.
    ASSERT_TRUE(PeekMessage(msg, false));
    EXPECT_EQ(msg.message, kPosted);
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.wParam, 9);
    EXPECT_FALSE(PeekMessage(msg, true));
}

TEST_F(Messages, CreateFailsWhenWmCreateAnswersMinusOne) {
    // MakeWindow returns 0 for a refused window, so the handler has to save the handle for the
    // checks that follow.
    Hwnd created = 0;
    LParam param = 0;
    Rec().handler = [&](Hwnd h, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_CREATE) {
            created = h;
            param = l;
            return -1;
        }
        return std::nullopt;
    };
    // The last argument is the creation parameter, which reaches WM_CREATE as lParam. WS_VISIBLE
    // is set as well, and the refusal still leaves no window behind.
    EXPECT_EQ(wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0x1234), 0);
    EXPECT_NE(created, 0);
    EXPECT_EQ(param, 0x1234);
    EXPECT_FALSE(IsWindow(created));
    // A window refused in WM_CREATE still gets one WM_DESTROY, so a procedure must cope with being
    // destroyed after a creation that it turned down itself.
    EXPECT_EQ(Rec().Count(WM_DESTROY), 1);
}

TEST_F(Messages, CreateSendsCreateThenSizeAndShowsOnlyWithVisibleStyle) {
    const Hwnd hidden = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(IsWindowVisible(hidden));
    // WM_SIZE follows WM_CREATE for a hidden window too, so a procedure can rely on being told its
    // size before it is ever shown.
    EXPECT_EQ(Rec().Sequence({WM_CREATE, WM_SIZE}), (std::vector<Message>{WM_CREATE, WM_SIZE}));
    const Hwnd shown = wmtest::MakeWindow();
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetClassName(shown), "WmTest");
    EXPECT_EQ(GetWindowText(shown), "test");
    EXPECT_FALSE(RegisterClass(WndClass{0, wmtest::RecordingProc, 0, 0, 0, 0, 0, 0, "", "wmtest"}))
        << "class names are compared without regard to case";
}

TEST_F(Messages, UnknownClassOrChildWithoutParentIsRefused) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1), 0);
    // The class is known here. The call fails because WS_CHILD needs a parent and the parent
    // handle is 0.
    EXPECT_EQ(CreateWindow(wmtest::TestClass(), "", WS_CHILD, 0, 0, 10, 10, 0, 0, 1), 0);
}

TEST_F(Messages, WindowWordsHoldClassSizedSixteenBitValues) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowWord(w, 0), 0) << "new windows start with zero words";
    // Offsets count bytes, so the two words lie at 0 and 2. The 0 returned is the old value, not a
    // sign of failure.
    EXPECT_EQ(SetWindowWord(w, 0, 0xBEEF), 0);
    EXPECT_EQ(SetWindowWord(w, 2, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(w, 0, 0xCAFE), 0xBEEF) << "returns the old value";
    EXPECT_EQ(GetWindowWord(w, 0), 0xCAFE);
    EXPECT_EQ(GetWindowWord(w, 2), 0x1234);
    struct Outside {
        int offset;
    };
    // Offset 3 is refused because a word there would need bytes 3 and 4, and 4 is already past the
    // end. A refused write returns 0, just like a write over a zero word, so only reading back
    // tells them apart.
    for (Outside o : {Outside{-2}, Outside{3}, Outside{4}, Outside{1000}}) {
        EXPECT_EQ(SetWindowWord(w, o.offset, 7), 0) << o.offset;
        EXPECT_EQ(GetWindowWord(w, o.offset), 0) << o.offset;
    }
    EXPECT_EQ(GetWindowWord(w, 2), 0x1234) << "writes outside the words change nothing";
    const Hwnd other = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowWord(other, 0), 0) << "each window has its own words";
}

TEST_F(Messages, DestroyTellsChildrenAndOwnedWindowsToo) {
    const Hwnd owner = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW);
    const Hwnd child = CreateWindow(wmtest::TestClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, owner, 5, 1);
    // WS_POPUP makes the same handle argument an owner instead of a parent, so this window is tied
    // to the other one without lying inside it.
    const Hwnd owned = CreateWindow(wmtest::TestClass(), "", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, owner, 0, 1);
    ASSERT_TRUE(child && owned);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetWindowId(child), 5);
    Rec().log.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    std::vector<Hwnd> destroyed;
    for (const auto& r : Rec().Only(WM_DESTROY)) destroyed.push_back(r.hwnd);
    // Owned windows go first, then the window itself, then its children. A parent's WM_DESTROY
    // therefore runs while its children still exist.
    EXPECT_EQ(destroyed, (std::vector<Hwnd>{owned, owner, child}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

}  // namespace

// A procedure may destroy its own window in answer to any message, also one sent
// from inside a platform call (a show, a move, a paint): the call finishes without
// touching the window that is gone, and the window is gone.
TEST_F(Messages, AWindowDestroyedWhileAPlatformCallSendsToItLeavesTheCallSafe) {
    // Each case pairs a platform call with the message, sent from within that call, on which the
    // procedure destroys the window.
    struct Case {
        const char* name;
        Message destroyOn;
        std::uint32_t style;
        std::function<void(Hwnd)> call;
    };
    const std::uint32_t hidden = WS_OVERLAPPEDWINDOW;
    const std::uint32_t shown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    const std::vector<Case> cases = {
        {"show maximised, destroyed on the position report", WM_WINDOWPOSCHANGED, hidden,
         [](Hwnd h) { ShowWindow(h, SW_SHOWMAXIMIZED); }},
        {"show minimised, destroyed on the position report", WM_WINDOWPOSCHANGED, hidden,
         [](Hwnd h) { ShowWindow(h, SW_SHOWMINIMIZED); }},
        {"show, destroyed on the position report", WM_WINDOWPOSCHANGED, hidden, [](Hwnd h) { ShowWindow(h, SW_SHOW); }},
        {"show, destroyed on WM_SHOWWINDOW", WM_SHOWWINDOW, hidden, [](Hwnd h) { ShowWindow(h, SW_SHOW); }},
        {"maximise a shown window, destroyed on the position report", WM_WINDOWPOSCHANGED, shown,
         [](Hwnd h) { ShowWindow(h, SW_SHOWMAXIMIZED); }},
        {"restore a maximised window, destroyed on the position report", WM_WINDOWPOSCHANGED, shown,
         [](Hwnd h) {
             ShowWindow(h, SW_SHOWMAXIMIZED);
             ShowWindow(h, SW_RESTORE);
         }},
        {"move and resize, destroyed on the position report", WM_WINDOWPOSCHANGED, shown,
         [](Hwnd h) { MoveWindow(h, 40, 50, 300, 200, true); }},
        {"move and resize, destroyed on WM_SIZE", WM_SIZE, shown, [](Hwnd h) { MoveWindow(h, 40, 50, 310, 210, true); }},
        {"update, destroyed on WM_PAINT", WM_PAINT, shown,
         [](Hwnd h) {
             // Without this UpdateWindow would send nothing, since the paint from creation has
             // already been handled. Passing false leaves out the erase, so WM_PAINT is what
             // matters here.
             InvalidateRect(h, nullptr, false);
             UpdateWindow(h);
         }},
        {"update, destroyed on WM_ERASEBKGND", WM_ERASEBKGND, shown,
         [](Hwnd h) {
             // Passing true asks for the background to be erased, so WM_ERASEBKGND arrives in the
             // middle of the paint and the window vanishes there.
             InvalidateRect(h, nullptr, true);
             UpdateWindow(h);
         }},
        {"disable, destroyed on WM_ENABLE", WM_ENABLE, shown, [](Hwnd h) { EnableWindow(h, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rec().Clear();
        const Hwnd w = wmtest::MakeWindow(c.style);
        ASSERT_NE(w, 0);
        // Whatever creation left waiting is handled first, so that it cannot set off the
        // destruction in place of the call being tested.
        pt::ProcessPendingMessages();
        bool armed = false;
        Rec().handler = [&](Hwnd h, Message m, WParam, LParam) -> std::optional<LResult> {
            if (armed && h == w && m == c.destroyOn) {
                // Disarmed before DestroyWindow, because destroying sends further messages to this
                // handler and one of them must not start a second destruction. Returning 0 then
                // counts as an answer, so no default handling follows for the lost window.
                armed = false;
                DestroyWindow(h);
                return 0;
            }
            return std::nullopt;
        };
        armed = true;
        c.call(w);
        // Anything the call left queued for the destroyed window is drained as well, and must do
        // no harm.
        pt::ProcessPendingMessages();
        EXPECT_FALSE(armed) << "the message was sent";
        EXPECT_FALSE(IsWindow(w));
        // The handler refers to locals of this pass, so the recorder is cleared before they go out
        // of scope.
        Rec().Clear();
    }
}
