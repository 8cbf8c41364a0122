// What a person of today expects of the main window beside the menu and the scroll
// bars: the wheel and the keys scroll (and the peer follows), picture buttons name
// themselves, and the menu shows the function keys.
#include <string>

#include "app/link_sign.h"
#include "app_env.h"
#include "platform/module.h"
#include "link/link.h"
#include "link/link_config.h"
#include "platform/testing_wm.h"
#include "presentation/display.h"
#include "toolbox/toolbox.h"

namespace apptest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Packet 78 or 79 as the scroll bars send it: position and request as counted texts.
Bytes ScrollPacket(std::uint8_t code, int position, int request) {
    // The third byte is the packet's total length, known only once both texts are in, so it starts
    // as 0 and is patched at the end. ScrollPacket(78, 0, 1) gives C0, 78, 7, 1, '0', 1, '1':
    // three header bytes and two texts of one digit, each behind its count.
    Bytes p = {0xC0, code, 0};
    for (int v : {position, request}) {
        const std::string s = std::to_string(v);
        p.push_back(static_cast<std::uint8_t>(s.size()));
        p.insert(p.end(), s.begin(), s.end());
    }
    p[2] = static_cast<std::uint8_t>(p.size());
    return p;
}

class DesktopHabits : public AppEnv {
protected:
    // The picture is larger than the window, so both scroll bars have a range to move in. The
    // picture's handle stays with the caller: it is freed as soon as the view is built, and the
    // tests scroll the view after that.
    platform::Hwnd StartWithPicture() {
        const platform::Hwnd w = Start();
        const platform::Hglobal dib = Picture(1600, 1200);
        EXPECT_EQ(presentation::BuildSlideView(w, dib, ""), 1);
        platform::GlobalFree(dib);
        Connect();
        return w;
    }
};

// The cases form one sequence: each key starts from the position the key before it left, so the
// rows cannot be reordered or dropped without recomputing the positions.
TEST_F(DesktopHabits, KeysScrollAsTheBarsDoAndThePeerIsToldTheSame) {
    const platform::Hwnd w = StartWithPicture();
    platform::Rect client;
    platform::GetClientRect(w, client);
    int minV = 0, maxV = 0;
    platform::GetScrollRange(w, platform::SB_VERT, minV, maxV);
    // The page-down step needs more than a page of range. With less, it would stop at maxV and the
    // positions expected after it would be wrong.
    ASSERT_GT(maxV, client.height());

    struct Case {
        platform::WParam key;
        Bytes packet;   // empty: the view does not move, nothing is sent
        int bar;
        int position;   // the bar's position afterwards
    };
    // A line is a quarter of the client height and a page is the whole of it. With a height of 160
    // the line is 40, page down from there reaches 200 and page up returns to 40.
    const int line = client.height() / 4;
    // Line and page requests carry position 0, because the receiver works out the distance from
    // its own client size. End and Home have no such request, so they go out as a thumb position
    // with the target itself: maxV or 0.
    const Case cases[] = {
        {platform::VK_UP, {}, platform::SB_VERT, 0},   // already at the top
        {platform::VK_DOWN, ScrollPacket(79, 0, platform::SB_LINEDOWN), platform::SB_VERT, line},
        {platform::VK_NEXT, ScrollPacket(79, 0, platform::SB_PAGEDOWN), platform::SB_VERT, line + client.height()},
        {platform::VK_PRIOR, ScrollPacket(79, 0, platform::SB_PAGEUP), platform::SB_VERT, line},
        {platform::VK_END, ScrollPacket(79, maxV, platform::SB_THUMBPOSITION), platform::SB_VERT, maxV},
        {platform::VK_DOWN, {}, platform::SB_VERT, maxV},   // already at the bottom
        {platform::VK_HOME, ScrollPacket(79, 0, platform::SB_THUMBPOSITION), platform::SB_VERT, 0},
        {platform::VK_RIGHT, ScrollPacket(78, 0, platform::SB_LINERIGHT), platform::SB_HORZ, client.width() / 4},
        {platform::VK_LEFT, ScrollPacket(78, 0, platform::SB_LINELEFT), platform::SB_HORZ, 0},
    };
    for (const Case& c : cases) {
        platform::testing::PressKey(w, c.key, true);
        platform::testing::PressKey(w, c.key, false);
        platform::testing::ProcessPendingMessages();
        // The whole output is compared with one packet, so LineBytes must hand out only what was
        // sent since the last call. The second VK_DOWN shows it: it expects nothing, although
        // VK_END sent a packet just before.
        EXPECT_EQ(LineBytes(), c.packet) << "key " << c.key;
        EXPECT_EQ(platform::GetScrollPos(w, c.bar), c.position) << "key " << c.key;
    }
}

TEST_F(DesktopHabits, TheWheelScrollsALinePerNotchAndSidewaysWithShift) {
    const platform::Hwnd w = StartWithPicture();
    platform::Rect client;
    platform::GetClientRect(w, client);

    // One notch is 120. The message queue is not pumped in this test: packet and position are
    // expected as soon as WheelInput returns.
    platform::testing::WheelInput(w, 0, -120);   // towards the user: down
    EXPECT_EQ(LineBytes(), ScrollPacket(79, 0, platform::SB_LINEDOWN));
    EXPECT_EQ(platform::GetScrollPos(w, platform::SB_VERT), client.height() / 4);

    // A fine wheel: half a notch moves nothing yet, the second half moves a line.
    platform::testing::WheelInput(w, 0, -60);
    EXPECT_TRUE(LineBytes().empty());
    // The first half is kept between the messages: -60 and -60 make -120, which is one notch and
    // so one line.
    platform::testing::WheelInput(w, 0, -60);
    EXPECT_EQ(LineBytes(), ScrollPacket(79, 0, platform::SB_LINEDOWN));

    // The view stands two lines down here, one from the full notch and one from the two halves, so
    // 240 / 120 = 2 steps up end exactly at 0. Both steps really move, which matters because a
    // step that moves nothing sends nothing.
    platform::testing::WheelInput(w, 0, 240);   // two notches up
    // Two notches go out as two single packets and not as one with a double distance. The copy is
    // needed because inserting a vector's own range into itself is not allowed: growing it would
    // invalidate the iterators being read.
    EXPECT_EQ(LineBytes(), []{
        Bytes two = ScrollPacket(79, 0, platform::SB_LINEUP);
        const Bytes one = two;
        two.insert(two.end(), one.begin(), one.end());
        return two;
    }());
    EXPECT_EQ(platform::GetScrollPos(w, platform::SB_VERT), 0);

    platform::testing::WheelInput(w, 0, -120, true);   // Shift: down turns right
    EXPECT_EQ(LineBytes(), ScrollPacket(78, 0, platform::SB_LINERIGHT));
    // On the horizontal axis a positive delta goes left, so this undoes the Shift step and the bar
    // ends at 0 again.
    platform::testing::WheelInput(w, 120, 0);          // a tilt to the left
    EXPECT_EQ(LineBytes(), ScrollPacket(78, 0, platform::SB_LINELEFT));
    EXPECT_EQ(platform::GetScrollPos(w, platform::SB_HORZ), 0);
}

TEST_F(DesktopHabits, WithoutAPictureKeysAndWheelMoveNothing) {
    const platform::Hwnd w = Start();
    // The link is up, so an empty line at the end means that nothing moved, and not merely that
    // there was no peer to tell.
    Connect();
    for (const platform::WParam key : {platform::VK_DOWN, platform::VK_NEXT, platform::VK_END})
        platform::testing::KeyStroke(w, key);
    // Three full notches, so a leftover fraction of a notch cannot be the reason why nothing is
    // sent.
    platform::testing::WheelInput(w, 0, -360);
    platform::testing::ProcessPendingMessages();
    EXPECT_TRUE(LineBytes().empty());
}

TEST_F(DesktopHabits, PictureButtonsAreNamedAfterTheirCommandAndKey) {
    Start();
    const platform::Hwnd tools = app::State().toolboxWindow;
    // Every lookup below goes through this window, so the test stops here if the start left no
    // toolbox.
    ASSERT_TRUE(platform::IsWindow(tools));
    // The ids are the command numbers that the menu uses too: 10, 12, 30 and 32 carry the same
    // function keys in the menu test. Here the key stands in brackets after the name, and a
    // command without a key shows its name alone.
    const struct {
        std::uint16_t id;
        const char* name;
    } cases[] = {
        {10, "Previous Slide (F3)"}, {12, "Next Slide (F4)"}, {14, "Select Slide..."},
        {30, "Corvane (F6)"},        {32, "Tool Attributes (F2)"}, {84, "Dial"},
        {22, "Exit PC Corvane"},     {26, "Pointer or Draw Tool"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::GetToolTip(platform::GetDlgItem(tools, c.id)), c.name) << c.id;
    // These two are asked of ButtonName directly, without going through a control in the toolbox
    // window.
    EXPECT_EQ(toolbox::ButtonName(91), "1");
    EXPECT_EQ(toolbox::ButtonName(90), "0");
}

TEST_F(DesktopHabits, TheMenuShowsTheFunctionKeysAndKeepsItsTexts) {
    const platform::Hwnd w = Start();
    const platform::Hmenu menu = app::State().mainMenu;
    // The shown texts are read through the window, so the menu has to be attached to it first.
    ASSERT_TRUE(platform::SetMenu(w, menu));
    const struct {
        std::uint16_t id;
        const char* shown;
    } cases[] = {
        {10, "&Previous Slide\tF3"}, {12, "&Next Slide\tF4"}, {30, "&Corvane\tF6"},
        {32, "&Tool Attributes\tF2"}, {18, "&Load File..."},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::testing::MenuBarItemText(w, c.id), c.shown) << c.id;
    // The key is added only to what is shown. Item 12 appears as "&Next Slide", a tab and "F4",
    // while code that reads the item's text from the menu still gets "&Next Slide".
    EXPECT_EQ(platform::GetMenuItemText(menu, 12), "&Next Slide") << "the item's own text is unchanged";
}

TEST_F(DesktopHabits, TheLinkSignFollowsTheCallAndTheTransfer) {
    const platform::Hwnd w = Start();
    EXPECT_EQ(platform::GetWindowStatusText(w), "Not connected - COM1, Null Modem");
    // A call comes up: the dialogs of the link hand the port back to the main window.
    app::State().linkConfig.connected = 1;
    // The connected flag is set before the port is armed, because the status text read right
    // afterwards must already speak of a call.
    line::ArmPortNotifications(line::PortId(app::State().linkConfig), w);
    EXPECT_EQ(platform::GetWindowStatusText(w), "In a call over COM1, Null Modem");
    app::State().transferFile = "DECK.PRS";
    app::State().transferSending = true;
    // Only fields of the state were set since the last check, so the text is asked of LinkSignText
    // itself and not of the window. The transfer is appended to the text for the call and does not
    // replace it.
    EXPECT_EQ(app::LinkSignText(), "In a call over COM1, Null Modem - sending DECK.PRS");
    app::State().transferFile.clear();
    // The port lost: the sign says what to do.
    line::FallBackToNullModem();
    EXPECT_EQ(platform::GetWindowStatusText(w), "No port open - choose one in Communications > Modem Setup");
}

TEST_F(DesktopHabits, TheStatusLineLiesOutsideTheClientArea) {
    const platform::Hwnd w = Start();
    platform::Rect outer, client;
    platform::GetWindowRect(w, outer);
    platform::GetClientRect(w, client);
    // The same Rect is filled again after the text changes, so the first height has to be kept
    // apart to compare with.
    const int before = client.height();
    platform::SetWindowStatusText(w, "another text");
    platform::GetClientRect(w, client);
    EXPECT_EQ(client.height(), before) << "a new text moves nothing";
    platform::Rect after;
    platform::GetWindowRect(w, after);
    EXPECT_EQ(after, outer);
}

TEST_F(DesktopHabits, TheStatusLineIsOneLineOfItsFontAndTheFirstSizeCountsIt) {
    // At each WM_SIZE the main window gets while it is made: the size it is told,
    // its client area then, and whether its status line is there yet.
    struct Size {
        platform::Hwnd window;
        // WM_SIZE packs the new client size into one value, width in the low 16 bits and height in
        // the high ones. A client area of 320 by 200 arrives as 200 * 65536 + 320 = 13107520, and
        // the field below is packed the same way so that the two compare directly.
        platform::LParam told;
        platform::LParam client;
        bool statusLine;
    };
    std::vector<Size> sizes;
    // The watcher has to be in place before Start, since the sizes of interest are sent while the
    // window is being made. It takes down the client area inside the message, because a later look
    // would show only the final state.
    platform::testing::WatchMessages([&](platform::Hwnd h, platform::Message msg, platform::WParam, platform::LParam lp) {
        if (msg != platform::WM_SIZE) return;
        platform::Rect client;
        platform::GetClientRect(h, client);
        sizes.push_back({h, lp,
                         platform::MAKELONG(static_cast<std::uint16_t>(client.width()),
                                            static_cast<std::uint16_t>(client.height())),
                         platform::testing::StatusLineHeightsOf(h).has_value()});
    });
    const platform::Hwnd w = Start();
    // The watcher holds a reference to the local vector, so it is taken out before the test can
    // end and leave it with a dead one.
    platform::testing::WatchMessages({});
    const auto heights = platform::testing::StatusLineHeightsOf(w);
    ASSERT_TRUE(heights);
    EXPECT_EQ(heights->laidOut, heights->oneLine) << "measured beside the start as the line measures itself";
    // Rules out that the two heights agree only because both are next to nothing.
    EXPECT_GT(heights->oneLine, 2);
    int seen = 0;
    for (const Size& s : sizes) {
        // Other windows made during the start are recorded as well. They can be sorted out only
        // now, as the main window's handle is not known until Start returns.
        if (s.window != w) continue;
        ++seen;
        EXPECT_TRUE(s.statusLine) << "a size without the status line, WM_SIZE " << seen;
        EXPECT_EQ(s.told, s.client) << "WM_SIZE " << seen;
    }
    // Without this the loop could pass without having checked a single size.
    EXPECT_GE(seen, 1);
    EXPECT_EQ(platform::GetWindowStatusText(w), "Not connected - COM1, Null Modem");
}

TEST_F(DesktopHabits, ADroppedPictureLoadsAsLoadFileAndThePeerIsTold) {
    platform::SetComponentDirectory(KRVN_BINARY_DIR "/bin");
    const platform::Hwnd w = Start();
    Connect();
    // A BMP file: the file header, then the picture.
    const platform::Hglobal dib = Picture(40, 30);
    std::string bytes = "BM";
    const std::size_t dibSize = platform::GlobalSize(dib);
    // The file header is 14 bytes: "BM" and three 32-bit numbers, 2 + 3 * 4. The pixels begin
    // after it and the 40-byte picture header, at 54, which holds for a picture without a colour
    // table.
    const std::uint32_t fileSize = static_cast<std::uint32_t>(14 + dibSize), offset = 14 + 40;
    // The numbers are written low byte first whatever the machine's own order: 54 becomes 36 00 00
    // 00 in hex. The zero in the middle fills the header's two reserved 16-bit fields.
    for (std::uint32_t v : {fileSize, 0u, offset})
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
    {
        // The guard has a block of its own so that the memory is unlocked again before GlobalFree.
        platform::GlobalLockGuard lock(dib);
        bytes.append(lock.get<char>(), dibSize);
    }
    platform::GlobalFree(dib);
    WriteFile("DROPPED.BMP", bytes);

    platform::testing::DropFiles(w, {(scratch_ / "DROPPED.BMP").string()});
    // The message after the check is evaluated only when the check fails, so front() is reached
    // only when there is a box.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_TRUE(app::State().imageShown);
    const Bytes line = LineBytes();
    const std::string name = "DROPPED.BMP";
    // Makes sure that the packet's code, the second byte, is there to be read below.
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line[1], 18) << "the peer is told the file's name, as Load File tells it";
    EXPECT_NE(std::string(line.begin(), line.end()).find(name), std::string::npos);
    platform::SetComponentDirectory("");
}

TEST_F(DesktopHabits, WhatCannotBeLoadedIsRefusedWithAMessageAndChangesNothing) {
    const platform::Hwnd w = Start();
    Connect();
    fs::create_directories(scratch_ / "Slides");
    WriteFile("notes.txt", "hello");
    // Two bytes are no picture, but this file is dropped only together with another one, and the
    // refusal is about their number.
    WriteFile("A.BMP", "BM");
    const struct {
        std::vector<std::string> dropped;
        const char* says;
    } cases[] = {
        {{(scratch_ / "Slides").string()}, "Slides is a folder."},
        {{(scratch_ / "notes.txt").string()}, "notes.txt is not a file PC Corvane opens."},
        {{(scratch_ / "A.BMP").string(), (scratch_ / "notes.txt").string()}, "Drop one file at a time"},
        {{"https://example.org/deck.prs"}, "Only files on this computer can be dropped here"},
    };
    for (const auto& c : cases) {
        // The records add up over the cases, so they are cleared for the count of one box to hold
        // for this drop alone.
        platform::testing::ClearModalRecords();
        platform::testing::DropFiles(w, c.dropped);
        ASSERT_EQ(Boxes().size(), 1u) << c.says;
        EXPECT_EQ(Boxes().front().caption, "Drop A File");
        // A result of 0 from rfind with start 0 means that the text begins with c.says. What
        // follows it in the message is left open.
        EXPECT_EQ(Boxes().front().text.rfind(c.says, 0), 0u) << Boxes().front().text;
        EXPECT_TRUE(LineBytes().empty()) << c.says;
        EXPECT_FALSE(app::State().imageShown);
    }
}

}  // namespace
}  // namespace apptest
