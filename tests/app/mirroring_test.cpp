// The main window's state and placement mirrored to the peer over the line, and
// applied when the peer sends them; and the link hung up at close.
#include <algorithm>

#include "app_env.h"
#include "presentation/display.h"

namespace apptest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The packet 82 for a placement.
Bytes PlacementPacket(int x, int y, int w, int h) {
    // The total length goes into the third byte once the texts are in. For 100, 60, 400, 300 the
    // texts have 3 + 2 + 3 + 3 = 11 digits; with four count bytes and three header bytes the
    // packet is 18 long.
    Bytes p = {0xC0, 82, 0};
    for (int v : {x, y, w, h}) {
        const std::string s = std::to_string(v);
        p.push_back(static_cast<std::uint8_t>(s.size()));
        p.insert(p.end(), s.begin(), s.end());
    }
    p[2] = static_cast<std::uint8_t>(p.size());
    return p;
}

TEST_F(AppEnv, MovingTheWindowWhileConnectedSendsItsPlacementOnce) {
    const platform::Hwnd w = Start();
    Connect();
    platform::MoveWindow(w, 100, 60, 400, 300, true);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(LineBytes(), PlacementPacket(100, 60, 400, 300));
    EXPECT_EQ(app::State().lastPlacement.x, 100);
    EXPECT_EQ(app::State().lastPlacement.width, 400);

    // The same rectangle again must send nothing. The first packet was taken off the line by the
    // LineBytes call above, so anything found now would come from this move.
    platform::MoveWindow(w, 100, 60, 400, 300, true);   // where it already is
    platform::testing::ProcessPendingMessages();
    EXPECT_TRUE(LineBytes().empty());
}

TEST_F(AppEnv, MovingWithoutALinkSendsNothing) {
    const platform::Hwnd w = Start();
    // Drops whatever the start may have put on the line, so that the check below sees only the
    // move.
    LineBytes();
    platform::MoveWindow(w, 140, 90, 300, 200, true);
    platform::testing::ProcessPendingMessages();
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_EQ(app::State().lastPlacement.x, 140) << "the placement is still kept";
}

TEST_F(AppEnv, MaximisingWhileConnectedSendsTheStateThenTheNewRectangle) {
    const platform::Hwnd w = Start();
    Connect();
    platform::SendMessage(w, platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
    platform::testing::ProcessPendingMessages();
    const Bytes line = LineBytes();
    // Both packets come back in one read, and the iterators to the fourth byte below are valid
    // only if that many bytes are there.
    ASSERT_GE(line.size(), 4u);
    // The state packet is four bytes long, as its third byte says, and its last byte is the state:
    // 2 for maximised, 1 for normal, 0 for minimised.
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 4), (Bytes{0xC0, 110, 4, 2}));
    // The rectangle of a maximised window depends on the desktop, so it is read back from the
    // window and not written down as numbers.
    const platform::Rect r = WindowRect();
    EXPECT_EQ(Bytes(line.begin() + 4, line.end()), PlacementPacket(r.left, r.top, r.width(), r.height()))
        << "the position change is judged with the old, normal state";

    // Further changes while maximised are not mirrored.
    platform::SendMessage(w, platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
    platform::testing::ProcessPendingMessages();
    // Only the state goes out this time. The window was maximised when its position changed, so no
    // packet 82 follows.
    EXPECT_EQ(LineBytes(), (Bytes{0xC0, 110, 4, 0}));
}

TEST_F(AppEnv, PlacementFromThePeerMovesANormalWindowWithoutEcho) {
    Start();
    Connect();
    // The payload is x, y, width and height, while a Rect holds right and bottom: 200 + 360 = 560
    // and 150 + 260 = 410.
    const platform::Hglobal block = Payload({200, 150, 360, 260});
    EXPECT_EQ(Command(82, block), 0);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(WindowRect(), (platform::Rect{200, 150, 560, 410}));
    EXPECT_TRUE(LineBytes().empty()) << "nothing is sent back";
    // The block stays with the sender of the command, here the test, which frees it after the
    // command has been handled.
    platform::GlobalFree(block);
}

TEST_F(AppEnv, PlacementFromThePeerIsIgnoredUnlessNormal) {
    const platform::Hwnd w = Start();
    platform::SendMessage(w, platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
    platform::testing::ProcessPendingMessages();
    Connect();
    const platform::Rect before = WindowRect();
    // A copy and not a reference, as the command below could change the state's own placement, and
    // the comparison would then prove nothing.
    const app::Placement last = app::State().lastPlacement;
    const platform::Hglobal block = Payload({5, 5, 100, 100});
    Command(82, block);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(WindowRect(), before);
    EXPECT_EQ(app::State().lastPlacement.x, last.x);
    EXPECT_TRUE(platform::IsZoomed(w));
    platform::GlobalFree(block);
}

TEST_F(AppEnv, StateFromThePeerIsAppliedWithoutEcho) {
    const platform::Hwnd w = Start();
    Connect();
    struct Case {
        std::uint8_t state;
        bool iconic, zoomed;
        std::uint16_t displayState;
    };
    // The order matters: the window goes from maximised straight to minimised and then back to
    // normal, so each state is also reached from another one than at the start.
    const Case cases[] = {{2, false, true, 2}, {0, true, false, 0}, {1, false, false, 1}};
    for (const Case& c : cases) {
        std::uint8_t value = c.state;
        // Unlike packet 82, this command takes the address of a single byte and no memory block,
        // so the byte has to live until Command returns.
        EXPECT_EQ(Command(110, reinterpret_cast<platform::LParam>(&value)), 0);
        platform::testing::ProcessPendingMessages();
        EXPECT_EQ(platform::IsIconic(w), c.iconic) << int(c.state);
        EXPECT_EQ(platform::IsZoomed(w), c.zoomed) << int(c.state);
        EXPECT_EQ(app::State().displayState, c.displayState);
        const Bytes line = LineBytes();
        // Looking for the byte 110 anywhere is enough. Going back to normal may send a placement,
        // but that holds only C0, 82, its length, small counts and digits from 48 to 57, none of
        // which is 110.
        EXPECT_EQ(std::count(line.begin(), line.end(), std::uint8_t{110}), 0) << "no state packet back";
        // Out of the normal state the peer would take no rectangle; none is sent.
        if (c.state != 1) {
            EXPECT_EQ(line, Bytes{}) << "nothing goes back for " << int(c.state);
        }
    }
    // The window is in the normal state after the last case, so a value of 7 must leave both the
    // recorded state and the window there.
    std::uint8_t bad = 7;
    Command(110, reinterpret_cast<platform::LParam>(&bad));
    EXPECT_EQ(app::State().displayState, 1) << "other values are ignored";
    EXPECT_FALSE(platform::IsIconic(w) || platform::IsZoomed(w));
}

TEST_F(AppEnv, ScrollingWhileConnectedSendsTheRequestAndThePeerScrollsByItsOwnClientSize) {
    const platform::Hwnd w = Start();
    const platform::Hglobal dib = Picture(1200, 900);
    ASSERT_EQ(presentation::BuildSlideView(w, dib, ""), 1);
    platform::GlobalFree(dib);
    Connect();
    platform::Rect client;
    platform::GetClientRect(w, client);

    platform::SendMessage(w, platform::WM_HSCROLL, platform::SB_LINERIGHT, 0);
    // The length of 7 is three header bytes and two counted texts of one digit: position 0 and the
    // request SB_LINERIGHT, which is 1.
    EXPECT_EQ(LineBytes(), (Bytes{0xC0, 78, 7, 1, '0', 1, '1'}));
    EXPECT_EQ(platform::GetScrollPos(w, platform::SB_HORZ), client.width() / 4);

    platform::SendMessage(w, platform::WM_HSCROLL, platform::SB_THUMBTRACK, 300);
    EXPECT_TRUE(LineBytes().empty()) << "a thumb being dragged moves nothing and sends nothing";

    // The peer asks for a vertical page down: this window moves by its own page.
    const platform::Hglobal request = Payload({0, platform::SB_PAGEDOWN});
    Command(79, request);
    platform::GlobalFree(request);
    platform::GetClientRect(w, client);
    EXPECT_EQ(platform::GetScrollPos(w, platform::SB_VERT), client.height());
    EXPECT_TRUE(LineBytes().empty()) << "nothing is sent back";
}

// Bytes arriving on the line: the port notifies the main window, which reads,
// frames and dispatches them as remote commands.
void Arrive(const Bytes& bytes) {
    // The pump comes last because the notification reaches the main window as a message, and the
    // tests look at the window as soon as this returns.
    platform::testing::MemoryPortFeed(kLine, bytes);
    platform::testing::MemoryPortQuiet(kLine);
    platform::testing::ProcessPendingMessages();
}

TEST_F(AppEnv, PacketsFromTheLineMoveAndMinimiseTheWindow) {
    const platform::Hwnd w = Start();
    Connect();
    Arrive(PlacementPacket(210, 120, 330, 240));
    EXPECT_EQ(WindowRect(), (platform::Rect{210, 120, 540, 360}));

    Arrive({0xC0, 110, 4, 0});
    EXPECT_TRUE(platform::IsIconic(w));
    EXPECT_EQ(app::State().displayState, 0);
    // The line was not read after the move either, so this covers both packets: neither the new
    // placement nor the new state is echoed.
    EXPECT_TRUE(LineBytes().empty()) << "nothing is mirrored back";
}

TEST_F(AppEnv, ClosingWhileConnectedHangsUpAfterWritingTheSettings) {
    const platform::Hwnd w = Start();
    Connect();
    platform::SendMessage(w, platform::WM_CLOSE, 0, 0);
    // No pump is needed here: the close is sent and not posted, so the window is already gone when
    // SendMessage returns.
    EXPECT_FALSE(platform::IsWindow(w));
    EXPECT_EQ(app::State().linkConfig.connected, 0);
    const Bytes line = LineBytes();
    const Bytes hangUp = {0xC0, 107, 3};
    // The hang-up packet is searched for within the output, so other bytes around it do no harm.
    // Its length of 3 means a header without data.
    EXPECT_NE(std::search(line.begin(), line.end(), hangUp.begin(), hangUp.end()), line.end())
        << "the cable link is hung up with packet 107";
    EXPECT_EQ(Setting("DefWindow", "DisplayState"), "1");
}

}  // namespace
}  // namespace apptest
