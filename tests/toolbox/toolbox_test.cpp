// The toolbox windows in the running program: layouts, sizes, buttons, keys,
// the tool button's picture and the stored position.
#include <functional>
#include <string>
#include <vector>

#include "annotation/tools.h"
#include "app/app_env.h"
#include "app/settings.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/testing_wm.h"
#include "presentation/prs_fixture.h"
#include "toolbox/layout.h"
#include "toolbox/toolbox.h"

namespace toolbox_test {
namespace {

using toolbox::ButtonCell;

// Fixture for the toolbox tests: it finds the toolbox through the application state, measures
// windows, and compares what a button paints with the bitmap resource it should show. Settings a
// test needs are written before Start(), which creates the toolbox from them.
class Toolbox : public apptest::AppEnv {
protected:
    // Read from the state on each call, so it follows a toolbox that is closed and made again; it
    // is 0 once WM_CLOSE has destroyed the window.
    platform::Hwnd Box() const { return app::State().toolboxWindow; }
    platform::Rect Client(platform::Hwnd w) const {
        platform::Rect r;
        platform::GetClientRect(w, r);
        return r;
    }
    platform::Rect Outer(platform::Hwnd w) const {
        platform::Rect r;
        platform::GetWindowRect(w, r);
        return r;
    }
    // The button of a command, with its position in the toolbox's client area.
    std::optional<ButtonCell> Button(platform::Hwnd box, std::uint16_t id) const {
        const platform::Hwnd b = platform::GetDlgItem(box, id);
        if (!b) return std::nullopt;
        platform::Point p{0, 0}, origin{0, 0};
        // Both client origins are taken to screen coordinates and subtracted, so the toolbox's
        // position and frame cancel out. With the toolbox's client area at (13, 30) and the button
        // at (45, 30), the result is (32, 0), the second cell of the top row.
        platform::ClientToScreen(b, p);
        platform::ClientToScreen(box, origin);
        return ButtonCell{id, p.x - origin.x, p.y - origin.y};
    }
    // What a button shows: the colour of each pixel of its image.
    std::vector<platform::ColorRef> Shown(platform::Hwnd button) {
        std::vector<platform::ColorRef> pixels;
        const platform::Hdc hdc = platform::GetDC(button);
        // Rows from the top, each from left to right. Picture must yield the same order, since the
        // tests compare the two vectors element by element.
        for (int y = 0; y < toolbox::kCell; ++y)
            for (int x = 0; x < toolbox::kCell; ++x) pixels.push_back(platform::GetPixel(hdc, x, y));
        platform::ReleaseDC(button, hdc);
        return pixels;
    }
    // The pixels of a bitmap resource.
    std::vector<platform::ColorRef> Picture(int id) {
        std::vector<platform::ColorRef> pixels;
        const auto* dib = platform::FindBitmapResource(id);
        int w = 0, h = 0;
        std::vector<std::uint32_t> argb;
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A missing
        // resource skips the decoding and gives an empty vector, which can't equal the kCell *
        // kCell pixels of Shown, so the caller's comparison fails too.
        EXPECT_TRUE(dib && platform::DecodeDib(*dib, w, h, argb)) << id;
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is dropped,
        // because GetPixel's colours, on the other side of the comparison, carry no alpha.
        for (const std::uint32_t c : argb)
            pixels.push_back(platform::RGB(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                           static_cast<std::uint8_t>(c)));
        return pixels;
    }
    // Stores a user-defined toolbox: ToolBoxConf=2 selects the user list and Icons must match the
    // number of ids. Orientation 0 lays the buttons across, 1 lays them down. It takes effect at
    // the next Start().
    void UserList(std::vector<std::uint16_t> ids, std::uint16_t orientation) {
        WriteFile("KRVN.INI", "[DefConfig]\nToolBoxConf=2\nUserToolConfig=" + std::to_string(orientation) +
                                  "\nIcons=" + std::to_string(ids.size()) +
                                  "\nDefIcons=" + app::FormatUserToolboxIds(ids) + "\n");
    }
};

// Cells are 32 pixels square. Five entries fit one row, 5 * 32 = 160, while six split into two
// rows of three, 96 by 64. Fifteen need eight columns, since the odd entry takes a column of its
// own, hence 8 * 32 = 256. The four entries laid down make two columns of two.
TEST(ToolboxLayout, SizesAndCellsOfTheLayouts) {
    const struct {
        const char* name;
        toolbox::ToolboxLayout layout;
        int designWidth, designHeight, cellsWidth, cellsHeight;
    } cases[] = {
        {"horizontal", toolbox::FixedLayout(false), 257, 84, 256, 64},
        {"vertical", toolbox::FixedLayout(true), 66, 276, 64, 256},
        {"5 across", toolbox::UserLayout({10, 12, 14, 18, 20}, false, false, 4), 162, 52, 160, 32},
        {"6 across", toolbox::UserLayout({10, 12, 14, 18, 20, 22}, false, false, 4), 98, 84, 96, 64},
        {"15 across", toolbox::UserLayout(std::vector<std::uint16_t>(15, 10), false, false, 4), 258, 84, 256, 64},
        {"4 down", toolbox::UserLayout({10, 12, 14, 18}, true, true, 13), 66, 84, 64, 64},
    };
    // The design size is larger than the cells. For the user layouts it adds 2 to the width and 20
    // to the height, so 160 by 32 becomes 162 by 52; the fixed horizontal one adds just 1 to the
    // width, giving 257.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.layout.designWidth, c.designWidth);
        EXPECT_EQ(c.layout.designHeight, c.designHeight);
        EXPECT_EQ(c.layout.cellsWidth, c.cellsWidth);
        EXPECT_EQ(c.layout.cellsHeight, c.cellsHeight);
    }
}

TEST(ToolboxLayout, UserEntriesAlternateBetweenTheLinesAndUnknownIdsLeaveEmptyCells) {
    // Entry i goes to column i / 2 and row i % 2. The unknown 999 is entry 3 and would sit at (32,
    // 32); that cell stays empty and 20, entry 4, still lands at (64, 0) instead of moving up.
    const auto six = toolbox::UserLayout({10, 12, 14, 999, 20, 22}, false, false, 4);
    const std::vector<std::tuple<int, int, int>> expected = {{10, 0, 0}, {12, 0, 32}, {14, 32, 0},
                                                             {20, 64, 0}, {22, 64, 32}};
    std::vector<std::tuple<int, int, int>> got;
    for (const ButtonCell& b : six.buttons) got.emplace_back(b.id, b.x, b.y);
    EXPECT_EQ(got, expected) << "entries 0, 2, 4 on top, 1, 3, 5 below; 999 makes no button";

    // The last of fifteen is entry 14: column 14 / 2 = 7, row 14 % 2 = 0.
    const auto fifteen = toolbox::UserLayout({10, 12, 14, 18, 20, 22, 23, 24, 26, 28, 30, 32, 44, 84, 85}, false,
                                             false, 4);
    EXPECT_EQ(fifteen.buttons.back().id, 85);
    EXPECT_EQ(fifteen.buttons.back().x, 7 * 32) << "alone in the top row's eighth cell";
    EXPECT_EQ(fifteen.buttons.back().y, 0);

    // Laid down, the roles swap: entry i goes to column i % 2 and row i / 2, so entry 1 is at (32,
    // 0) and entry 2 at (0, 32).
    const auto down = toolbox::UserLayout({10, 12, 14, 18}, true, true, 13);
    EXPECT_EQ(down.buttons[1].x, 32) << "the second column lies beside the first";
    EXPECT_EQ(down.buttons[2].y, 32);
}

TEST_F(Toolbox, TheHorizontalToolboxAtStart) {
    Start();
    ASSERT_NE(Box(), 0);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
    EXPECT_EQ(platform::GetWindowText(Box()), "ToolBox");
    EXPECT_EQ(platform::GetClassName(Box()), "ToolClass");
    // The client area must equal the cells, 256 by 64, and not the design size of 257 by 84; a
    // smaller one would cut off the last column or row.
    EXPECT_EQ(Client(Box()).width(), 256) << "every cell whole";
    EXPECT_EQ(Client(Box()).height(), 64);
    EXPECT_EQ(Outer(Box()).left, 10);
    EXPECT_EQ(Outer(Box()).top, 10);
    // The ids of the two rows from left to right; the index in each list is the column, so 14
    // belongs at x = 32 in the top row and 18 right below it.
    const std::vector<std::uint16_t> top = {10, 14, 20, 32, 30, 23, 85, 24}, bottom = {12, 18, 26, 28, 44, 84, 86, 22};
    for (int i = 0; i < 8; ++i) {
        const auto t = Button(Box(), top[static_cast<std::size_t>(i)]);
        const auto b = Button(Box(), bottom[static_cast<std::size_t>(i)]);
        // Checked first because the optionals are dereferenced below.
        ASSERT_TRUE(t && b);
        EXPECT_EQ(std::pair(t->x, t->y), std::pair(i * 32, 0)) << t->id;
        EXPECT_EQ(std::pair(b->x, b->y), std::pair(i * 32, 32)) << b->id;
    }
}

TEST_F(Toolbox, VerticalAndUserDefinedToolboxesFromTheSettings) {
    WriteFile("KRVN.INI", "[DefConfig]\nToolBoxConf=1\n");
    Start();
    EXPECT_EQ(platform::GetWindowText(Box()), "T.B.");
    EXPECT_EQ(Client(Box()).width(), 64);
    EXPECT_EQ(Client(Box()).height(), 256);
    // The vertical toolbox is the horizontal one with x and y swapped: 22 ends the bottom row
    // there, at (224, 32), and the second column here, at (32, 224).
    EXPECT_EQ(Button(Box(), 22)->x, 32);
    EXPECT_EQ(Button(Box(), 22)->y, 7 * 32);
    // The first run has to end before the settings are rewritten, so that the second Start()
    // builds its toolbox from the user list.
    platform::DestroyWindow(window_);

    UserList({10, 12, 999, 18, 20}, 0);
    Start();
    EXPECT_EQ(platform::GetWindowText(Box()), "ToolBox");
    // Five entries in one row. The unknown 999 is entry 2, and 18 as entry 3 stays at 3 * 32 = 96.
    EXPECT_EQ(Client(Box()).width(), 160);
    EXPECT_EQ(Client(Box()).height(), 32);
    EXPECT_EQ(platform::GetDlgItem(Box(), 999), 0);
    EXPECT_EQ(Button(Box(), 18)->x, 96) << "the unknown id keeps its cell";
}

TEST_F(Toolbox, AnUnreadableUserListFallsBackToNoToolboxAndHorizontalLater) {
    UserList({10, 12, 14}, 0);
    Start();
    ASSERT_NE(Box(), 0);
    // The toolbox made at start from the readable list is closed, so that the calls below create
    // one themselves.
    platform::SendMessage(Box(), platform::WM_CLOSE, 0, 0);
    // Makes the next memory lock fail, which keeps the user list from being read. It is set right
    // before the call so that nothing else uses up the failure.
    platform::testing::FailNextLocks(1);
    EXPECT_EQ(toolbox::CreateToolbox(window_, 1, 10, 10), 0);
    EXPECT_EQ(app::State().toolBoxConf, 0);
    // The failed attempt reset toolBoxConf to 0, the horizontal layout. With the single lock
    // failure spent, the same call now succeeds and gives the full 256 pixels instead of the 96 by
    // 32 or so of three user buttons.
    const platform::Hwnd next = toolbox::CreateToolbox(window_, 1, 10, 10);
    ASSERT_NE(next, 0);
    EXPECT_EQ(Client(next).width(), 256);
}

TEST_F(Toolbox, ButtonsForwardTheirCommandsForEveryNotification) {
    Start();
    const std::uint16_t before = app::State().currentTool;
    // One click is one toggle, which leaves the other tool selected.
    platform::testing::ClickControl(platform::GetDlgItem(Box(), annotation::kToggleToolCommand));
    EXPECT_NE(app::State().currentTool, before);
    // A double click: a click and a double-click notification, two toggles.
    const platform::Hwnd button = platform::GetDlgItem(Box(), annotation::kToggleToolCommand);
    platform::testing::MouseInput(button, platform::WM_LBUTTONDOWN, 5, 5);
    platform::testing::MouseInput(button, platform::WM_LBUTTONUP, 5, 5);
    platform::testing::MouseInput(button, platform::WM_LBUTTONDBLCLK, 5, 5);
    platform::testing::MouseInput(button, platform::WM_LBUTTONUP, 5, 5);
    // An odd number of toggles between two tools ends on the other one. Were the double-click
    // notification not forwarded, the total would be two and the tool would be back at its old
    // value.
    EXPECT_NE(app::State().currentTool, before) << "three toggles in all";
}

TEST_F(Toolbox, TheToolButtonShowsTheToolTheClickSelects) {
    Start();
    app::State().currentTool = annotation::kPointerTool;
    const platform::Hwnd button = platform::GetDlgItem(Box(), annotation::kToggleToolCommand);
    // The tool was set directly in the state, not by a command, so the button has to be
    // invalidated and its paint message handled before its pixels are read.
    platform::InvalidateRect(button, nullptr, true);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Shown(button), Picture(212)) << "the pointer arrow";

    platform::testing::MouseInput(button, platform::WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(Shown(button), Picture(213)) << "pressed";
    // Releasing repaints the button and then sends the command that toggles the tool. The picture
    // is read after both, and must be that of the new tool.
    platform::testing::MouseInput(button, platform::WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(app::State().currentTool, annotation::kDrawTool);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Shown(button), Picture(214)) << "the pencil, as it comes up and after the toggle";
    EXPECT_EQ(Shown(platform::GetDlgItem(Box(), 10)), Picture(200));
}

TEST_F(Toolbox, ThePainterPicksThePictureByIdStateAndAction) {
    Start();
    const platform::Hwnd button = platform::GetDlgItem(Box(), 10);
    // Ordinary buttons show one picture up and the next when pressed: 200 and 201 for id 10. Id 26
    // depends on the tool: with the pointer selected, a full draw shows 212, but a select action
    // without ODS_SELECTED, the release, already shows 214 for the tool to come. A focus change, a
    // control that isn't a button and the unknown id 11 paint nothing.
    const struct {
        std::uint16_t ctlType, id, action, state;
        int picture;   // 0: nothing painted
    } cases[] = {
        {platform::ODT_BUTTON, 10, platform::ODA_DRAWENTIRE, 0, 200},
        {platform::ODT_BUTTON, 10, platform::ODA_SELECT, platform::ODS_SELECTED | platform::ODS_FOCUS, 201},
        {platform::ODT_BUTTON, 95, platform::ODA_DRAWENTIRE, 0, 250},
        {platform::ODT_BUTTON, 26, platform::ODA_SELECT, platform::ODS_FOCUS, 214},
        {platform::ODT_BUTTON, 26, platform::ODA_DRAWENTIRE, platform::ODS_FOCUS, 212},
        {platform::ODT_BUTTON, 10, platform::ODA_FOCUS, platform::ODS_FOCUS, 0},
        {platform::ODT_LISTBOX, 10, platform::ODA_DRAWENTIRE, 0, 0},
        {platform::ODT_BUTTON, 11, platform::ODA_DRAWENTIRE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " action " << c.action << " state " << c.state);
        // Set again for each case because the pictures of id 26 depend on it.
        app::State().currentTool = annotation::kPointerTool;
        const platform::Hdc hdc = platform::GetDC(button);
        platform::Rect whole{0, 0, 32, 32};
        // Black clears what the previous case painted, so an unpainted button reads as 32 * 32
        // zeros.
        platform::FillRect(hdc, whole, platform::GetStockObject(platform::BLACK_BRUSH));
        platform::DrawItemStruct item;
        item.ctlType = c.ctlType;
        item.ctlId = c.id;
        item.itemAction = c.action;
        item.itemState = c.state;
        item.hwndItem = button;
        item.hdc = hdc;
        item.rcItem = whole;
        // Called directly with a handmade item, so that combinations the button itself would not
        // send can be tried as well.
        toolbox::PaintPictureButton(Box(), item);
        platform::ReleaseDC(button, hdc);
        if (c.picture)
            EXPECT_EQ(Shown(button), Picture(c.picture));
        else
            EXPECT_EQ(Shown(button), std::vector<platform::ColorRef>(32 * 32, 0)) << "nothing painted";
    }
}

TEST_F(Toolbox, ClosingStoresThePositionForTheNextToolbox) {
    Start();
    // Moved with its size kept, away from the starting position of (10, 10), so that the stored
    // values can't be mistaken for the defaults.
    platform::MoveWindow(Box(), 300, 200, Outer(Box()).width(), Outer(Box()).height(), true);
    platform::SendMessage(Box(), platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(Box(), 0);
    EXPECT_EQ(Setting("DefWindow", "ToolsX"), "300");
    EXPECT_EQ(Setting("DefWindow", "ToolsY"), "200");
    // Ending the program and starting it again shows that the position is read back from the
    // settings and not just kept in memory.
    platform::DestroyWindow(window_);
    Start();
    EXPECT_EQ(Outer(Box()).left, 300);
    EXPECT_EQ(Outer(Box()).top, 200);
}

TEST_F(Toolbox, DefaultToolBoxGivesTheHorizontalToolboxAt25And15) {
    UserList({10, 12, 14}, 1);
    Start();
    // Establishes that the user toolbox is up first, so that the width of 256 below proves the
    // command replaced it.
    ASSERT_EQ(Client(Box()).width(), 32) << "three buttons in one column";
    ASSERT_EQ(Client(Box()).height(), 96);
    platform::SendMessage(window_, platform::WM_SYSCOMMAND, app::kDefaultToolboxCommand, 0);
    ASSERT_NE(Box(), 0);
    EXPECT_EQ(Client(Box()).width(), 256);
    EXPECT_EQ(Outer(Box()).left, 25);
    EXPECT_EQ(Outer(Box()).top, 15);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
}

TEST_F(Toolbox, FunctionKeysInTheToolboxActAsInTheMainWindow) {
    Start();
    const platform::Hwnd button = platform::GetDlgItem(Box(), 10);
    // The keys go to a button, which is where the focus is after a click; the button has to pass
    // them on for F1 to hide the toolbox.
    platform::testing::PressKey(button, platform::VK_F1, true);
    platform::testing::PressKey(button, platform::VK_F1, false);
    EXPECT_FALSE(app::State().toolboxVisible);
    EXPECT_FALSE(platform::IsWindowVisible(Box()));
    // The release alone, sent to the hidden toolbox itself, is enough to show it again.
    platform::SendMessage(Box(), platform::WM_KEYUP, platform::VK_F1, 0);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));

    prs_fixture::Record slide;
    slide.colorsUsed = 1;
    slide.data = {0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    prs_fixture::WriteFile(scratch_ / "SHOW.PRS", prs_fixture::PrsBytes({slide, slide, slide}));
    // Queued before the command, because the file dialog opens and takes its answer while the
    // command runs.
    platform::testing::QueueFileDialogAnswer((scratch_ / "SHOW.PRS").string());
    Command(18);
    ASSERT_TRUE(app::State().presentation.isOpen());
    const struct {
        platform::WParam key;
        std::uint16_t slide;
    } keys[] = {{platform::VK_F4, 1}, {platform::VK_F4, 2}, {platform::VK_F3, 1}, {platform::VK_F6, 0}};
    // Each key starts from the slide the previous one left: F4 goes 0 to 1 to 2, F3 goes back to
    // 1, and F6 returns to 0.
    for (const auto& k : keys) {
        platform::SendMessage(Box(), platform::WM_KEYUP, k.key, 0);
        EXPECT_EQ(app::State().presentation.currentSlide, k.slide) << "key " << k.key;
    }
    EXPECT_TRUE(app::State().imageShown) << "F6 shows the first slide again after clearing the board";
}

// Whatever the window manager does to the toolbox (it has no close, minimise or
// maximise of its own), F1 and the next dialog bring it back, and F1 toggles it after.
TEST_F(Toolbox, TheWindowManagerCannotTakeTheToolboxAwayForGood) {
    Start();
    const platform::Rect place = Outer(Box());
    const struct {
        const char* what;
        std::function<void()> takeAway;
    } ways[] = {
        {"closed", [this] { platform::testing::WindowManagerClose(Box()); }},
        {"iconified", [this] { platform::testing::WindowManagerSetState(Box(), platform::SW_SHOWMINIMIZED); }},
    };
    // Kept to prove that the same window survives; unlike a WM_CLOSE sent to it, a close by the
    // window manager must not destroy it.
    const platform::Hwnd box = Box();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way of losing the toolbox is tried twice, brought back once by F1 and once by
        // opening a dialog. Both leave it visible, which the next pass relies on.
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "F1" : "a dialog");
            way.takeAway();
            platform::testing::ProcessPendingMessages();
            ASSERT_EQ(Box(), box) << "the same toolbox";
            EXPECT_FALSE(platform::IsWindowVisible(box));
            // Iconifying ends as plain hiding, so the toolbox is not left as an icon.
            EXPECT_FALSE(platform::IsIconic(box));
            if (byKey) {
                platform::testing::KeyStroke(window_, platform::VK_F1);
            } else {
                // The action must be queued before the command opens the dialog; it ends the
                // dialog at once, so the command returns.
                platform::testing::QueueDialogAction(-1, [](platform::Hwnd dialog) { platform::EndDialog(dialog, 1); });
                Command(24);
            }
            platform::testing::ProcessPendingMessages();
            EXPECT_TRUE(platform::IsWindowVisible(box));
            EXPECT_TRUE(app::State().toolboxVisible);
            EXPECT_EQ(Outer(box), place);
        }
        // If the visible flag disagreed with the window after the return, this first F1 would not
        // hide it. The second shows it again for the next way.
        platform::testing::KeyStroke(window_, platform::VK_F1);
        EXPECT_FALSE(platform::IsWindowVisible(box)) << "F1 hides it again";
        platform::testing::KeyStroke(window_, platform::VK_F1);
        EXPECT_TRUE(platform::IsWindowVisible(box));
    }
    platform::testing::WindowManagerSetState(box, platform::SW_SHOWMAXIMIZED);
    platform::testing::ProcessPendingMessages();
    EXPECT_FALSE(platform::IsZoomed(box));
    EXPECT_EQ(Outer(box), place) << "nor is it maximised";
}

TEST_F(Toolbox, ThePreviewShowsAWorkingListAndItsButtonsDoNothing) {
    Start();
    // Four ids as text, each followed by an asterisk. The test holds the block and frees it at the
    // end, after the previews have used it.
    const platform::Hglobal list = app::BuildUserToolboxList(4, "10*12*14*26*");
    const platform::Hwnd preview = toolbox::CreatePreviewToolbox(window_, 40, 40, list, 1);
    ASSERT_NE(preview, 0);
    EXPECT_EQ(platform::GetClassName(preview), "ToolClass2");
    EXPECT_EQ(platform::GetWindowText(preview), "T.B.");
    // With a last argument of 1 the four buttons stand in two columns of two, so 64 by 64.
    EXPECT_EQ(Client(preview).width(), 64);
    EXPECT_EQ(Client(preview).height(), 64);
    const std::uint16_t tool = app::State().currentTool;
    // In the real toolbox this button toggles the tool; here the tool must stay as it was.
    platform::testing::ClickControl(platform::GetDlgItem(preview, 26));
    EXPECT_EQ(app::State().currentTool, tool);
    platform::SendMessage(preview, platform::WM_CLOSE, 0, 0);
    EXPECT_FALSE(platform::IsWindow(preview));
    // Closing a preview stores no position, so it can't change where the real toolbox opens.
    EXPECT_EQ(Setting("DefWindow", "ToolsX"), "<absent>");

    // The same list works a second time, so the first preview did not free it when it closed.
    const platform::Hwnd across = toolbox::CreatePreviewToolbox(window_, 40, 40, list, 0);
    EXPECT_EQ(platform::GetWindowText(across), "Preview ToolBox");
    platform::testing::FailNextLocks(1);
    EXPECT_EQ(toolbox::CreatePreviewToolbox(window_, 40, 40, list, 0), 0);
    platform::GlobalFree(list);
}

TEST_F(Toolbox, EveryPictureIsA16Colour32By32BitmapUpAndPressed) {
    Start();
    // Pictures come in pairs, the even id up and the odd one after it pressed, such as 200 and
    // 201. The skipped range starts on an even id and covers whole pairs, so id - 1 below is
    // always a picture that was checked.
    for (int id = 200; id <= 265; ++id) {
        if (id >= 236 && id < 240) continue;   // not used
        const auto* dib = platform::FindBitmapResource(id);
        // ASSERT ends the test here, before the null pointer would be dereferenced.
        ASSERT_NE(dib, nullptr) << id;
        platform::DibInfo info;
        ASSERT_TRUE(platform::MeasureDib(*dib, info)) << id;
        EXPECT_EQ(info.width, 32);
        EXPECT_EQ(info.height, 32);
        // Four bits per pixel make 2^4 = 16 colours.
        EXPECT_EQ(info.bitCount, 4);
        if (id % 2 == 1) {
            EXPECT_NE(Picture(id), Picture(id - 1)) << "pressed differs from up: " << id;
        }
    }
}

}  // namespace
}  // namespace toolbox_test
