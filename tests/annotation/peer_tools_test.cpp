// The peer's pointer and lines (command 104), and how they keep this side's mouse out.
#include "annotation_env.h"
#include "app/shell.h"

namespace annotation_test {
namespace {

using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;

// Adds a route for raw line bytes to the fixture, for cases where the link itself matters. The
// other tests hand over decoded events.
class PeerTools : public AnnotationEnv {
protected:
    // Bytes from the peer on the line, through the receive path.
    static void PeerSends(const std::vector<std::uint8_t>& bytes) {
        platform::testing::MemoryPortFeed(apptest::kLine, bytes);
        platform::testing::MemoryPortQuiet(apptest::kLine);
        // Pending messages are processed last, so a test can check the state as soon as the call
        // returns.
        platform::testing::ProcessPendingMessages();
    }
};

TEST_F(PeerTools, AReceivedLineIsDrawnAndRecordedWithItsOwnPen) {
    StartWithTool(annotation::kPointerTool);
    const ColorRef colour = platform::RGB(0, 128, 255);
    // Colour words as they travel: 255 and -32768.
    EXPECT_EQ(PeerEvent(10, 50, 1, 0, 5, colour), 1);
    EXPECT_EQ(PeerEvent(80, 50, 1, 1, 5, colour), 1);
    EXPECT_EQ(PeerEvent(80, 90, 1, 2, 5, colour), 1);
    // The two probes are the midpoints of the segments (10, 50) to (80, 50) and (80, 50) to (80,
    // 90).
    EXPECT_EQ(Pixel(45, 50), colour);
    EXPECT_EQ(Pixel(80, 70), colour);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, 257);
    EXPECT_EQ(entries[0].width, 1280);
    EXPECT_EQ(entries[0].colorHigh, 255);
    // The travelling word -32768 and 32768 are the same 16 bits, 0x8000; the list reads them as
    // unsigned.
    EXPECT_EQ(entries[0].colorLow, 32768);
    EXPECT_EQ(app::State().remoteBusy, 0);
    EXPECT_FALSE(app::State().remoteLine.active);
    EXPECT_EQ(platform::GetCapture(), 0);
}

TEST_F(PeerTools, AGestureOfThePeerKeepsTheLocalMouseOutUntilItEnds) {
    struct Case {
        const char* name;
        int tool;
    };
    for (const Case c : {Case{"pointer", 0}, Case{"line", 1}}) {
        SCOPED_TRACE(c.name);
        // The window outlives a pass of the loop, so it is created only once.
        if (!window_) StartWithTool(annotation::kDrawTool);
        Connect();   // the peer's events come only over a link
        annotation::DiscardStrokes();
        PeerEvent(50, 50, c.tool, 0);
        EXPECT_EQ(app::State().remoteBusy, 1);
        EXPECT_EQ(platform::GetCapture(), window_);
        // Taken after the peer's press, so it is 0 for the pointer and 1 for a line, whose press
        // is recorded at once.
        const std::size_t before = Entries().size();
        Drag({{10, 10}, {20, 20}});
        EXPECT_EQ(Entries().size(), before) << "local input ignored";
        EXPECT_FALSE(app::State().localButtonDown);
        PeerEvent(55, 55, c.tool, 2);
        EXPECT_EQ(app::State().remoteBusy, 0);
        EXPECT_EQ(platform::GetCapture(), 0);
        Drag({{10, 10}, {20, 20}});
        // The peer's release adds one entry for a line and none for the pointer, and the local
        // drag adds three. The totals are 3 for the pointer and 1 + 1 + 3 = 5 for the line.
        EXPECT_EQ(Entries().size(), before + (c.tool == 1 ? 1u : 0u) + 3u) << "the mouse is this side's again";
    }
}

TEST_F(PeerTools, ALineOfThePeerDuringALocalLineKeepsBothApart) {
    StartWithTool(annotation::kDrawTool);
    const ColorRef blue = platform::RGB(0, 0, 255), red = platform::RGB(255, 0, 0);
    SetDrawPen(1, blue);
    Connect();
    Mouse(WM_LBUTTONDOWN, 10, 10);
    PeerEvent(100, 100, 1, 0, 1, red);
    Mouse(WM_MOUSEMOVE, 30, 70);   // ignored: the peer's gesture owns the mouse
    PeerEvent(100, 150, 1, 1, 1, red);
    PeerEvent(100, 150, 1, 2, 1, red);
    // The peer has released, so the local line resumes. It must go from (10, 10) straight to (60,
    // 40), whose midpoint is (35, 25).
    Mouse(WM_MOUSEMOVE, 60, 40);
    Mouse(WM_LBUTTONUP, 60, 40);

    auto check = [&] {
        EXPECT_EQ(Pixel(35, 25), blue) << "the local line goes on from its own point";
        EXPECT_EQ(Pixel(100, 125), red);
        // The midpoint between the local end (60, 40) and the peer's end (100, 150).
        EXPECT_EQ(Pixel(80, 95), kGrey) << "no segment from one line's point to the other's";
        // The midpoint between (10, 10) and the ignored (30, 70).
        EXPECT_EQ(Pixel(20, 40), kGrey) << "the ignored move drew nothing";
    };
    check();
    // Wipes the screen so that the second check sees only what the recorded list redraws. Entries
    // of both lines are interleaved there, and the replay must not join them.
    ClearClient();
    app::RedrawMainWindow();
    SCOPED_TRACE("replayed");
    check();
}

TEST_F(PeerTools, AFailedLineOfThePeerStillEndsItsGesture) {
    StartWithTool(annotation::kPointerTool);
    EXPECT_EQ(PeerEvent(10, 10, 1, 0, 1, 0, /*failAllocation=*/true), 0);
    EXPECT_EQ(Boxes().size(), 1u);
    // The gesture stays open after the failure: the peer still holds its button, and its release
    // is what frees the mouse.
    EXPECT_EQ(app::State().remoteBusy, 1);
    // Later points of a failed line must not start a new one, even though memory is available
    // again.
    PeerEvent(20, 10, 1, 1);
    EXPECT_TRUE(Entries().empty());
    PeerEvent(30, 10, 1, 2);
    EXPECT_EQ(app::State().remoteBusy, 0);
    EXPECT_EQ(platform::GetCapture(), 0);
}

TEST_F(PeerTools, AWidthOutsideOneToTenIsClampedForDrawing) {
    StartWithTool(annotation::kPointerTool);
    const struct {
        int sent;
        int drawn;
    } cases[] = {{0, 1}, {-7, 1}, {40, 10}, {10, 10}, {3, 3}};
    for (const auto& c : cases) {
        annotation::DiscardStrokes();
        PeerEvent(10, 10, 1, 0, c.sent);
        PeerEvent(20, 10, 1, 2, c.sent);
        ASSERT_FALSE(Entries().empty());
        // The width is kept in the high byte, so the shift gets it back: a sent 40 is clamped to
        // 10, stored as 2560, and 2560 >> 8 is 10.
        EXPECT_EQ(Entries()[0].width >> 8, c.drawn) << "sent " << c.sent;
    }
}

TEST_F(PeerTools, UnknownToolsPhasesAndShortBlocksChangeNothing) {
    StartWithTool(annotation::kPointerTool);
    // An unknown tool, an unknown phase and a block of only three values are all answered with 1,
    // like a valid event, but must neither take the mouse nor record anything.
    EXPECT_EQ(PeerEvent(10, 10, 2, 0), 1);
    EXPECT_EQ(PeerEvent(10, 10, 1, 7), 1);
    const platform::Hglobal shortBlock = Payload({10, 10, 1});
    EXPECT_EQ(Command(annotation::kPeerPointerCommand, shortBlock), 1);
    // The block still belongs to the test after the command, so it is freed here.
    platform::GlobalFree(shortBlock);
    EXPECT_EQ(app::State().remoteBusy, 0);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PeerTools, ALinkThatEndsDuringAGestureOfThePeerGivesTheMouseBack) {
    // The peer's press arrives, then the link goes down before its release can.
    const std::vector<std::uint8_t> press = {0xC0, 0x68, 0x13, 0x02, 0x35, 0x30, 0x02, 0x35, 0x30, 0x01,
                                             0x31, 0x01, 0x30, 0x01, 0x31, 0x01, 0x30, 0x01, 0x30};
    const std::vector<std::uint8_t> hangUp = {0xC0, 0x6B, 0x03};
    for (const int tool : {0, 1}) {
        SCOPED_TRACE(tool == 0 ? "pointer" : "line");
        if (!window_) StartWithTool(annotation::kDrawTool);
        annotation::DiscardStrokes();
        // Needed on each pass, because the hang-up of the pass before ended the link.
        Connect();
        std::vector<std::uint8_t> packet = press;
        // Byte 10 carries the tool as an ASCII digit, '0' for the pointer and '1' for a line.
        packet[10] = static_cast<std::uint8_t>('0' + tool);
        PeerSends(packet);
        // Without an open gesture the rest of the pass would prove nothing.
        ASSERT_EQ(app::State().remoteBusy, 1);
        PeerSends(hangUp);
        ASSERT_EQ(app::State().linkConfig.connected, 0);

        // Already includes the peer's recorded press when the tool is the line.
        const std::size_t before = Entries().size();
        // The state is checked only after this drag. Three new entries mean that even the first
        // local press was accepted and not spent on ending the peer's gesture.
        Drag({{10, 10}, {20, 20}});
        EXPECT_EQ(app::State().remoteBusy, 0);
        EXPECT_FALSE(app::State().remoteLine.active) << "the peer's surface and pen given back";
        EXPECT_EQ(Entries().size(), before + 3u) << "the local line is drawn";
        EXPECT_EQ(platform::GetCapture(), 0);
    }
}

TEST_F(PeerTools, ThePeersPointerSendsNothingBack) {
    StartWithTool(annotation::kDrawTool);
    Connect();
    // Runs a full pointer gesture and then a short line while connected with the draw tool, the
    // setting in which local input would send packets.
    PeerEvent(300, 200, 0, 0);
    PeerEvent(310, 210, 0, 1);
    PeerEvent(310, 210, 0, 2);
    PeerEvent(10, 10, 1, 0);
    PeerEvent(10, 10, 1, 2);
    EXPECT_TRUE(LineBytes().empty());
}

}  // namespace
}  // namespace annotation_test
