// Window geometry and state: WM_WINDOWPOSCHANGED for every change and none for
// no change, scroll bars taking room from the client area, minimise and maximise.
#include <gtest/gtest.h>

#include <functional>

#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

// Changes windows through the program's calls, through system commands and through a simulated
// window manager, then compares the resulting rectangles with the messages recorded by Rec().
// Tests usually drain pending messages and clear the log before the step they measure, so messages
// from creating the window are not counted. KeepPositions adds copies of the position records to
// that log.
class Geometry : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
    }
    // WM_WINDOWPOSCHANGED's record lives only during the message: keep copies.
    void KeepPositions() {
        // The list is static and may still hold positions from an earlier test.
        lastPos.clear();
        previous = Rec().handler;
        // Wraps the handler in place, storing the position first and then passing the message on.
        // Returning nullopt leaves the message to the default handling. The lambda reads previous
        // on each message, so a test may replace previous after this call.
        Rec().handler = [this](Hwnd h, Message m, WParam w, LParam l) -> std::optional<LResult> {
            if (m == WM_WINDOWPOSCHANGED) lastPos.push_back(*reinterpret_cast<const WindowPos*>(l));
            return previous ? previous(h, m, w, l) : std::nullopt;
        };
    }
    static inline std::vector<WindowPos> lastPos;
    // The handler KeepPositions wrapped, or the one a test puts there; empty means there is
    // nothing to pass on to.
    wmtest::Handler previous;
};

TEST_F(Geometry, SetWindowPosReportsTheOuterRectangleOnce) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 240, 180);
    pt::ProcessPendingMessages();
    Rect r;
    GetWindowRect(w, r);
    // A Rect holds edges, not sizes: 20 + 240 = 260 and 30 + 180 = 210.
    EXPECT_EQ(r, (Rect{20, 30, 260, 210})) << "created at the outer rectangle asked for";
    KeepPositions();
    Rec().log.clear();
    SetWindowPos(w, 0, 50, 60, 300, 200, SWP_NOZORDER);
    pt::ProcessPendingMessages();
    ASSERT_EQ(lastPos.size(), 1u);
    EXPECT_EQ(lastPos[0].hwnd, w);
    // The message carries width and height, while the Rect checked below carries edges: 50 + 300 =
    // 350 and 60 + 200 = 260.
    EXPECT_EQ((std::vector<int>{lastPos[0].x, lastPos[0].y, lastPos[0].cx, lastPos[0].cy}), (std::vector<int>{50, 60, 300, 200}));
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{50, 60, 350, 260}));
    EXPECT_EQ(Rec().Sequence({WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<Message>{WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}))
        << "the default handling turns the change into WM_MOVE and WM_SIZE";

    Rec().log.clear();
    // The same geometry is asked for through both calls; neither may send a report.
    SetWindowPos(w, 0, 50, 60, 300, 200, SWP_NOZORDER);
    MoveWindow(w, 50, 60, 300, 200, false);
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_WINDOWPOSCHANGED), 0) << "no change, no report";
}

TEST_F(Geometry, HandlerSettingThePositionItWasToldDoesNotLoop) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pt::ProcessPendingMessages();
    int reports = 0;
    // Answers the report by asking for the very geometry it was told. The nested SetWindowPos
    // finds nothing changed in place or size, so even with SWP_FRAMECHANGED it must not send
    // another report. Returning 0 also keeps the message from the default handling.
    Rec().handler = [&](Hwnd h, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m != WM_WINDOWPOSCHANGED) return std::nullopt;
        ++reports;
        const WindowPos wp = *reinterpret_cast<const WindowPos*>(l);
        SetWindowPos(h, 0, wp.x, wp.y, wp.cx, wp.cy, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        UpdateWindow(h);
        return 0;
    };
    SetWindowPos(w, 0, 70, 80, 250, 150, SWP_NOZORDER);
    pt::ProcessPendingMessages();
    EXPECT_EQ(reports, 1);
    // Here the change starts outside the program, and the handler echoes it as before. The edges
    // become 90 + 260 = 350 and 100 + 170 = 270.
    pt::WindowManagerMove(w, 90, 100, 260, 170);
    pt::ProcessPendingMessages();
    EXPECT_EQ(reports, 2) << "a move by the window manager is reported too";
    Rect r;
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{90, 100, 350, 270}));
}

TEST_F(Geometry, HandlerMovingElsewhereGetsOneMoreReport) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pt::ProcessPendingMessages();
    KeepPositions();
    bool moved = false;
    // Set after KeepPositions, which would otherwise overwrite it. The wrapper stores each
    // position before calling this, so the list holds the outer move to 40, 40 first and the
    // nested move to 5, 6 second. The flag limits the nested move to the first report.
    previous = [&](Hwnd h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_WINDOWPOSCHANGED && !moved) {
            moved = true;
            // SWP_NOSIZE makes the two zeros for the size ignored.
            SetWindowPos(h, 0, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return std::nullopt;
    };
    SetWindowPos(w, 0, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pt::ProcessPendingMessages();
    ASSERT_EQ(lastPos.size(), 2u);
    EXPECT_EQ(lastPos[1].x, 5);
    Rect r;
    GetWindowRect(w, r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
}

TEST_F(Geometry, ScrollRangesShowAndHideBarsAndChangeTheClientArea) {
    // A pop-up without caption or border, so only the scroll bars take room from the client area.
    const Hwnd w = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 200, 150);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    Rect rc;
    GetClientRect(w, rc);
    // The vertical bar costs width and the horizontal bar costs height; one metric serves for
    // both.
    EXPECT_EQ(rc, (Rect{0, 0, static_cast<std::int16_t>(200 - bar), static_cast<std::int16_t>(150 - bar)}));
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 100)) << "a window made with a bar starts at 0..100";

    Rec().log.clear();
    // An empty range removes the vertical bar only, so the width returns to 200 while the
    // horizontal bar still takes its height.
    SetScrollRange(w, SB_VERT, 0, 0, true);
    GetClientRect(w, rc);
    EXPECT_EQ(rc.width(), 200) << "range 0..0 hides the bar, the client grows";
    const auto sizes = Rec().Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE carries the new client width in the low word of lParam.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 200);
    SetScrollRange(w, SB_HORZ, 0, 0, true);
    GetClientRect(w, rc);
    EXPECT_EQ(rc, (Rect{0, 0, 200, 150}));

    // A range that is not empty brings the bar back, and the client gives up the height again.
    SetScrollRange(w, SB_HORZ, 0, 50, true);
    GetClientRect(w, rc);
    EXPECT_EQ(rc.height(), 150 - bar);
    Rect outer;
    GetWindowRect(w, outer);
    EXPECT_EQ(outer.width(), 200) << "the outer size stays";
}

TEST_F(Geometry, ScrollPositionIsClampedAndMovedOnlyByTheProgram) {
    const Hwnd w = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 150);
    SetScrollRange(w, SB_VERT, 0, 40, true);
    // The position goes from 0 to 10, then 99 is cut to the top of the range, 40, and last it is
    // set back to 10 for the steps below. Each call returns the position before it.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 10, true), 0);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, true), 10) << "returns the old position";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 40) << "clamped to the range";
    SetScrollPos(w, SB_VERT, 10, true);

    Rec().log.clear();
    // One click on an arrow sends two messages: the action, then SB_ENDSCROLL. No handler answers
    // them, so the position stays at 10.
    pt::ScrollBarAction(w, SB_VERT, SB_LINEDOWN);
    auto scrolls = Rec().Only(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].wParam, SB_LINEDOWN);
    EXPECT_EQ(scrolls[1].wParam, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10) << "the bar does not move its thumb by itself";

    Rec().log.clear();
    // A drag sends SB_THUMBTRACK, SB_THUMBPOSITION and SB_ENDSCROLL in that order. The first two
    // carry the thumb's place in the low word of lParam, and the code itself is in wParam.
    pt::DragScrollThumb(w, SB_VERT, 30);
    scrolls = Rec().Only(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].wParam, SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(scrolls[0].lParam), 30);
    EXPECT_EQ(scrolls[1].wParam, SB_THUMBPOSITION);
    EXPECT_EQ(LOWORD(scrolls[1].lParam), 30);
    EXPECT_EQ(scrolls[2].wParam, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);

    // Only the final SB_THUMBPOSITION is acted on. Returning nullopt lets the message go on after
    // the handler has placed the thumb.
    Rec().handler = [](Hwnd h, Message m, WParam wp, LParam lp) -> std::optional<LResult> {
        if (m == WM_VSCROLL && wp == SB_THUMBPOSITION) SetScrollPos(h, SB_VERT, LOWORD(lp), true);
        return std::nullopt;
    };
    pt::DragScrollThumb(w, SB_VERT, 25);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 25) << "the program placed it";
}

TEST_F(Geometry, AWindowMadeWithoutBarsGetsAWorkingBarFromItsFirstRange) {
    const Hwnd w = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    Rect rc;
    GetClientRect(w, rc);
    EXPECT_EQ(rc, (Rect{0, 0, 200, 150}));

    // The window style has no WS_VSCROLL; setting a range that is not empty is what creates the
    // bar.
    SetScrollRange(w, SB_VERT, 0, 20, true);
    SetScrollPos(w, SB_VERT, 5, true);
    GetClientRect(w, rc);
    EXPECT_EQ(rc.width(), 200 - GetSystemMetrics(SM_CXVSCROLL)) << "the bar takes its room";

    Rec().log.clear();
    // Dragging to 35 is cut to 20, the top of the range, so the new bar must already know that
    // range. With no handler placing the thumb, the position stays at 5.
    pt::DragScrollThumb(w, SB_VERT, 35);
    const auto scrolls = Rec().Only(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].wParam, SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(scrolls[0].lParam), 20) << "the bar has the range the program gave before it was shown";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
}

TEST_F(Geometry, ShowStatesAndTheirSystemCommands) {
    const Hwnd w = wmtest::MakeWindow();
    pt::ProcessPendingMessages();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w)) << "the default handling carries out SC_MINIMIZE";
    // A single restore leads from minimised straight to the normal state, although the window was
    // maximised before it was minimised.
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    // Drained and cleared so that the sequence below holds only what closing causes.
    pt::ProcessPendingMessages();
    Rec().log.clear();
    // The default handling turns SC_CLOSE into WM_CLOSE, and that into destruction, all before
    // SendMessage returns; hence no draining before the checks.
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Rec().Sequence({WM_CLOSE, WM_DESTROY}), (std::vector<Message>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Geometry, MaximiseIsReportedWhileTheCommandRunsAndRestoreReturnsToTheNormalPlace) {
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 30, 320, 210);
    pt::ProcessPendingMessages();
    KeepPositions();
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Checked before pending messages are processed: a report that waited for the window system
    // would not be in the list yet.
    ASSERT_EQ(lastPos.size(), 1u) << "reported before the system command returns, not later";
    Rect r;
    GetWindowRect(w, r);
    EXPECT_EQ((std::vector<int>{lastPos[0].x, lastPos[0].y, lastPos[0].cx, lastPos[0].cy}),
              (std::vector<int>{r.left, r.top, r.width(), r.height()}));
    // The maximised size depends on the screen, so the test compares the report with the window's
    // own rectangle and asks only that it grew.
    EXPECT_GT(r.width(), 320);
    pt::ProcessPendingMessages();
    Rect settled;
    GetWindowRect(w, settled);
    EXPECT_EQ(settled, r) << "the window system confirmed what was reported";
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    pt::ProcessPendingMessages();
    GetWindowRect(w, r);
    // Restored to the rectangle from before the maximise: 50 + 320 = 370 and 30 + 210 = 240.
    EXPECT_EQ(r, (Rect{50, 30, 370, 240}));
}

TEST_F(Geometry, FirstShownMaximisedRestoresToTheRectangleItWasMadeWith) {
    // Made without WS_VISIBLE, so the window has never been shown at its normal size when it is
    // maximised. The rectangle to restore can only come from its creation.
    const Hwnd w = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW, 50, 30, 320, 210);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    pt::ProcessPendingMessages();
    EXPECT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    pt::ProcessPendingMessages();
    Rect r;
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{50, 30, 370, 240})) << "the frame drawn meanwhile does not grow it";
}

TEST_F(Geometry, WindowManagerStateChangesArriveAsSystemCommands) {
    const Hwnd w = wmtest::MakeWindow();
    pt::ProcessPendingMessages();
    std::vector<std::pair<WParam, bool>> seen;   // command, and whether the state was applied already
    Rec().handler = [&](Hwnd h, Message m, WParam wp, LParam) -> std::optional<LResult> {
        // The state is read while the command is being delivered. Returning nullopt then lets the
        // default handling carry the command out, which is why IsZoomed is true afterwards.
        if (m == WM_SYSCOMMAND) seen.emplace_back(wp, IsZoomed(h));
        return std::nullopt;
    };
    pt::WindowManagerSetState(w, SW_SHOWMAXIMIZED);
    pt::ProcessPendingMessages();
    EXPECT_TRUE(IsZoomed(w));
    pt::WindowManagerSetState(w, SW_RESTORE);
    pt::ProcessPendingMessages();
    EXPECT_FALSE(IsZoomed(w));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(SC_MAXIMIZE, false)) << "the program sees the old state first";
    EXPECT_EQ(seen[1].first, SC_RESTORE);

    seen.clear();
    // ShowWindow changes the state directly, without a WM_SYSCOMMAND, so a program reacting to
    // that command does not hear its own calls.
    ShowWindow(w, SW_SHOWMAXIMIZED);
    pt::ProcessPendingMessages();
    EXPECT_TRUE(seen.empty()) << "the program's own changes are not echoed";
}

TEST_F(Geometry, CloseBoxAsksTheProgramWhichMayRefuse) {
    const Hwnd w = wmtest::MakeWindow();
    // Returning 0 keeps WM_CLOSE from the default handling, which would destroy the window.
    Rec().handler = [](Hwnd, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_CLOSE) return 0;   // refused
        return std::nullopt;
    };
    pt::WindowManagerClose(w);
    EXPECT_EQ(Rec().Count(WM_SYSCOMMAND), 1);
    EXPECT_EQ(Rec().Count(WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(w));
    // With no handler in the way, the same request runs through to the destruction.
    Rec().handler = nullptr;
    pt::WindowManagerClose(w);
    EXPECT_FALSE(IsWindow(w));
}

// A pop-up with a caption and nothing else (the toolbox) has no Close, no minimised or
// maximised state and no sizing border: what a window manager does to it anyway only
// hides it, or is undone, and the program's next show brings it back.
TEST_F(Geometry, AWindowWithoutCloseMinimiseOrMaximiseIsOnlyHiddenByTheWindowManager) {
    const Hwnd owner = wmtest::MakeWindow();
    const Hwnd w = CreateWindow(wmtest::TestClass(), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 40, 120, 80, owner,
                                0, 1);
    pt::ProcessPendingMessages();
    // Each way starts from a visible window, and the show at the end of the loop restores that for
    // the next one.
    const struct {
        const char* what;
        std::function<void()> takeAway;
    } ways[] = {
        {"closed", [w] { pt::WindowManagerClose(w); }},
        {"iconified", [w] { pt::WindowManagerSetState(w, SW_SHOWMINIMIZED); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Rec().log.clear();
        way.takeAway();
        pt::ProcessPendingMessages();
        EXPECT_TRUE(IsWindow(w));
        EXPECT_FALSE(IsWindowVisible(w));
        EXPECT_FALSE(IsIconic(w));
        // Neither message may arrive: the window is hidden without the program being asked.
        EXPECT_EQ(Rec().Count(WM_SYSCOMMAND) + Rec().Count(WM_CLOSE), 0) << "nothing for the program to carry out";
        ShowWindow(w, SW_SHOW);
        pt::ProcessPendingMessages();
        EXPECT_TRUE(IsWindowVisible(w)) << "the next show brings it back";
    }

    // Iconified along with its owner, it comes back with the owner, not before.
    pt::WindowManagerSetState(owner, SW_SHOWMINIMIZED);
    pt::WindowManagerSetState(w, SW_SHOWMINIMIZED);
    pt::ProcessPendingMessages();
    // While the owner is minimised a show has no visible effect; the window appears once both have
    // been restored.
    ShowWindow(w, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(w));
    pt::WindowManagerSetState(owner, SW_RESTORE);
    pt::WindowManagerSetState(w, SW_RESTORE);
    pt::ProcessPendingMessages();
    EXPECT_TRUE(IsWindowVisible(w));

    Rec().log.clear();
    // The maximise is undone without a system command, leaving 30 + 120 = 150 and 40 + 80 = 120.
    pt::WindowManagerSetState(w, SW_SHOWMAXIMIZED);
    pt::ProcessPendingMessages();
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(Rec().Count(WM_SYSCOMMAND), 0);
    Rect r;
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{30, 40, 150, 120})) << "a maximise is undone";
    // The place is taken but the size asked for, 300 by 200, is not. The window keeps 120 by 80,
    // which gives 60 + 120 = 180 and 70 + 80 = 150.
    pt::WindowManagerMove(w, 60, 70, 300, 200);
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{60, 70, 180, 150})) << "moved, but not resized, by the window manager";
    // SWP_NOMOVE makes the zeros for the place ignored, so the window grows from 60, 70 to 60 +
    // 140 = 200 and 70 + 90 = 160.
    SetWindowPos(w, 0, 0, 0, 140, 90, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(w, r);
    EXPECT_EQ(r, (Rect{60, 70, 200, 160})) << "resized by the program";
}

// No window manager frames a window without a title bar: a pop-up with a dialog
// frame (the title window) draws it itself, inside the outer rectangle it was given.
TEST_F(Geometry, APopUpWithADialogFrameAndNoCaptionHasItsFrameInsideItsRectangle) {
    // The frame is the width on one side and counts twice in each direction. With 4, the client is
    // 322 by 202 and starts at 154, 134 on the screen; with 0 it fills the outer rectangle.
    const struct {
        const char* what;
        std::uint32_t style;
        int frame;
    } cases[] = {{"dialog frame", WS_POPUP | WS_DLGFRAME, 4}, {"no frame", WS_POPUP, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Hwnd w = wmtest::MakeWindow(c.style | WS_VISIBLE, 150, 130, 330, 210);
        pt::ProcessPendingMessages();
        Rect outer, client;
        GetWindowRect(w, outer);
        GetClientRect(w, client);
        EXPECT_EQ(outer, (Rect{150, 130, 480, 340}));
        EXPECT_EQ(client.width(), 330 - 2 * c.frame);
        EXPECT_EQ(client.height(), 210 - 2 * c.frame);
        Point origin{0, 0};
        ClientToScreen(w, origin);
        EXPECT_EQ(origin.x, 150 + c.frame);
        EXPECT_EQ(origin.y, 130 + c.frame);
        DestroyWindow(w);
    }
}

TEST_F(Geometry, ChildWindowsUseParentClientCoordinates) {
    const Hwnd parent = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 100, 50, 200, 150);
    // Placed relative to the parent's client area. The parent has no frame, so its client starts
    // at 100, 50 and the child lies at 110, 70 on the screen, reaching to 140, 110.
    const Hwnd child = CreateWindow(wmtest::TestClass(), "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, 7, 1);
    Rect r;
    GetClientRect(child, r);
    EXPECT_EQ(r, (Rect{0, 0, 30, 40}));
    GetWindowRect(child, r);
    EXPECT_EQ(r, (Rect{110, 70, 140, 110}));
    Point p{0, 0};
    ClientToScreen(child, p);
    EXPECT_EQ(p, (Point{110, 70}));
    // Going back through the parent returns the 10, 20 the child was created with.
    ScreenToClient(parent, p);
    EXPECT_EQ(p, (Point{10, 20}));
}

}  // namespace
