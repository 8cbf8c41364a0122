// The painting model: invalidation schedules WM_PAINT, whose default handling
// erases with the class brush; scrolling and resizing of the client area.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::kBlack;
using wmtest::kGrey;
using wmtest::PixelOf;
using wmtest::Rec;

// A window with a grey class background is painted over in black, and the tests then look at which
// pixels have turned grey again. Invalidating, scrolling and resizing only mark parts as needing
// paint; the painting itself happens in ProcessPendingMessages, or at once in UpdateWindow. SetUp
// lets the first paint finish and clears the log, so message counts start from zero in each test.
class Painting : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        window = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
        ASSERT_NE(window, 0);
        pt::ProcessPendingMessages();
        Rec().log.clear();
    }
    Hwnd window = 0;
};

TEST_F(Painting, ShowingPaintsTheClassBackground) {
    Rect rc;
    GetClientRect(window, rc);
    // A popup without caption or border has no frame, so the client area is the full 200 by 100
    // and 199, 99 is its last pixel.
    EXPECT_EQ(rc, (Rect{0, 0, 200, 100}));
    EXPECT_EQ(PixelOf(window, 0, 0), kGrey);
    EXPECT_EQ(PixelOf(window, 199, 99), kGrey);
}

TEST_F(Painting, InvalidateOnlySchedulesAndTheLoopErasesJustThatPart) {
    wmtest::FillBlack(window, Rect{0, 0, 200, 100});
    const Rect part{10, 10, 30, 30};
    InvalidateRect(window, &part, true);
    EXPECT_EQ(Rec().Count(WM_PAINT), 0);
    EXPECT_EQ(PixelOf(window, 15, 15), kBlack);
    pt::ProcessPendingMessages();
    // The erase comes after WM_PAINT because it is sent while the paint is being handled, not when
    // the part is invalidated.
    EXPECT_EQ(Rec().Sequence({WM_PAINT, WM_ERASEBKGND}), (std::vector<Message>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(PixelOf(window, 15, 15), kGrey);
    EXPECT_EQ(PixelOf(window, 35, 35), kBlack) << "outside the invalid part nothing is drawn";
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_PAINT), 1) << "the paint validated the region";
}

TEST_F(Painting, InvalidateWithoutEraseSendsNoEraseBackground) {
    // A null rectangle stands for the whole client area. With false the old pixels stay, and the
    // paint goes ahead without an erase.
    InvalidateRect(window, nullptr, false);
    UpdateWindow(window);
    EXPECT_EQ(Rec().Count(WM_PAINT), 1) << "UpdateWindow paints at once";
    EXPECT_EQ(Rec().Count(WM_ERASEBKGND), 0);
}

TEST_F(Painting, UpdateWindowWithNothingInvalidSendsNothing) {
    UpdateWindow(window);
    EXPECT_EQ(Rec().Count(WM_PAINT), 0);
}

TEST_F(Painting, PaintHandlerSeesTheInvalidRectAndEraseOutcome) {
    PaintStruct seen;
    Rec().handler = [&](Hwnd h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m != WM_PAINT) return std::nullopt;
        // BeginPaint has the background erased and reports the invalid part. The pair also marks
        // that part as painted, so a handler that answers WM_PAINT itself needs both calls.
        BeginPaint(h, seen);
        EndPaint(h, seen);
        return 0;
    };
    const Rect part{20, 5, 60, 25};
    InvalidateRect(window, &part, true);
    UpdateWindow(window);
    EXPECT_EQ(seen.rcPaint, part);
    // The flag tells whether erasing is still left to the handler, so it is false once the class
    // brush has done the work.
    EXPECT_FALSE(seen.erase) << "the class brush erased it";
    EXPECT_EQ(PixelOf(window, 30, 10), kGrey);
}

TEST_F(Painting, DrawingOutsidePaintStaysUntilInvalidated) {
    wmtest::FillBlack(window, Rect{0, 0, 5, 5});
    // Nothing is invalid, so the loop has no reason to paint and the black square stays.
    pt::ProcessPendingMessages();
    EXPECT_EQ(PixelOf(window, 2, 2), kBlack) << "a GetDC drawing is not an invalidation";
    EXPECT_EQ(Rec().Count(WM_PAINT), 0);
}

TEST_F(Painting, ScrollWindowMovesPixelsAndRepaintsTheUncoveredStrip) {
    wmtest::FillBlack(window, Rect{0, 0, 100, 100});
    // The black columns 0 to 99 move to 10 to 109, so 105 is black, and 115 shows the grey that
    // was at 105. Only columns 0 to 9 become invalid.
    ScrollWindow(window, 10, 0, nullptr, nullptr);
    EXPECT_EQ(PixelOf(window, 105, 50), kBlack) << "pixels moved right";
    EXPECT_EQ(PixelOf(window, 115, 50), kGrey);
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(PixelOf(window, 5, 50), kGrey) << "the uncovered strip was erased";
    EXPECT_EQ(PixelOf(window, 15, 50), kBlack) << "moved pixels are not repainted";

    // The row now at 79 was at 99 before. Rows 80 to 99 are uncovered, and 85 is one of them.
    ScrollWindow(window, 0, -20, nullptr, nullptr);
    EXPECT_EQ(PixelOf(window, 50, 79), kBlack);
    pt::ProcessPendingMessages();
    EXPECT_EQ(PixelOf(window, 50, 85), kGrey) << "the bottom strip was uncovered";
}

TEST_F(Painting, ResizeKeepsOldPixelsUntilTheRepaintOfTheWholeClient) {
    wmtest::FillBlack(window, Rect{0, 0, 200, 100});
    // SWP_NOMOVE makes the zero position count for nothing, so only the size changes.
    SetWindowPos(window, 0, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    Rect rc;
    GetClientRect(window, rc);
    EXPECT_EQ(rc, (Rect{0, 0, 300, 150}));
    EXPECT_EQ(PixelOf(window, 50, 50), kBlack) << "the old pixels are kept";
    pt::ProcessPendingMessages();
    EXPECT_EQ(PixelOf(window, 50, 50), kGrey) << "and the whole client area repainted";
    EXPECT_EQ(PixelOf(window, 290, 140), kGrey);
}

// A client area that shrinks and grows back (scroll bars hidden and shown again)
// shows white where it grew until the repaint, never pixels from before the shrink.
TEST_F(Painting, ClientGrownBackShowsWhiteInTheRegainedStrip) {
    constexpr ColorRef kWhite = RGB(255, 255, 255);
    struct Case { int shrunkW, shrunkH; };
    // The three cases lose only width, only height, and both.
    for (const Case c : {Case{150, 100}, Case{200, 60}, Case{120, 40}}) {
        SCOPED_TRACE(std::to_string(c.shrunkW) + " x " + std::to_string(c.shrunkH));
        // Brings the window back to full size and lets it repaint, so each case starts from the
        // same state.
        SetWindowPos(window, 0, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
        pt::ProcessPendingMessages();
        wmtest::FillBlack(window, Rect{0, 0, 200, 100});
        SetWindowPos(window, 0, 0, 0, c.shrunkW, c.shrunkH, SWP_NOMOVE | SWP_NOZORDER);
        // No messages are handled between the shrink and the growth, so what shows now comes from
        // the resizing alone and not from a paint.
        SetWindowPos(window, 0, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(PixelOf(window, c.shrunkW - 1, c.shrunkH - 1), kBlack) << "the part kept throughout";
        // A corner can only turn white if its side was cut: at 200 x 60 the pixel 199, 0 never
        // left the client area.
        if (c.shrunkW < 200) {
            EXPECT_EQ(PixelOf(window, 199, 0), kWhite);
        }
        if (c.shrunkH < 100) {
            EXPECT_EQ(PixelOf(window, 0, 99), kWhite);
        }
        EXPECT_EQ(PixelOf(window, 199, 99), kWhite);
        pt::ProcessPendingMessages();
        EXPECT_EQ(PixelOf(window, 199, 99), kGrey) << "then the whole client area is repainted";
    }
}

// A window's own scroll bars hidden and shown within one message (a slide change):
// every change of the client area is announced with WM_SIZE, but an area that ends at
// the size it was painted at owes no repaint of what it kept, only of what it regained.
TEST_F(Painting, ScrollBarsThatEndAsTheyBeganLeaveOnlyTheRegainedPartToPaint) {
    // With both bars shown, the 200 by 100 window keeps a client area of 183 by 83.
    constexpr int kBar = 17;
    struct Step { int bar; bool shown; };
    struct Case {
        const char* name;
        bool barsBefore;
        std::vector<Step> steps;
        int sizeMessages;
        int paints;
        bool keptUntouched;   // the part of the client area kept throughout still shows black
    };
    // Bars that were there at first end up covering what their absence had uncovered, so no paint
    // is due. Bars that were absent leave two regained strips, handled in one paint. A bar hidden
    // for good changes the final size, so the whole client area is repainted, the kept part
    // included.
    const Case cases[] = {
        {"hidden and shown again", true, {{SB_VERT, false}, {SB_HORZ, false}, {SB_HORZ, true}, {SB_VERT, true}}, 4, 0, true},
        {"shown and hidden again", false, {{SB_HORZ, true}, {SB_VERT, true}, {SB_VERT, false}, {SB_HORZ, false}}, 4, 1, true},
        {"hidden, shown again in the other order", true, {{SB_HORZ, false}, {SB_VERT, false}, {SB_VERT, true}, {SB_HORZ, true}}, 4, 0, true},
        {"one hidden for good", true, {{SB_VERT, false}}, 1, 1, false},
        {"one hidden and shown again", true, {{SB_VERT, false}, {SB_VERT, true}}, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range decides whether a bar shows: 0 to 0 hides it, 0 to 50 brings it up.
        const int range = c.barsBefore ? 50 : 0;
        SetScrollRange(window, SB_HORZ, 0, range, true);
        SetScrollRange(window, SB_VERT, 0, range, true);
        // Painting is settled here, which makes this the size that the later steps are measured
        // against.
        pt::ProcessPendingMessages();
        Rect before;
        GetClientRect(window, before);
        ASSERT_EQ(before, c.barsBefore ? (Rect{0, 0, 200 - kBar, 100 - kBar}) : (Rect{0, 0, 200, 100}));
        wmtest::FillBlack(window, before);
        Rec().log.clear();

        for (const Step& step : c.steps) SetScrollRange(window, step.bar, 0, step.shown ? 50 : 0, true);
        // Counted before the loop runs, so WM_SIZE is sent during the change itself and not saved
        // up.
        EXPECT_EQ(Rec().Count(WM_SIZE), c.sizeMessages) << "each change of the client area is announced";
        pt::ProcessPendingMessages();
        EXPECT_EQ(Rec().Count(WM_PAINT), c.paints);
        EXPECT_EQ(Rec().Count(WM_ERASEBKGND), c.paints);
        Rect after;
        GetClientRect(window, after);
        const ColorRef kept = c.keptUntouched ? kBlack : kGrey;
        EXPECT_EQ(PixelOf(window, 0, 0), kept);
        // The last pixel of the smallest client area, 182, 82, is inside whichever bars are shown,
        // so it is part of what was kept.
        EXPECT_EQ(PixelOf(window, 200 - kBar - 1, 100 - kBar - 1), kept);
        // Without the vertical bar the width is 200 and column 199 lies in the regained strip.
        // With the bar in place there is no such strip to look at.
        if (after.width() > 200 - kBar) {
            EXPECT_EQ(PixelOf(window, after.width() - 1, 0), kGrey) << "the regained strip is painted";
        }
        if (after.height() > 100 - kBar) {
            EXPECT_EQ(PixelOf(window, 0, after.height() - 1), kGrey) << "the regained strip is painted";
        }
    }
}

// What was waiting to be painted before the bars came and went is still painted, and
// only that; an invalidation while they are away counts as well.
TEST_F(Painting, InvalidPartsSurviveScrollBarsThatEndAsTheyBegan) {
    SetScrollRange(window, SB_HORZ, 0, 50, true);
    SetScrollRange(window, SB_VERT, 0, 50, true);
    pt::ProcessPendingMessages();
    // The size of the client area with both bars shown, 200 - 17 by 100 - 17.
    wmtest::FillBlack(window, Rect{0, 0, 183, 83});
    const Rect early{10, 10, 20, 20};
    const Rect meanwhile{100, 40, 110, 50};
    InvalidateRect(window, &early, true);
    SetScrollRange(window, SB_VERT, 0, 0, true);
    SetScrollRange(window, SB_HORZ, 0, 0, true);
    // Invalidated while the client area is 200 by 100, but inside the part that remains once the
    // bars are back.
    InvalidateRect(window, &meanwhile, true);
    SetScrollRange(window, SB_HORZ, 0, 50, true);
    SetScrollRange(window, SB_VERT, 0, 50, true);
    Rec().log.clear();
    pt::ProcessPendingMessages();
    // One paint takes care of both parts together.
    EXPECT_EQ(Rec().Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(PixelOf(window, 15, 15), kGrey);
    EXPECT_EQ(PixelOf(window, 105, 45), kGrey);
    // This point lies between the two parts, inside the rectangle that would enclose both. It
    // stays black only if the parts are kept separate and not merged into one big rectangle.
    EXPECT_EQ(PixelOf(window, 50, 30), kBlack) << "nothing else is repainted";
}

TEST_F(Painting, BusyWaitShowsWhatIsDrawnAndPaintsOnlyAfterwards) {
    // Leaves a paint outstanding. The drawing that follows does not cancel it, so the black is
    // erased once the loop gets to run.
    InvalidateRect(window, nullptr, true);
    wmtest::FillBlack(window, Rect{0, 0, 200, 100});   // drawn straight after showing, like a title picture
    HoldTicks(3000);
    PollStep();
    EXPECT_EQ(Rec().Count(WM_PAINT), 0) << "no message is handled during a busy wait";
    EXPECT_EQ(PixelOf(window, 50, 50), kBlack);
    pt::ProcessPendingMessages();
    EXPECT_EQ(Rec().Count(WM_PAINT), 1) << "the loop paints what became invalid";
    EXPECT_EQ(PixelOf(window, 50, 50), kGrey);
}

TEST_F(Painting, EraseInTheProcedureReplacesTheDefault) {
    Rec().handler = [](Hwnd h, Message m, WParam wp, LParam) -> std::optional<LResult> {
        if (m != WM_ERASEBKGND) return std::nullopt;
        Rect rc;
        GetClientRect(h, rc);
        // wParam carries the surface to draw on. The brush is a stock object and is not deleted.
        FillRect(static_cast<Hdc>(wp), rc, GetStockObject(BLACK_BRUSH));
        // A nonzero answer says the background is done, so the grey class brush is not applied on
        // top of the black.
        return 1;
    };
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
    EXPECT_EQ(PixelOf(window, 100, 50), kBlack);
}

}  // namespace
