// Replaying and discarding the stroke list in the main window.
#include "annotation/strokes.h"
#include "app/app_env.h"
#include "platform/gdi.h"

namespace apptest {
namespace {

using annotation::StrokeEntry;
using platform::ColorRef;

// Paints recorded pen strokes into the main window and judges the result by reading back single
// pixels. The list under test is a global memory block and a count in the shared app::State, and
// Record fills both directly instead of going through mouse input. Start has to come first because
// the drawing helpers need a live window_. Where replay is called directly, Clear first gives the
// client area a known grey, so a pixel that was left alone can be told from a painted one.
constexpr ColorRef kBlue = platform::RGB(0, 0, 255);
constexpr ColorRef kRed = platform::RGB(255, 0, 0);
constexpr ColorRef kGrey = platform::RGB(192, 192, 192);

// The width sits in the high byte of its word, so 9 is stored as 0x0900. The colour is split into
// its upper and lower 16 bits, in that order.
StrokeEntry Entry(bool start, int width, ColorRef colour, int x, int y) {
    return StrokeEntry{start ? annotation::kStrokeStart : annotation::kStrokeContinue,
                       static_cast<std::uint16_t>(width << 8), static_cast<std::uint16_t>(colour >> 16),
                       static_cast<std::uint16_t>(colour & 0xFFFF), static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y)};
}

class Strokes : public AppEnv {
protected:
    // Overwrites the block handle without looking at the old one, so a test that records twice
    // calls DiscardStrokes in between.
    void Record(const std::vector<StrokeEntry>& entries) {
        app::AppState& s = app::State();
        s.strokeBlock = platform::GlobalAlloc(platform::GHND, entries.size() * sizeof(StrokeEntry));
        platform::GlobalLockGuard lock(s.strokeBlock);
        std::copy(entries.begin(), entries.end(), lock.get<StrokeEntry>());
        s.strokeCount = static_cast<std::uint32_t>(entries.size());
    }
    ColorRef Pixel(int x, int y) {
        const platform::Hdc hdc = platform::GetDC(window_);
        const ColorRef c = platform::GetPixel(hdc, x, y);
        platform::ReleaseDC(window_, hdc);
        return c;
    }
    void Clear() {
        const platform::Hdc hdc = platform::GetDC(window_);
        platform::Rect r;
        platform::GetClientRect(window_, r);
        platform::FillRect(hdc, r, platform::GetStockObject(platform::LTGRAY_BRUSH));
        platform::ReleaseDC(window_, hdc);
    }
};

TEST_F(Strokes, ReplayDrawsEachPolylineWithItsStartPen) {
    Start();
    Clear();
    // The continuation entries of the first polyline carry a red 9-pixel pen on purpose, so that
    // using their values instead of the start entry's would show.
    Record({Entry(true, 1, kBlue, 10, 20), Entry(false, 9, kRed, 40, 20), Entry(false, 9, kRed, 40, 50),
            Entry(true, 1, kRed, 60, 10), Entry(false, 1, kRed, 60, 40)});
    annotation::ReplayStrokes(window_);
    EXPECT_EQ(Pixel(25, 20), kBlue) << "width and colour come from the start entry";
    EXPECT_EQ(Pixel(40, 35), kBlue);
    // Three rows below the line at y = 20: a 9-pixel pen would reach this point, a 1-pixel pen
    // does not.
    EXPECT_EQ(Pixel(25, 23), kGrey) << "a 1-pixel pen, not the continuation's 9";
    EXPECT_EQ(Pixel(60, 25), kRed);
    EXPECT_EQ(Pixel(50, 15), kGrey) << "no segment between two polylines";
}

TEST_F(Strokes, ALoneOrLastStartDrawsNothing) {
    Start();
    Clear();
    Record({Entry(true, 5, kBlue, 30, 30)});
    annotation::ReplayStrokes(window_);
    EXPECT_EQ(Pixel(30, 30), kGrey);

    annotation::DiscardStrokes();
    Record({Entry(true, 1, kBlue, 10, 10), Entry(false, 1, kBlue, 20, 10), Entry(true, 5, kRed, 50, 50)});
    annotation::ReplayStrokes(window_);
    EXPECT_EQ(Pixel(15, 10), kBlue);
    EXPECT_EQ(Pixel(50, 50), kGrey);
}

TEST_F(Strokes, ACountBeyondTheBlockIsNotFollowed) {
    Start();
    Clear();
    Record({Entry(true, 1, kBlue, 10, 10), Entry(false, 1, kBlue, 20, 10)});
    app::State().strokeCount = 5000;   // damaged count: the block holds two entries
    annotation::ReplayStrokes(window_);
    // The valid segment must still appear, so dropping the whole list because of its count would
    // fail here.
    EXPECT_EQ(Pixel(15, 10), kBlue);
}

TEST_F(Strokes, DiscardFreesTheBlockAndAnUnreadableListIsDiscarded) {
    Start();
    // Taken after Start, so blocks allocated while the window was made are already in the
    // baseline.
    const std::size_t blocks = platform::GlobalBlockCount();
    Record({Entry(true, 1, kBlue, 10, 10), Entry(false, 1, kBlue, 20, 10)});
    annotation::DiscardStrokes();
    EXPECT_EQ(app::State().strokeBlock, 0);
    // An emptied list has a count of 1, not 0, so the count alone cannot tell it from a list with
    // one entry.
    EXPECT_EQ(app::State().strokeCount, 1u);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks);

    Clear();
    Record({Entry(true, 1, kBlue, 10, 10), Entry(false, 1, kBlue, 20, 10)});
    // Armed after Record, which takes a lock itself and would otherwise use up the failure meant
    // for ReplayStrokes.
    platform::testing::FailNextLocks(1);
    annotation::ReplayStrokes(window_);
    EXPECT_EQ(app::State().strokeBlock, 0);
    EXPECT_EQ(app::State().strokeCount, 1u);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks);
    EXPECT_EQ(Pixel(15, 10), kGrey);
}

TEST_F(Strokes, TheMainWindowsRepaintReplaysTheStrokes) {
    Start();
    Record({Entry(true, 3, kBlue, 10, 10), Entry(false, 3, kBlue, 80, 10)});
    platform::InvalidateRect(window_, nullptr, true);
    platform::UpdateWindow(window_);
    EXPECT_EQ(Pixel(50, 10), kBlue);
    EXPECT_EQ(Pixel(50, 40), kGrey) << "the rest is the class background";

    platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(app::State().strokeBlock, 0) << "discarded at close";
}

}  // namespace
}  // namespace apptest
