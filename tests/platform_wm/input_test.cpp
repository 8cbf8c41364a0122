// Keys, mouse, focus, capture and cursors as they reach window procedures.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <functional>

#include "platform/resources.h"
#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

// Feeds simulated keys and mouse actions to a visible window and checks the messages that Rec()
// logged, along with the focus, capture and cursor state. SetUp drains and clears the messages
// from creating the window, so each test begins with an empty log. Tests that need a second window
// make it themselves and destroy it before they end.
class Input : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        window = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
        pt::ProcessPendingMessages();
        Rec().log.clear();
    }
    Hwnd window = 0;
};

TEST_F(Input, KeysArriveAsVirtualKeysDownThenUp) {
    struct Case {
        WParam vk;
        const char* name;
    };
    // Letters and digits use their character codes as virtual keys. F10 and Alt are in the list
    // because they too must arrive as plain WM_KEYDOWN and WM_KEYUP.
    for (Case c : {Case{VK_F1, "F1"}, Case{VK_F6, "F6"}, Case{VK_RETURN, "Enter"}, Case{VK_ESCAPE, "Esc"}, Case{'A', "A"},
                   Case{'7', "7"}, Case{VK_F10, "F10"}, Case{VK_MENU, "Alt"}}) {
        Rec().log.clear();
        pt::KeyStroke(window, c.vk);
        const auto downs = Rec().Only(WM_KEYDOWN);
        const auto ups = Rec().Only(WM_KEYUP);
        ASSERT_EQ(downs.size(), 1u) << c.name;
        ASSERT_EQ(ups.size(), 1u) << c.name;
        EXPECT_EQ(downs[0].wParam, c.vk) << c.name;
        EXPECT_EQ(ups[0].wParam, c.vk) << c.name;
    }
    Rec().log.clear();
    // The key is named by its capital letter, but without Shift the character it gives is the
    // small one.
    pt::KeyStroke(window, 'Q');
    const auto chars = Rec().Only(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, 'q') << "text keys also give WM_CHAR";
}

TEST_F(Input, MouseGivesClientCoordinatesAndDoubleClicksPerClassStyle) {
    pt::MouseInput(window, WM_MOUSEMOVE, 12, 34);
    pt::Click(window, 50, 60);
    pt::MouseInput(window, WM_LBUTTONDBLCLK, 50, 60);
    EXPECT_EQ(Rec().Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<Message>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}));
    const auto move = Rec().Only(WM_MOUSEMOVE)[0];
    // The low word of lParam holds x and the high word holds y, both relative to the client area.
    EXPECT_EQ(LOWORD(move.lParam), 12);
    EXPECT_EQ(HIWORD(move.lParam), 34);
    EXPECT_EQ(Rec().Only(WM_LBUTTONDOWN)[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_GE(Rec().Count(WM_SETCURSOR), 3) << "each mouse message is preceded by WM_SETCURSOR";
}

TEST_F(Input, CapturedMouseKeepsReportingOutsideWithSignedCoordinates) {
    const Hwnd other = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
    SetCapture(window);
    EXPECT_EQ(GetCapture(), window);
    Rec().log.clear();
    pt::MouseInput(window, WM_MOUSEMOVE, -5, 400);
    const auto moves = Rec().Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // A negative coordinate is stored in 16 bits: -5 becomes 65531 in the low word, and only the
    // signed cast turns it back.
    EXPECT_EQ(static_cast<std::int16_t>(LOWORD(moves[0].lParam)), -5);
    EXPECT_EQ(HIWORD(moves[0].lParam), 400);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    DestroyWindow(other);
}

TEST_F(Input, FocusMovesWithKillAndSetFocus) {
    const Hwnd other = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
    SetFocus(window);
    // Cleared after the first SetFocus so that only the move to the other window is counted.
    Rec().log.clear();
    EXPECT_EQ(SetFocus(other), window);
    EXPECT_EQ(GetFocus(), other);
    const auto kill = Rec().Only(WM_KILLFOCUS);
    const auto set = Rec().Only(WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(kill[0].hwnd, window);
    // Each message names the other party: WM_KILLFOCUS carries the window gaining the focus,
    // WM_SETFOCUS the one losing it.
    EXPECT_EQ(kill[0].wParam, other);
    EXPECT_EQ(set[0].hwnd, other);
    EXPECT_EQ(set[0].wParam, window);
    DestroyWindow(other);
    // The focus does not fall back to the window that had it before.
    EXPECT_EQ(GetFocus(), 0) << "a destroyed window loses the focus";
}

TEST_F(Input, KeysTypedIntoAnActiveWindowWithNothingFocusedReachIt) {
    SetFocus(window);
    // Activated when shown, as by a window manager, without the program giving it the focus.
    const Hwnd other = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 100, 100);
    pt::ProcessPendingMessages();
    // The rest of the test depends on this: the new window is active although the program last
    // gave the focus to the first one.
    ASSERT_EQ(GetActiveWindow(), other);
    Rec().log.clear();
    // Unlike KeyStroke this names no target, so the result shows where the key is routed.
    pt::KeyStrokeAtKeyboard(VK_F1);
    const auto ups = Rec().Only(WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, other);
    EXPECT_EQ(ups[0].wParam, VK_F1);
    EXPECT_EQ(Rec().Count(WM_KEYDOWN), 1);

    // Once something in it has the focus, the key goes there only.
    SetFocus(other);
    Rec().log.clear();
    pt::KeyStrokeAtKeyboard(VK_F1);
    // A second WM_KEYUP would mean the key was delivered both to the focused window and through
    // the active one.
    EXPECT_EQ(Rec().Count(WM_KEYUP), 1);
    DestroyWindow(other);
}

TEST_F(Input, CursorsStandardAndRegistered) {
    const Hcursor arrow = LoadCursor(0, IDC_ARROW);
    const Hcursor wait = LoadCursor(0, IDC_WAIT);
    EXPECT_NE(arrow, 0);
    EXPECT_NE(wait, 0);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow) << "standard shapes are shared";
    EXPECT_EQ(LoadCursor(1, 999), 0) << "no such resource";
    // A program's cursor must be registered under its number before LoadCursor can find it; 999
    // above was not.
    RegisterCursor(777, ImageResource{2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}, 1, 1});
    const Hcursor own = LoadCursor(1, 777);
    ASSERT_NE(own, 0);
    // SetCursor returns the cursor it replaces, so each check below depends on the call before it.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(SetCursor(own), wait);
    // ShowCursor returns the new count, which starts at 0: up to 1, then back to 0.
    EXPECT_EQ(ShowCursor(true), 1);
    EXPECT_EQ(ShowCursor(false), 0);
    // This cursor is still the current one when it is destroyed, which is why the last SetCursor
    // has no previous cursor to return.
    EXPECT_TRUE(DestroyCursor(own));
    EXPECT_FALSE(DestroyCursor(arrow)) << "standard shapes stay";
    EXPECT_EQ(SetCursor(arrow), 0) << "the destroyed cursor is no longer current";
}

// What the window system is told to show over every window: nothing (each window's
// own cursor), the hourglass while the wait cursor is current, a blank while the
// show count is below zero; and nothing again once both are undone.
TEST_F(Input, TheHourglassAndTheHiddenCursorCoverEveryWindowUntilUndone) {
    const Hcursor arrow = LoadCursor(0, IDC_ARROW);
    const Hcursor wait = LoadCursor(0, IDC_WAIT);
    // Qt returns a null pointer when no override cursor is set; -1 stands for that here.
    auto shown = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? static_cast<int>(c->shape()) : -1;
    };
    const int none = -1, hourglass = Qt::WaitCursor, blank = Qt::BlankCursor;
    struct Step {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // The steps run in order on shared state. The show count goes from 0 to 1, back to 0, then to
    // -1, where the blank wins even over the wait cursor. Raising it to 0 uncovers the hourglass
    // chosen while hidden, and the arrow then clears it.
    const Step steps[] = {
        {"arrow", [&] { SetCursor(arrow); }, none},
        {"busy: wait cursor", [&] { SetCursor(wait); }, hourglass},
        {"busy: shown", [] { ShowCursor(true); }, hourglass},
        {"done: arrow back", [&] { SetCursor(arrow); }, none},
        {"done: count back", [] { ShowCursor(false); }, none},
        {"hidden", [] { ShowCursor(false); }, blank},
        {"wait cursor while hidden", [&] { SetCursor(wait); }, blank},
        {"shown again", [] { ShowCursor(true); }, hourglass},
        {"arrow", [&] { SetCursor(arrow); }, none},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shown(), step.expected) << step.what;
    }
}

}  // namespace
