// The main window's commands: Exit, the link guards, error reporting, the
// function keys, the system menu and the control colours.
#include "app/errors.h"
#include "app_env.h"
#include "platform/gdi.h"
#include "platform/testing_wm.h"

namespace apptest {
namespace {

using platform::testing::QueueMessageBoxAnswer;

// Drives the main window through menu commands, system commands, keys and colour messages, then
// checks what the program shows, keeps in app::State and writes to KRVN.INI. The fixture records
// message boxes and dialogs instead of waiting for a user, so a test queues its answer before it
// sends the command that asks. Settings a test wants in force are written before Start, which
// creates the window. Values that go to the INI file are compared after the window has closed.
TEST_F(AppEnv, ExitAsksAndOnlyYesCloses) {
    const platform::Hwnd w = Start();
    for (int answer : {platform::IDNO, platform::IDCANCEL}) {
        // Queued first, because the command shows its box and needs the answer before SendMessage
        // returns.
        QueueMessageBoxAnswer(answer);
        Command(22);
        ASSERT_FALSE(Boxes().empty());
        const auto& box = Boxes().back();
        EXPECT_EQ(box.text, "Are You Sure You Want To Exit?");
        EXPECT_EQ(box.caption, "Exit Confirmation");
        EXPECT_EQ(box.flags, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        EXPECT_TRUE(platform::IsWindow(w)) << "answer " << answer;
        EXPECT_FALSE(HasFile("KRVN.INI")) << "nothing written for answer " << answer;
    }
    QueueMessageBoxAnswer(platform::IDYES);
    Command(22);
    EXPECT_FALSE(platform::IsWindow(w));
    // Closing in the normal window state stores 1. The file did not exist after the two refused
    // exits, so this value comes from the confirmed one.
    EXPECT_EQ(Setting("DefWindow", "DisplayState"), "1");
    // One box for each of the three commands: the confirmed exit asks once and not again while
    // closing.
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(AppEnv, LinkGuardsReportOrIgnore) {
    Start();
    struct Case {
        bool connected;
        platform::WParam command;
        std::string expectedText;   // empty: no message at all
    };
    // Commands 85, 86 and 103 are tried without a link and 23 and 84 with one. Command 103 is the
    // one that is dropped silently.
    const Case cases[] = {
        {false, 85, "Not Currently Connected, Cannot Hangup"},
        {false, 86, "Not Currently Connected, Cannot Transfer File"},
        {false, 103, ""},
        {true, 23, "System Already Connected To Remote"},
        {true, 84, "System Already Connected To Remote"},
    };
    for (const Case& c : cases) {
        // The flag is set directly in the state, so no dialling is needed to reach the connected
        // cases.
        app::State().linkConfig.connected = c.connected ? 1 : 0;
        // Forgets the boxes of the previous case, so the size check below counts those of this
        // command alone.
        platform::testing::ClearModalRecords();
        Command(c.command);
        if (c.expectedText.empty()) {
            EXPECT_TRUE(Boxes().empty()) << c.command;
            EXPECT_TRUE(platform::testing::ShownDialogs().empty()) << c.command;
        } else {
            ASSERT_EQ(Boxes().size(), 1u) << c.command;
            EXPECT_EQ(Boxes()[0].text, c.expectedText);
            EXPECT_EQ(Boxes()[0].flags, platform::MB_OK | platform::MB_ICONSTOP);
            EXPECT_TRUE(platform::testing::ShownDialogs().empty()) << "no dialog behind a guard: " << c.command;
        }
        // A guard must leave the link flag as it found it: a refused hangup keeps 0 and a refused
        // second connection keeps 1.
        EXPECT_EQ(app::State().linkConfig.connected, c.connected ? 1 : 0) << c.command;
    }
    // The last case leaves the flag at 1, so it is cleared before TearDown destroys the window.
    app::State().linkConfig.connected = 0;
}

TEST_F(AppEnv, ReportErrorShowsTheTableTextWithTheStopIconAndOk) {
    const platform::Hwnd w = Start();
    // ReportError takes no window argument. The focus set here is what makes w the expected owner.
    platform::SetFocus(w);
    // Codes 0 and 66 have texts of their own, while 67 and -1, one step outside that range on
    // either side, fall back to the undefined text.
    const std::pair<app::ErrorCode, std::string_view> cases[] = {
        {0, "Error Loading Presentation File - Not Loaded"},
        {66, "Error Initializing Com Port"},
        {67, "An Undefined Error Has Occurred!"},
        {-1, "An Undefined Error Has Occurred!"},
    };
    for (const auto& [code, text] : cases) {
        platform::testing::ClearModalRecords();
        app::ReportError(code);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, text) << code;
        EXPECT_EQ(Boxes()[0].flags, platform::MB_OK | platform::MB_ICONSTOP) << code;
        EXPECT_EQ(Boxes()[0].caption, platform::kDefaultMessageBoxCaption) << code;
        EXPECT_EQ(Boxes()[0].owner, w) << "owned by the window with the focus";
        EXPECT_EQ(Boxes()[0].answer, platform::IDOK);
    }
}

TEST_F(AppEnv, ReportErrorWithoutAFocusWindowStillShows) {
    app::ReportError(37);   // no window at all
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].owner, 0);
    EXPECT_EQ(Boxes()[0].text, "Error Opening Communications Port");
}

TEST_F(AppEnv, MessageBoxesOwnedByTheMainWindowAreLightGrey) {
    const platform::Hwnd w = Start();
    const platform::Hdc hdc = platform::GetDC(w);
    // White is set first, so the light grey read back afterwards can only come from handling the
    // message.
    platform::SetBkColor(hdc, platform::RGB(255, 255, 255));
    // The kind of control travels in the high word of lParam, and the reply is the background
    // brush.
    const auto brush = platform::SendMessage(w, platform::WM_CTLCOLOR, hdc, platform::MAKELONG(0, platform::CTLCOLOR_MSGBOX));
    EXPECT_EQ(brush, platform::GetStockObject(platform::LTGRAY_BRUSH));
    EXPECT_EQ(platform::GetBkColor(hdc), platform::RGB(192, 192, 192));

    // Back to white on the same device context, since the grey left by the first message would
    // otherwise make the check for other controls fail.
    platform::SetBkColor(hdc, platform::RGB(255, 255, 255));
    const auto other = platform::SendMessage(w, platform::WM_CTLCOLOR, hdc, platform::MAKELONG(0, platform::CTLCOLOR_EDIT));
    EXPECT_NE(other, platform::GetStockObject(platform::LTGRAY_BRUSH));
    EXPECT_EQ(platform::GetBkColor(hdc), platform::RGB(255, 255, 255)) << "other controls keep their colours";
    platform::ReleaseDC(w, hdc);
}

TEST_F(AppEnv, F1TogglesTheWishForAToolbox) {
    const platform::Hwnd w = Start();
    // Without a KRVN.INI the flag starts out true, so the first stroke has to clear it and the
    // second has to set it again.
    ASSERT_TRUE(app::State().toolboxVisible);
    platform::testing::KeyStroke(w, platform::VK_F1);
    EXPECT_FALSE(app::State().toolboxVisible);
    platform::testing::KeyStroke(w, platform::VK_F1);
    EXPECT_TRUE(app::State().toolboxVisible);
    EXPECT_EQ(platform::GetFocus(), w);
    // Keys act on release only.
    platform::SendMessage(w, platform::WM_KEYDOWN, platform::VK_F1, 0);
    EXPECT_TRUE(app::State().toolboxVisible);
}

TEST_F(AppEnv, SystemCommandsSetTheDisplayState) {
    const platform::Hwnd w = Start();
    struct Step {
        platform::WParam command;
        std::uint16_t state;
        bool iconic, zoomed;
    };
    // The steps build on each other, so restoring is tried once from the maximized and once from
    // the minimized window. The display state is 0 for minimized, 1 for normal and 2 for
    // maximized.
    const Step steps[] = {
        {platform::SC_MAXIMIZE, 2, false, true},
        {platform::SC_RESTORE, 1, false, false},
        {platform::SC_MINIMIZE, 0, true, false},
        {platform::SC_RESTORE, 1, false, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(platform::SendMessage(w, platform::WM_SYSCOMMAND, s.command, 0), 0);
        platform::testing::ProcessPendingMessages();
        EXPECT_EQ(app::State().displayState, s.state) << std::hex << s.command;
        EXPECT_EQ(platform::IsIconic(w), s.iconic) << std::hex << s.command;
        EXPECT_EQ(platform::IsZoomed(w), s.zoomed) << std::hex << s.command;
    }
    // After both round trips the window is back at its first place and size: 370 - 50 = 320 wide
    // and 240 - 30 = 210 high.
    EXPECT_EQ(WindowRect(), (platform::Rect{50, 30, 370, 240}));
}

TEST_F(AppEnv, TheWindowManagersOwnStateChangesCountAsSystemCommands) {
    const platform::Hwnd w = Start();
    const std::pair<int, std::uint16_t> steps[] = {
        {platform::SW_SHOWMAXIMIZED, 2}, {platform::SW_RESTORE, 1}, {platform::SW_SHOWMINIMIZED, 0}};
    for (const auto& [show, state] : steps) {
        // The change arrives from outside, with no WM_SYSCOMMAND sent by the test, yet
        // displayState must end up with the same numbers.
        platform::testing::WindowManagerSetState(w, show);
        platform::testing::ProcessPendingMessages();
        EXPECT_EQ(app::State().displayState, state) << "show command " << show;
    }
}

TEST_F(AppEnv, ExitFromTheMenuBar) {
    // MenuConf=1 gives the window the menu bar that ChooseMenuItem needs below, so the file must
    // exist before Start.
    WriteFile("KRVN.INI", "[DefConfig]\nMenuConf=1\n[DefWindow]\nDisplayState=1\n");
    const platform::Hwnd w = Start();
    QueueMessageBoxAnswer(platform::IDYES);
    ASSERT_TRUE(platform::testing::ChooseMenuItem(w, 22));
    platform::testing::ProcessPendingMessages();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Exit Confirmation");
    EXPECT_FALSE(platform::IsWindow(w));
    EXPECT_EQ(Setting("DefConfig", "MenuConf"), "1");
}

TEST_F(AppEnv, DefaultToolboxDropsTheUserLayoutAndTheMenuBar) {
    WriteFile("KRVN.INI", "[DefWindow]\nDisplayState=1\n"
                          "[DefConfig]\nToolBoxConf=2\nMenuConf=1\nIcons=3\nDefIcons=12*10*30*\n");
    // The sample layout holds three numbers, 12, 10 and 30, each ended by a star, which agrees
    // with Icons=3.
    const platform::Hwnd w = Start();
    ASSERT_NE(platform::GetMenu(w), 0);
    ASSERT_NE(app::State().userToolboxList, 0);
    // Counted while the user's list is still allocated, so freeing it must lower the number by
    // exactly one.
    const std::size_t blocks = platform::GlobalBlockCount();

    ASSERT_TRUE(platform::testing::ChooseMenuItem(w, app::kDefaultToolboxCommand, true));
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(platform::GetMenu(w), 0);
    EXPECT_EQ(app::State().userToolboxList, 0);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks - 1) << "the list is freed";
    EXPECT_EQ(app::State().toolBoxConf, 0);
    EXPECT_EQ(app::State().menuConf, 0);

    platform::SendMessage(w, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(Setting("DefConfig", "ToolBoxConf"), "0");
    EXPECT_EQ(Setting("DefConfig", "MenuConf"), "0");
    EXPECT_EQ(Setting("DefConfig", "Icons"), "0");
    EXPECT_EQ(Setting("DefConfig", "DefIcons"), "12*10*30*") << "the old text stays";
}

TEST_F(AppEnv, UnknownCommandsChangeNothing) {
    const platform::Hwnd w = Start();
    // The ids run from 0 to the largest 16-bit value. One taken for a real command would betray
    // itself by a closed window, a message box or a moved focus.
    for (platform::WParam id : {0, 5, 999, 1050, 0xFFFF}) Command(id);
    EXPECT_TRUE(platform::IsWindow(w));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(platform::GetFocus(), w);
}

}  // namespace
}  // namespace apptest
