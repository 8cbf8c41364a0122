// Starting and closing WINKRVN: where the main window opens, what it has, and the
// KRVN.INI it leaves behind.
#include <ostream>

#include "app_env.h"
#include "first_run_settings.h"
#include "platform/testing_wm.h"

namespace apptest {
namespace {

using platform::Rect;

// Starts the whole program in a scratch directory, looks at the window and at app::State(), then
// closes the window and reads the KRVN.INI that was written. Where a test supplies settings, it
// writes them before Start, since they are read while the program starts. Closing is what saves
// the settings and releases the menus' neighbours in the state, such as the toolbox list, cursors
// and palette. Tests that start more than once call app::ResetState in between, so that the next
// start takes its values from the file and not from the previous run.
TEST_F(AppEnv, FirstStartOpensNormalAtTheDefaultPlaceAndWritesTheSettingsAtClose) {
    ASSERT_FALSE(HasFile("KRVN.INI"));
    const platform::Hwnd w = Start();
    ASSERT_NE(w, 0);
    EXPECT_EQ(platform::GetClassName(w), "KRVNClass");
    EXPECT_EQ(platform::GetWindowText(w), "PC Corvane Ver 1.1");
    EXPECT_TRUE(platform::IsWindowVisible(w));
    EXPECT_FALSE(platform::IsIconic(w));
    EXPECT_FALSE(platform::IsZoomed(w));
    // Rect holds edges, so the default place 50,30 with size 320 by 210 ends at 370,240.
    EXPECT_EQ(WindowRect(), (Rect{50, 30, 370, 240}));
    EXPECT_EQ(platform::GetMenu(w), 0) << "no menu bar without MenuConf";
    EXPECT_EQ(app::State().settingsPath, (scratch_ / "KRVN.INI").string());
    EXPECT_EQ(app::State().displayState, 1);
    EXPECT_TRUE(Boxes().empty());

    // The window's close box: no question, the settings are written, the program ends.
    platform::testing::WindowManagerClose(w);
    // Lets the program handle the close request before the window is checked.
    platform::testing::ProcessPendingMessages();
    EXPECT_FALSE(platform::IsWindow(w));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform::RunMessageLoop(), 0) << "the quit message ends the loop with 0";

    for (const apptest::SettingsKey& k : apptest::kFirstRunSettings) {
        EXPECT_EQ(Setting(k.section, k.key), k.value) << k.section << "/" << k.key;
    }
}

TEST_F(AppEnv, SystemMenuEndsWithDefaultToolbox) {
    const platform::Hwnd w = Start();
    const platform::Hmenu menu = platform::GetSystemMenu(w, false);
    const int n = platform::GetMenuItemCount(menu);
    // Both of the last two items are looked up below, and with fewer than two the index n - 2
    // would be negative.
    ASSERT_GE(n, 2);
    EXPECT_EQ(platform::GetMenuString(menu, n - 1), "Default ToolBox");
    EXPECT_EQ(platform::GetMenuItemID(menu, n - 1), app::kDefaultToolboxCommand);
    EXPECT_EQ(platform::GetMenuString(menu, n - 2), "") << "a separator before it";
}

TEST_F(AppEnv, TheSettingsFileIsFoundAlongPath) {
    // The file goes into a subdirectory, so that the current directory has none and the search
    // must go on to PATH. The first PATH entry is a directory this test does not create, so the
    // second one has to be reached.
    fs::create_directories(scratch_ / "settings");
    WriteFile("settings/KRVN.INI", "[DefWindow]\nDisplayState=1\nDisplayX=120\nDisplayY=80\n"
                                   "DisplayWidth=400\nDisplayHeight=300\n");
    ::setenv("PATH", ((scratch_ / "empty-path-dir").string() + ":" + (scratch_ / "settings").string()).c_str(), 1);
    Start();
    EXPECT_EQ(app::State().settingsPath, (scratch_ / "settings" / "KRVN.INI").string());
    // 120 + 400 = 520 and 80 + 300 = 380: the stored sizes become the right and bottom edges.
    EXPECT_EQ(WindowRect(), (Rect{120, 80, 520, 380}));
    // SendMessage returns after the window has handled the message, so the settings are already
    // written when the next line looks for the file.
    platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
    EXPECT_FALSE(HasFile("KRVN.INI")) << "written where it was found, not in the current directory";
}

struct StartCase {
    const char* what;
    const char* ini;
    std::uint16_t displayState;
    bool iconic, zoomed;
};

// Names the case in test listings.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }


// AppEnv is a fixture of its own, so the parameter is added through WithParamInterface.
class StartFromSettings : public AppEnv, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFromSettings, OpensInTheStoredState) {
    const StartCase& c = GetParam();
    WriteFile("KRVN.INI", c.ini);
    const platform::Hwnd w = Start();
    ASSERT_NE(w, 0) << c.what;
    EXPECT_EQ(app::State().displayState, c.displayState) << c.what;
    EXPECT_EQ(platform::IsIconic(w), c.iconic) << c.what;
    EXPECT_EQ(platform::IsZoomed(w), c.zoomed) << c.what;
    EXPECT_TRUE(Boxes().empty()) << c.what;
    // The ignored geometry cannot be seen while the window is minimised or maximised. Restoring it
    // brings out the normal rectangle, which must be the default one and not the stored 200,100
    // with 400 by 300.
    if (c.iconic || c.zoomed) {
        // A stored geometry belongs to the normal state only.
        platform::ShowWindow(w, platform::SW_RESTORE);
        platform::testing::ProcessPendingMessages();
        EXPECT_EQ(WindowRect(), (Rect{50, 30, 370, 240})) << c.what;
    }
}

// The state is kept as an unsigned 16-bit number, so -7 becomes 65536 - 7 = 65529. It is neither 0
// nor 2, so the window is neither minimised nor maximised. The other damaged values in that case
// must not stop the start or bring up a message box.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartFromSettings,
    ::testing::Values(
        StartCase{"no DisplayState: maximised",
                  "[DefWindow]\nDisplayX=200\nDisplayY=100\nDisplayWidth=400\nDisplayHeight=300\n", 2, false, true},
        StartCase{"DisplayState 0: minimised, geometry ignored",
                  "[DefWindow]\nDisplayState=0\nDisplayX=200\nDisplayY=100\nDisplayWidth=400\nDisplayHeight=300\n",
                  0, true, false},
        StartCase{"garbage, huge and negative numbers",
                  "\x01garbage\n[DefWindow]\nDisplayState=-7\nDisplayWidth=99999999\n[DefConfig]\nIcons=-3\n"
                  "ToolBoxConf=70000\nMenuConf=x\n[DefToolNum]\nToolIndex=-1\n[Draw]\nWidth=32767\n",
                  65529, false, false},   // a state other than 0, 1 and 2: the show command
        StartCase{"normal with a damaged size",
                  "[DefWindow]\nDisplayState=1\nDisplayWidth=-1\nDisplayHeight=0\n", 1, false, false}));

TEST_F(AppEnv, MenuConfGivesTheMenuBarOfMenu150) {
    WriteFile("KRVN.INI", "[DefConfig]\nMenuConf=1\n[DefWindow]\nDisplayState=1\n");
    const platform::Hwnd w = Start();
    const platform::Hmenu bar = platform::GetMenu(w);
    ASSERT_NE(bar, 0);
    // The state holds the same handle as the window, not a second copy of the menu.
    EXPECT_EQ(bar, app::State().mainMenu);
    ASSERT_EQ(platform::GetMenuItemCount(bar), 4);
    const char* popups[] = {"&File", "&Tools", "&Communications", "&General"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(platform::GetMenuString(bar, i), popups[i]);

    // Every command of the menu, with its text, in its popup.
    struct Item {
        int popup;
        std::uint16_t id;
        const char* text;
    };
    const Item items[] = {
        {0, 10, "&Previous Slide"}, {0, 12, "&Next Slide"},          {0, 14, "&Select Slide..."},
        {0, 18, "&Load File..."},   {0, 20, "&Close Show"},          {1, 28, "&Undo"},
        {1, 30, "&Corvane"},        {1, 32, "&Tool Attributes"},     {2, 23, "&Modem Setup..."},
        {2, 84, "&Dial"},           {2, 85, "&Hangup"},              {2, 86, "&File Transfer"},
        {3, 22, "&Exit PC Corvane"}, {3, 24, "&About PC Corvane..."}, {3, 44, "&General Configuration..."},
    };
    // Items are looked up by command id within their popup and not by position, so separators or a
    // changed order do not matter. The found flag is needed because an absent id would otherwise
    // skip the text check and pass unnoticed.
    for (const Item& item : items) {
        const platform::Hmenu popup = platform::GetSubMenu(bar, item.popup);
        bool found = false;
        for (int i = 0; i < platform::GetMenuItemCount(popup); ++i)
            if (platform::GetMenuItemID(popup, i) == item.id) {
                EXPECT_EQ(platform::GetMenuString(popup, i), item.text);
                found = true;
            }
        EXPECT_TRUE(found) << item.text;
    }
}

TEST_F(AppEnv, UserToolboxListFromTheSettings) {
    struct Case {
        const char* ini;
        std::vector<std::uint16_t> words;   // empty: no list
        std::uint16_t toolBoxConf;
    };
    // The list is kept only with a usable count: 16 is too many and 0 leaves nothing to show. In
    // both cases layout 2, which depends on the list, falls back to 0.
    const Case cases[] = {
        {"[DefConfig]\nToolBoxConf=2\nIcons=3\nDefIcons=12*10*30*\n", {3, 12, 10, 30}, 2},
        {"[DefConfig]\nToolBoxConf=2\nIcons=16\nDefIcons=12*10*30*\n", {}, 0},
        {"[DefConfig]\nToolBoxConf=2\nIcons=0\nDefIcons=12*10*30*\n", {}, 0},
    };
    for (const Case& c : cases) {
        WriteFile("KRVN.INI", c.ini);
        Start();
        const app::AppState& s = app::State();
        EXPECT_EQ(s.toolBoxConf, c.toolBoxConf) << c.ini;
        if (c.words.empty()) {
            EXPECT_EQ(s.userToolboxList, 0) << c.ini;
        } else {
            ASSERT_NE(s.userToolboxList, 0) << c.ini;
            // The guard goes out of scope with this branch, so the block is unlocked before the
            // close below frees it.
            platform::GlobalLockGuard lock(s.userToolboxList);
            const auto* w = lock.get<std::uint16_t>();
            // Compares only as many words as are expected, the count first and then the ids.
            EXPECT_EQ(std::vector<std::uint16_t>(w, w + c.words.size()), c.words) << c.ini;
        }
        platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
        EXPECT_EQ(app::State().userToolboxList, 0) << "freed at close";
        // Clears what this run left in the state before the next case writes its file and starts
        // again.
        app::ResetState();
    }
}

TEST_F(AppEnv, ClosingMaximisedStoresTheStateAndTheNextStartIsMaximised) {
    WriteFile("KRVN.INI", "[DefWindow]\nDisplayState=1\n");
    Start();
    // Takes the same way as the system menu's Maximize command, so the program sees an ordinary
    // change of state and has to note it for the close.
    platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
    platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(Setting("DefWindow", "DisplayState"), "2");
    // Forgets the state of the first run, so that the second window can be maximised only because
    // of the stored 2.
    app::ResetState();
    Start();
    EXPECT_TRUE(platform::IsZoomed(window_));
}

// A state the file holds other than 0, 1 and 2: the program's own show command at
// the default place, and the state is kept as it was stored.
TEST_F(AppEnv, AnOtherStoredStateOpensWithTheShowCommandAndIsKept) {
    // The same file is started with two show commands. As the state 3 names none of the known
    // ones, the window follows the command, normal in the first pass and minimised in the second.
    const struct {
        int showCommand;
        bool iconic;
    } cases[] = {{platform::SW_SHOWNORMAL, false}, {platform::SW_SHOWMINIMIZED, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showCommand);
        WriteFile("KRVN.INI", "[DefWindow]\nDisplayState=3\nDisplayX=200\nDisplayY=100\n"
                              "DisplayWidth=400\nDisplayHeight=300\n");
        app::ResetState();
        Start(c.showCommand);
        EXPECT_FALSE(platform::IsZoomed(window_));
        EXPECT_EQ(platform::IsIconic(window_), c.iconic);
        EXPECT_EQ(app::State().displayState, 3);
        if (!c.iconic) {
            // Using the stored geometry would give 200,100,600,400 instead, so this shows that it
            // was ignored.
            EXPECT_EQ(WindowRect(), (Rect{50, 30, 370, 240}));
        }
        platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
        // No size change replaced the state during the run, so the 3 goes back into the file even
        // when the window was minimised.
        EXPECT_EQ(Setting("DefWindow", "DisplayState"), "3");
    }
}

TEST_F(AppEnv, ModemsFileFoundAtStartGoesIntoTheLinkRecord) {
    Start();
    // Compares the characters, since modemsPath is a C string and comparing pointers would say
    // nothing about the text.
    EXPECT_STREQ(app::State().linkConfig.modemsPath, (scratch_ / "MODEMS.INI").c_str());
    EXPECT_EQ(app::State().linkConfig.connected, 0);
}

TEST_F(AppEnv, CursorsAndPaletteExistFromCreationToClose) {
    Start();
    // A reference, not a copy, so the checks after the close see the handles as the program left
    // them.
    const app::AppState& s = app::State();
    EXPECT_NE(s.pointCursor, 0);
    EXPECT_NE(s.drawCursor, 0);
    EXPECT_NE(s.currentPalette, 0);
    EXPECT_EQ(s.lastPlacement.hwnd, window_);
    // The close must set the handles to 0 as well as end their use, or the state would go on
    // naming objects that are gone.
    platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(s.currentPalette, 0);
    EXPECT_EQ(s.pointCursor, 0);
    EXPECT_EQ(s.drawCursor, 0);
}

}  // namespace
}  // namespace apptest
