// The user's own pointing and drawing: what is recorded, drawn and sent.
#include "annotation_env.h"

namespace annotation_test {
namespace {

using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;

class LocalTools : public AnnotationEnv {};

TEST_F(LocalTools, AClickWithoutMovementRecordsAStartAndAZeroLengthContinuation) {
    StartWithTool(annotation::kDrawTool);
    SetDrawPen(5, platform::RGB(0, 128, 255));
    // A single point gives a press and a release at the same place, hence two entries.
    Drag({{40, 30}});
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const StrokeEntry& e : entries) {
        // The width is stored times 256: 5 * 256 = 1280. The colour is split into words: RGB(0,
        // 128, 255) is 0x00FF8000, so the high word is 255 and the low word 0x8000 = 32768.
        EXPECT_EQ(e.width, 1280);
        EXPECT_EQ(e.colorHigh, 255);
        EXPECT_EQ(e.colorLow, 32768);
        EXPECT_EQ(e.x, 40);
        EXPECT_EQ(e.y, 30);
    }
    // 257 opens a polyline and 256 continues it.
    EXPECT_EQ(entries[0].kind, 257);
    EXPECT_EQ(entries[1].kind, 256);
    EXPECT_FALSE(app::State().localButtonDown);
    EXPECT_EQ(platform::GetCapture(), 0);
}

TEST_F(LocalTools, ADragDrawsInTheDrawPenAndRecordsEachPoint) {
    StartWithTool(annotation::kDrawTool);
    const ColorRef blue = platform::RGB(0, 0, 255);
    SetDrawPen(3, blue);
    Mouse(WM_LBUTTONDOWN, 10, 40);
    EXPECT_EQ(platform::GetCapture(), window_);
    Mouse(WM_MOUSEMOVE, 60, 40);
    Mouse(WM_MOUSEMOVE, 60, 80);
    Mouse(WM_LBUTTONUP, 60, 80);
    EXPECT_EQ(Pixel(35, 40), blue);
    EXPECT_EQ(Pixel(60, 60), blue);
    // This is the midpoint of the straight way from (10, 40) to (60, 80). Grey here shows that the
    // line turned at (60, 40) and did not cut the corner.
    EXPECT_EQ(Pixel(35, 60), kGrey);
    // One entry each for the press, the two moves and the release; the release counts although it
    // repeats the last point.
    EXPECT_EQ(Entries().size(), 4u);
    EXPECT_EQ(app::State().localLine.active, false) << "surface and pen given back";
}

TEST_F(LocalTools, ALineStaysOnItsPlaceOfTheSlideWhenTheViewScrolls) {
    StartWithTool(annotation::kDrawTool);
    const ColorRef blue = platform::RGB(0, 0, 255);
    SetDrawPen(1, blue);
    Drag({{10, 40}, {90, 40}});
    // The range goes before the position because a scroll position is held within its range.
    // Redrawing is off in these calls, so the view is repainted once, explicitly, after both are
    // set.
    platform::SetScrollRange(window_, platform::SB_HORZ, 0, 200, false);
    platform::SetScrollRange(window_, platform::SB_VERT, 0, 200, false);
    platform::SetScrollPos(window_, platform::SB_HORZ, 5, false);
    platform::SetScrollPos(window_, platform::SB_VERT, 20, false);
    app::RedrawMainWindow();
    EXPECT_EQ(Pixel(45, 20), blue) << "moved by (-dx, -dy) on the screen";
    EXPECT_EQ(Pixel(45, 40), kGrey);

    Drag({{10, 60}, {30, 60}});
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 6u);
    // Entry 3 is the press of the second drag, as the first drag left three. Client (10, 60) plus
    // the scroll offset (5, 20) gives (15, 80).
    EXPECT_EQ(entries[3].x, 15) << "recorded in document pixels";
    EXPECT_EQ(entries[3].y, 80);
}

TEST_F(LocalTools, PointingSendsPressMovesAndReleaseInScreenCoordinatesOnlyWhileHeld) {
    StartWithTool(annotation::kPointerTool);
    // Gives the pointer a known width of 2 and a colour whose high and low words are both 255,
    // which end the packets expected below.
    app::State().toolTable[annotation::kPointerTool] = {0, 0x00FF00FF, 2, 0};
    Connect();
    Mouse(WM_MOUSEMOVE, 5, 5);
    EXPECT_TRUE(Packets().empty()) << "moves with the button up send nothing";

    platform::Point origin{0, 0};
    platform::ClientToScreen(window_, origin);
    Drag({{20, 30}, {25, 35}, {40, 50}});
    // The fields are command, x, y, tool, phase, width, colour high word and colour low word.
    // Phase 0 is the press, 1 a move and 2 the release, which repeats the last point.
    const std::vector<std::vector<int>> expected = {
        {104, origin.x + 20, origin.y + 30, 0, 0, 2, 255, 255},
        {104, origin.x + 25, origin.y + 35, 0, 1, 2, 255, 255},
        {104, origin.x + 40, origin.y + 50, 0, 1, 2, 255, 255},
        {104, origin.x + 40, origin.y + 50, 0, 2, 2, 255, 255},
    };
    EXPECT_EQ(Packets(), expected);
    EXPECT_TRUE(Entries().empty()) << "pointing records nothing";
    EXPECT_EQ(platform::GetCapture(), 0);
}

TEST_F(LocalTools, DrawingSendsClientPointsWithTheDrawPen) {
    StartWithTool(annotation::kDrawTool);
    SetDrawPen(3, platform::RGB(255, 0, 0));
    Connect();
    Drag({{100, 5}, {110, 15}});
    // Unlike the pointer, these points carry no screen origin. Red sits in the low byte of the
    // colour, so the high word is 0 and the low word 255.
    const std::vector<std::vector<int>> expected = {
        {104, 100, 5, 1, 0, 3, 0, 255},
        {104, 110, 15, 1, 1, 3, 0, 255},
        {104, 110, 15, 1, 2, 3, 0, 255},
    };
    EXPECT_EQ(Packets(), expected);
}

TEST_F(LocalTools, NothingIsSentWithoutALink) {
    StartWithTool(annotation::kDrawTool);
    Drag({{10, 10}, {20, 20}});
    EXPECT_TRUE(LineBytes().empty());
    // Recording does not depend on the link: press, move and release are all kept.
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(LocalTools, ALineThatCannotBeRecordedEndsWithTheErrorAndThePeerHearsItsEnd) {
    StartWithTool(annotation::kDrawTool);
    Connect();
    Mouse(WM_LBUTTONDOWN, 10, 10);
    // Drains the press packet, so that only what follows the failure is counted later.
    Packets();
    // Counted while the list holds the press, so a lower count afterwards shows that its memory
    // was freed.
    const std::size_t blocks = platform::GlobalBlockCount();
    platform::testing::FailNextAllocations(1);
    Mouse(WM_MOUSEMOVE, 20, 10);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Error Allocating Memory - Aborting Load");
    EXPECT_EQ(app::State().strokeBlock, 0);
    EXPECT_EQ(app::State().strokeCount, 1u);
    EXPECT_FALSE(app::State().localButtonDown);
    EXPECT_FALSE(app::State().localLine.active);
    EXPECT_LT(platform::GlobalBlockCount(), blocks);
    const auto sent = Packets();
    // The failed move is not sent as a move; the only packet is the release, whose phase is field
    // 4.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][4], annotation::kPhaseRelease) << "the peer's gesture does not stay open";

    // The button is still down for the user, so the rest of the gesture arrives anyway. It must
    // not start a new line.
    Mouse(WM_MOUSEMOVE, 30, 10);
    Mouse(WM_LBUTTONUP, 30, 10);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(platform::GetCapture(), 0) << "released at the next button up";
}

TEST_F(LocalTools, ALongDrawingKeepsRecordingPastSixtyFourKilobytes) {
    StartWithTool(annotation::kDrawTool);
    // Appends directly instead of through the mouse. The index is coded in the point, so each
    // entry can be recognised: 5999 gives x 299 and y 19.
    for (int i = 0; i < 6000; ++i)
        ASSERT_TRUE(annotation::AppendStroke(window_, i == 0 ? annotation::kStrokeStart : annotation::kStrokeContinue,
                                             1, 0, i % 300, i / 300));
    EXPECT_EQ(app::State().strokeCount, 6000u);
    EXPECT_EQ(platform::GlobalSize(app::State().strokeBlock), 6000u * 12);
    const auto entries = Entries();
    EXPECT_EQ(entries[5999].x, 5999 % 300);
    EXPECT_EQ(entries[5999].y, 5999 / 300);
    // With 12 bytes an entry, this one starts at 5461 * 12 = 65532 and so straddles the 65536
    // boundary, where a 16-bit offset would wrap.
    EXPECT_EQ(entries[5461].kind, 256);
}

TEST_F(LocalTools, ALineWhoseListIsClearedMeanwhileStartsANewPolylineAtItsCurrentPoint) {
    StartWithTool(annotation::kDrawTool);
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_MOUSEMOVE, 20, 10);
    // Empties the list while the local button is still down.
    Command(annotation::kPeerUndoCommand);
    Mouse(WM_MOUSEMOVE, 30, 10);
    Mouse(WM_LBUTTONUP, 30, 10);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The move to 30 finds no list, so it first records a start at the line's current point, 20,
    // and then continues to 30. The release at 30 makes the third entry.
    EXPECT_EQ(entries[0].kind, 257);
    EXPECT_EQ(entries[0].x, 20);
    EXPECT_EQ(entries[1].x, 30);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace annotation_test
