// Menu resources, the menu bar and the system menu.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

constexpr int kMenu = 4150;

// Registers a small menu resource, then loads it, puts it on a window and chooses items from it.
// Items of the menu bar reach the window as WM_COMMAND and items of the system menu as
// WM_SYSCOMMAND. SetUp makes the window without the bar, so a test can compare the client area
// before and after, and empties the log last.
class Menus : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        RegisterMenu(kMenu, {
                                {"&File", 0, false, {{"&Next Slide", 12}, {"", 0, true}, {"&Exit", 22}}},
                                {"&Tools", 0, false, {{"&Undo", 28}}},
                            });
        window = wmtest::MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
        pt::ProcessPendingMessages();
        Rec().log.clear();
    }
    Hwnd window = 0;
};

TEST_F(Menus, LoadedMenuKeepsTheTemplate) {
    const Hmenu menu = LoadMenu(1, kMenu);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    // The ampersand marking the access key stays in the text.
    EXPECT_EQ(GetMenuString(menu, 0), "&File");
    EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFF) << "popups have no id";
    const Hmenu file = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 12);
    EXPECT_EQ(GetMenuItemID(file, 1), 0) << "separator";
    EXPECT_EQ(GetMenuString(file, 2), "&Exit");
    EXPECT_EQ(LoadMenu(1, 9999), 0);
    EXPECT_TRUE(DestroyMenu(menu));
    // The old handle no longer names a menu, and -1 tells this apart from an empty menu's 0.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Menus, MenuBarTakesClientRoomAndItemsPostCommands) {
    Rect before, outerBefore;
    GetClientRect(window, before);
    GetWindowRect(window, outerBefore);
    const Hmenu menu = LoadMenu(1, kMenu);
    ASSERT_TRUE(SetMenu(window, menu));
    EXPECT_EQ(GetMenu(window), menu);
    Rect with, outerWith;
    GetClientRect(window, with);
    GetWindowRect(window, outerWith);
    EXPECT_LT(with.height(), before.height()) << "the client shrinks under the bar";
    EXPECT_EQ(outerWith, outerBefore) << "the outer size stays";

    // The number belongs to "&Undo" inside the second popup, so the search goes down into
    // submenus.
    ASSERT_TRUE(pt::ChooseMenuItem(window, 28));
    EXPECT_EQ(Rec().Count(WM_COMMAND), 0) << "posted, not sent";
    pt::ProcessPendingMessages();
    const auto commands = Rec().Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 28);
    EXPECT_EQ(commands[0].lParam, 0);

    // A menu of 0 takes the bar away, and its items can no longer be chosen.
    SetMenu(window, 0);
    Rect without;
    GetClientRect(window, without);
    EXPECT_EQ(without, before) << "removing the bar gives the room back";
    EXPECT_FALSE(pt::ChooseMenuItem(window, 28));
}

TEST_F(Menus, SystemMenuHasTheStandardItemsAndTheProgramsOwn) {
    const Hmenu sys = GetSystemMenu(window, false);
    ASSERT_NE(sys, 0);
    // The 0 is the separator before Close.
    const std::vector<std::uint16_t> standard = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    ASSERT_EQ(GetMenuItemCount(sys), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemID(sys, i), standard[static_cast<std::size_t>(i)]) << i;
    // Appended behind the five standard items, hence index 5 below.
    EXPECT_TRUE(AppendMenu(sys, MF_STRING, 1050, "Default ToolBox"));
    EXPECT_EQ(GetMenuString(sys, 5), "Default ToolBox");

    // The last argument chooses from the system menu instead of the menu bar.
    ASSERT_TRUE(pt::ChooseMenuItem(window, 1050, true));
    pt::ProcessPendingMessages();
    auto sysCommands = Rec().Only(WM_SYSCOMMAND);
    ASSERT_EQ(sysCommands.size(), 1u);
    EXPECT_EQ(sysCommands[0].wParam, 1050);

    // The window is in its normal state here, so there is nothing to restore.
    EXPECT_FALSE(pt::ChooseMenuItem(window, SC_RESTORE, true)) << "restore is offered only when not normal";
    ASSERT_TRUE(pt::ChooseMenuItem(window, SC_MAXIMIZE, true));
    pt::ProcessPendingMessages();
    EXPECT_TRUE(IsZoomed(window)) << "the default handling carried it out";
}

TEST_F(Menus, AltSpaceAndRightClickOpenTheSystemMenuWithoutReachingTheProgramAsKeys) {
    // The last argument holds Alt down. The combination must not show up as a WM_KEYDOWN.
    pt::PressKey(window, VK_SPACE, true, true);
    EXPECT_EQ(Rec().Count(WM_KEYDOWN), 0);
    pt::MouseInput(window, WM_RBUTTONDOWN, 10, 10);
    // The right button, in contrast, still reaches the window as a mouse message, once.
    EXPECT_EQ(Rec().Count(WM_RBUTTONDOWN), 1);
}

}  // namespace
