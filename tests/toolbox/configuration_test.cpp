// General Configuration and Define Toolbox in the running program: picks become
// the user-defined toolbox in their order, the preview follows them, "&OK" applies
// layout and menu bar at once and the settings file holds them at close, "&Cancel"
// changes nothing, and a list that cannot be had leaves everything as it was.
#include <functional>
#include <string>
#include <vector>

#include "app/app_env.h"
#include "app/settings.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/testing_wm.h"
#include "toolbox/configuration.h"

namespace configuration_test {
namespace {

using platform::Hwnd;
using toolbox::kDefineToolboxDialog;
using toolbox::kGeneralConfigDialog;

// Check boxes of Define Toolbox by the command they add.
constexpr std::uint16_t kPrevious = 52, kNext = 53, kSelect = 54, kClose = 56, kExit = 57, kUndo = 60,
                        kCorvane = 61;

// Drives the two configuration dialogs of the running program by clicking their controls, then
// checks the application state, the toolbox window and the stored settings. Define Toolbox opens
// from inside General Configuration, so a test queues one function for each dialog before it sends
// the command that opens the first. The fixture's helpers do the queueing and clicking and measure
// windows. Tests that need stored settings write the settings file before Start, and those that
// check what is saved close the program first.
class Configuration : public apptest::AppEnv {
protected:
    // Looked up on each call, because applying a new layout replaces the toolbox window and an
    // older handle would be stale.
    Hwnd Box() const { return app::State().toolboxWindow; }

    // A click near the left edge, on the box or the button itself (a check box's
    // short text may not reach the middle of its control).
    static void Click(Hwnd dialog, std::uint16_t id) {
        const Hwnd control = platform::GetDlgItem(dialog, id);
        platform::Rect r;
        platform::GetClientRect(control, r);
        // 6 pixels from the left edge and halfway down, in the control's own client coordinates.
        platform::testing::Click(control, 6, r.height() / 2);
    }
    static bool Checked(Hwnd dialog, std::uint16_t id) { return platform::IsDlgButtonChecked(dialog, id) != 0; }
    static bool Enabled(Hwnd dialog, std::uint16_t id) {
        return platform::IsWindowEnabled(platform::GetDlgItem(dialog, id));
    }

    // Command 44 with General Configuration driven by general and, each time
    // "Define &ToolBox" is clicked there, Define Toolbox by define.
    platform::LResult Configure(std::function<void(Hwnd)> general, std::function<void(Hwnd)> define = {}) {
        // Queued before the command is sent, since Command returns after the dialog has ended.
        // Each function is tied to its dialog by template id, so the two cannot be mixed up.
        platform::testing::QueueDialogAction(kGeneralConfigDialog, std::move(general));
        // Without define nothing is queued for the inner dialog; such tests either don't open it
        // or expect it to end by itself.
        if (define) platform::testing::QueueDialogAction(kDefineToolboxDialog, std::move(define));
        return Command(toolbox::kGeneralConfigCommand);
    }
    // General Configuration with the user-defined layout, defined by define, then "&OK".
    void DefineAndAccept(std::function<void(Hwnd)> define) {
        Configure(
            [](Hwnd d) {
                Click(d, toolbox::kUserDefinedRadio);
                // This click returns when Define Toolbox has ended, so the OK below comes after
                // whatever define did.
                Click(d, toolbox::kDefineToolboxButton);
                Click(d, toolbox::kConfigOkButton);
            },
            std::move(define));
    }

    std::vector<std::uint16_t> UserList() const {
        // A missing list reads as empty, so tests can compare it with a plain vector.
        return app::ReadUserToolboxList(app::State().userToolboxList).value_or(std::vector<std::uint16_t>{});
    }
    static platform::Rect Client(Hwnd w) {
        platform::Rect r;
        platform::GetClientRect(w, r);
        return r;
    }
    static platform::Rect Outer(Hwnd w) {
        platform::Rect r;
        platform::GetWindowRect(w, r);
        return r;
    }
    // The buttons of a toolbox window by id, left to right and top to bottom in
    // client pixels: (id, x, y).
    static std::vector<std::tuple<int, int, int>> Buttons(Hwnd box, const std::vector<std::uint16_t>& ids) {
        std::vector<std::tuple<int, int, int>> cells;
        for (std::uint16_t id : ids) {
            const Hwnd b = platform::GetDlgItem(box, id);
            // An id without a button is left out, so the number of cells also tells how many of
            // the ids exist.
            if (!b) continue;
            platform::Point p{0, 0}, origin{0, 0};
            platform::ClientToScreen(b, p);
            platform::ClientToScreen(box, origin);
            // Both origins are converted to screen coordinates and subtracted, which gives the
            // button's place inside the box wherever the box stands.
            cells.emplace_back(id, p.x - origin.x, p.y - origin.y);
        }
        return cells;
    }
    static std::vector<Hwnd> Previews() {
        std::vector<Hwnd> found;
        // The preview is recognised by its window class, because its caption changes with the
        // orientation.
        for (Hwnd w : platform::testing::ExistingWindows())
            if (platform::IsWindow(w) && platform::GetClassName(w) == "ToolClass2") found.push_back(w);
        return found;
    }
    // SendMessage returns when the close has been handled, so the settings can be read on the next
    // line.
    void CloseProgram() { platform::SendMessage(window_, platform::WM_CLOSE, 0, 0); }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : Boxes()) texts.push_back(b.text);
        return texts;
    }
};

TEST_F(Configuration, CommandsPickedInOrderBecomeTheUserToolboxAndAreStoredAtClose) {
    Start();
    const Hwnd before = Box();
    DefineAndAccept([](Hwnd d) {
        // The boxes for next, previous and exit add commands 12, 10 and 22. They are clicked out
        // of numerical order, so a sorted list would fail.
        Click(d, kNext);
        Click(d, kPrevious);
        Click(d, kExit);
        Click(d, platform::IDOK);
    });
    EXPECT_EQ(app::State().toolBoxConf, 2);
    EXPECT_EQ(UserList(), (std::vector<std::uint16_t>{12, 10, 22}));
    ASSERT_NE(Box(), 0);
    EXPECT_NE(Box(), before) << "rebuilt at once";
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
    EXPECT_EQ(platform::GetWindowText(Box()), "ToolBox");
    // Each button is 32 pixels square, so three of them give 96 by 32.
    EXPECT_EQ(Client(Box()).width(), 96) << "three buttons in one row";
    EXPECT_EQ(Client(Box()).height(), 32);
    EXPECT_EQ(Buttons(Box(), {12, 10, 22}), (std::vector<std::tuple<int, int, int>>{{12, 0, 0}, {10, 32, 0}, {22, 64, 0}}));
    // Command 14 was not picked, so the rebuilt toolbox has no button for it.
    EXPECT_EQ(platform::GetDlgItem(Box(), 14), 0);

    CloseProgram();
    EXPECT_EQ(Setting("DefConfig", "ToolBoxConf"), "2");
    // Icons is the number of ids in DefIcons, and each id there is followed by a star.
    EXPECT_EQ(Setting("DefConfig", "Icons"), "3");
    EXPECT_EQ(Setting("DefConfig", "DefIcons"), "12*10*22*");
    EXPECT_EQ(Setting("DefConfig", "UserToolConfig"), "0");
}

TEST_F(Configuration, UncheckingClosesTheGapAndTheLastUncheckStartsANewList) {
    Start();
    DefineAndAccept([](Hwnd d) {
        // The list runs 10; 10,12; 10,12,14; 10,14; 14; empty; 20; 20,28. The sixth click empties
        // it, so the last two picks start a new one.
        for (std::uint16_t box : {kPrevious, kNext, kSelect, kNext, kPrevious, kSelect, kClose, kUndo}) Click(d, box);
        Click(d, platform::IDOK);
    });
    EXPECT_EQ(UserList(), (std::vector<std::uint16_t>{20, 28})) << "the earlier picks left nothing behind";
}

TEST_F(Configuration, ThePreviewFollowsEveryPickOrientationAndItsOwnBox) {
    Start();
    // What one look at the screen found. All looks are collected first and compared with the table
    // after the dialogs have closed.
    struct Seen {
        std::size_t previews;
        std::string caption;
        int x, y;
        std::vector<std::tuple<int, int, int>> buttons;
    };
    std::vector<Seen> seen;
    auto look = [&seen] {
        const auto previews = Previews();
        Seen s{previews.size(), "", 0, 0, {}};
        // With no preview, or more than one, the details keep their empty defaults and the count
        // tells what was found.
        if (previews.size() == 1) {
            s.caption = platform::GetWindowText(previews[0]);
            s.x = Outer(previews[0]).left;
            s.y = Outer(previews[0]).top;
            // The cells come in the order of these ids, not of the picks, so the positions have to
            // show which button is first.
            s.buttons = Buttons(previews[0], {10, 12, 20});
        }
        seen.push_back(s);
    };
    Configure([](Hwnd d) {
        Click(d, toolbox::kUserDefinedRadio);
        // The inner dialog runs completely during this click; the outer one is then cancelled.
        Click(d, toolbox::kDefineToolboxButton);
        Click(d, toolbox::kConfigCancelButton);
    },
              [&](Hwnd d) {
                  Click(d, toolbox::kPreviewBox);   // nothing picked yet: no preview
                  look();
                  Click(d, kNext);
                  look();
                  Click(d, kPrevious);
                  look();
                  Click(d, toolbox::kVerticalToolboxRadio);
                  platform::testing::ProcessPendingMessages();   // the refresh it posts
                  look();
                  Click(d, toolbox::kPreviewBox);   // off: the preview goes
                  look();
                  Click(d, toolbox::kPreviewBox);   // on again: back at once
                  look();
                  // The picks were next, then previous; unchecking both empties the list while the
                  // preview box stays on.
                  Click(d, kNext);
                  Click(d, kPrevious);   // nothing left
                  look();
                  Click(d, toolbox::kHorizontalToolboxRadio);
                  platform::testing::ProcessPendingMessages();
                  look();
                  // A pick after the orientation was changed on an empty list: the preview must
                  // come up in the horizontal place, so the change was remembered.
                  Click(d, kClose);
                  look();
                  Click(d, platform::IDCANCEL);
              });
    using Cells = std::vector<std::tuple<int, int, int>>;
    // One row for each look, in the same order. Two buttons stand one above the other in the
    // horizontal preview and side by side in the vertical one, with the first pick at 0,0 in both.
    const struct {
        const char* step;
        std::size_t previews;
        const char* caption;
        int x, y;
        Cells buttons;
    } expected[] = {
        {"preview on, empty list", 0, "", 0, 0, {}},
        {"next", 1, "Preview ToolBox", 50, 400, {{12, 0, 0}}},
        {"previous", 1, "Preview ToolBox", 50, 400, {{10, 0, 32}, {12, 0, 0}}},
        {"vertical", 1, "T.B.", 10, 25, {{10, 32, 0}, {12, 0, 0}}},
        {"preview off", 0, "", 0, 0, {}},
        {"preview on", 1, "T.B.", 10, 25, {{10, 32, 0}, {12, 0, 0}}},
        {"both unchecked", 0, "", 0, 0, {}},
        {"horizontal with nothing picked", 0, "", 0, 0, {}},
        {"close show", 1, "Preview ToolBox", 50, 400, {{20, 0, 0}}},
    };
    // Asserted because the loop uses the same index for both arrays.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].step);
        EXPECT_EQ(seen[i].previews, expected[i].previews);
        EXPECT_EQ(seen[i].caption, expected[i].caption);
        EXPECT_EQ(seen[i].x, expected[i].x);
        EXPECT_EQ(seen[i].y, expected[i].y);
        EXPECT_EQ(seen[i].buttons, expected[i].buttons);
    }
    EXPECT_TRUE(Previews().empty()) << "the preview goes with the dialog";
    // Define Toolbox was cancelled, so none of the picks reached the stored list.
    EXPECT_EQ(app::State().userToolboxList, 0);
}

TEST_F(Configuration, OkAppliesLayoutAndMenuBarAtOnceAndTheToolboxKeepsItsPlace) {
    Start();
    ASSERT_EQ(platform::GetMenu(window_), 0);
    // Moved away from its starting place, so that the position checks below show the rebuilt
    // toolbox taking over the old one's place.
    platform::MoveWindow(Box(), 300, 200, Outer(Box()).width(), Outer(Box()).height(), true);
    bool toolboxHidden = false;
    Configure([&](Hwnd d) {
        // Read while the dialog is open, as the toolbox is visible again by the time Configure
        // returns.
        toolboxHidden = !platform::IsWindowVisible(Box());
        Click(d, toolbox::kVerticalRadio);
        Click(d, toolbox::kMenuPresentBox);
        Click(d, toolbox::kConfigOkButton);
    });
    EXPECT_TRUE(toolboxHidden) << "hidden while the dialog is up";
    ASSERT_NE(Box(), 0);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
    EXPECT_EQ(platform::GetWindowText(Box()), "T.B.");
    // Two columns of eight 32-pixel cells, which is the horizontal 256 by 64 turned on its side.
    EXPECT_EQ(Client(Box()).width(), 64);
    EXPECT_EQ(Client(Box()).height(), 256);
    EXPECT_EQ(Outer(Box()).left, 300);
    EXPECT_EQ(Outer(Box()).top, 200);
    EXPECT_EQ(platform::GetMenu(window_), app::State().mainMenu);
    // The comparison above would also hold if both handles were 0, so a real menu is asked for as
    // well.
    EXPECT_NE(platform::GetMenu(window_), 0);
    EXPECT_EQ(platform::GetFocus(), window_);

    Configure([](Hwnd d) {
        // The second run opens with the choices accepted in the first. Defining a toolbox is
        // disabled because the layout is not the user-defined one.
        EXPECT_TRUE(Checked(d, toolbox::kVerticalRadio));
        EXPECT_TRUE(Checked(d, toolbox::kMenuPresentBox));
        EXPECT_FALSE(Enabled(d, toolbox::kDefineToolboxButton));
        // The box is checked now, so this click clears it.
        Click(d, toolbox::kMenuPresentBox);
        Click(d, toolbox::kConfigOkButton);
    });
    EXPECT_EQ(platform::GetMenu(window_), 0) << "the menu bar goes";

    CloseProgram();
    EXPECT_EQ(Setting("DefConfig", "ToolBoxConf"), "1");
    EXPECT_EQ(Setting("DefConfig", "MenuConf"), "0");
    // No user list was defined in this test, so the stored count is 0.
    EXPECT_EQ(Setting("DefConfig", "Icons"), "0");
}

TEST_F(Configuration, CancelChangesNothing) {
    // Starts from the vertical layout, so falling back to the default of 0 would not pass for
    // "unchanged".
    WriteFile("KRVN.INI", "[DefConfig]\nToolBoxConf=1\n");
    Start();
    const Hwnd before = Box();
    // Counted after Start, so that the program's own blocks are part of the baseline.
    const std::size_t blocks = platform::GlobalBlockCount();
    const platform::LResult result = Configure(
        [](Hwnd d) {
            Click(d, toolbox::kHorizontalRadio);
            Click(d, toolbox::kMenuPresentBox);
            Click(d, toolbox::kUserDefinedRadio);
            Click(d, toolbox::kDefineToolboxButton);
            Click(d, toolbox::kConfigCancelButton);
        },
        [](Hwnd d) {
            Click(d, kNext);
            Click(d, kCorvane);
            // The picks above created a working list; cancelling has to free it, which the block
            // count below checks.
            Click(d, platform::IDCANCEL);
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Box(), before);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
    EXPECT_EQ(app::State().toolBoxConf, 1);
    EXPECT_EQ(app::State().menuConf, 0);
    EXPECT_EQ(app::State().userToolboxList, 0);
    EXPECT_EQ(platform::GetMenu(window_), 0);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks) << "the working list is freed";
    const auto& shown = platform::testing::ShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    // Dialogs are recorded in the order they end, so the inner one comes first.
    EXPECT_EQ(shown[0].caption, "Define Toolbox");
    EXPECT_EQ(shown[0].result, 0);
    EXPECT_EQ(shown[1].caption, "General Configuration");
}

TEST_F(Configuration, ADefinitionAcceptedStaysWhenGeneralConfigurationIsCancelled) {
    Start();
    const Hwnd before = Box();
    Configure(
        [](Hwnd d) {
            Click(d, toolbox::kUserDefinedRadio);
            Click(d, toolbox::kDefineToolboxButton);
            Click(d, toolbox::kConfigCancelButton);
        },
        [](Hwnd d) {
            Click(d, kCorvane);
            Click(d, platform::IDOK);
        });
    EXPECT_EQ(Box(), before) << "the toolbox on the screen is not rebuilt";
    // OK in Define Toolbox stores the list and the layout number right away. Cancelling the outer
    // dialog just leaves out the rebuilding, so the state and the visible toolbox differ until
    // later.
    EXPECT_EQ(app::State().toolBoxConf, 2);
    EXPECT_EQ(UserList(), std::vector<std::uint16_t>{30});
    CloseProgram();
    EXPECT_EQ(Setting("DefConfig", "ToolBoxConf"), "2");
    // The accepted definition reaches the settings at close, even though General Configuration was
    // cancelled.
    EXPECT_EQ(Setting("DefConfig", "DefIcons"), "30*");
}

TEST_F(Configuration, DefineToolboxOpensWithTheStoredListOrientationAndPreview) {
    WriteFile("KRVN.INI",
              "[DefConfig]\nToolBoxConf=2\nIcons=3\nDefIcons=12*10*30*\nUserToolBox=1\nUserToolConfig=1\n");
    Start();
    DefineAndAccept([](Hwnd d) {
        // Goes through all rows, so a box checked without being in the stored list fails as well
        // as one left unchecked.
        for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows)
            EXPECT_EQ(Checked(d, r.box), r.command == 12 || r.command == 10 || r.command == 30) << r.box;
        EXPECT_TRUE(Checked(d, toolbox::kVerticalToolboxRadio));
        EXPECT_FALSE(Checked(d, toolbox::kHorizontalToolboxRadio));
        EXPECT_TRUE(Checked(d, toolbox::kPreviewBox));
        const auto previews = Previews();
        ASSERT_EQ(previews.size(), 1u);
        // 10,25 is where the vertical preview opens, which confirms the stored orientation a
        // second time.
        EXPECT_EQ(Outer(previews[0]).left, 10);
        EXPECT_EQ(Outer(previews[0]).top, 25);
        EXPECT_EQ(Client(previews[0]).height(), 96) << "three in one column";
        // Adds command 22 to a list that came from the file; it must go behind the three stored
        // ids.
        Click(d, kExit);
        Click(d, platform::IDOK);
    });
    EXPECT_EQ(UserList(), (std::vector<std::uint16_t>{12, 10, 30, 22}));
    EXPECT_EQ(app::State().userToolBox, 1);
    EXPECT_EQ(app::State().userToolConfig, 1);
    EXPECT_EQ(platform::GetWindowText(Box()), "T.B.");
    // With four buttons the vertical toolbox fills two columns row by row: 12 and 10 on top, 30
    // and 22 below.
    EXPECT_EQ(Buttons(Box(), {12, 10, 30, 22}),
              (std::vector<std::tuple<int, int, int>>{{12, 0, 0}, {10, 32, 0}, {30, 0, 32}, {22, 32, 32}}));
}

TEST_F(Configuration, GeneralConfigurationWithTheUserLayoutAndTheEnterKey) {
    WriteFile("KRVN.INI", "[DefConfig]\nToolBoxConf=2\nIcons=2\nDefIcons=12*10*\nMenuConf=1\n");
    Start();
    Configure([](Hwnd d) {
        EXPECT_TRUE(Checked(d, toolbox::kUserDefinedRadio));
        EXPECT_TRUE(Checked(d, toolbox::kMenuPresentBox));
        // Enabled from the start because the stored layout is the user-defined one; choosing
        // another layout turns it off.
        EXPECT_TRUE(Enabled(d, toolbox::kDefineToolboxButton));
        Click(d, toolbox::kHorizontalRadio);
        EXPECT_FALSE(Enabled(d, toolbox::kDefineToolboxButton)) << "disabled again";

        const Hwnd radio = platform::GetDlgItem(d, toolbox::kHorizontalRadio);
        platform::SetFocus(radio);
        platform::testing::KeyStroke(radio, platform::VK_RETURN);
        platform::testing::ProcessPendingMessages();
        EXPECT_TRUE(platform::IsWindow(d)) << "Enter does not close the dialog";
        // Enter acts like Tab here: the expected control is worked out from the radio button that
        // had the focus.
        EXPECT_EQ(platform::GetFocus(), platform::GetNextDlgTabItem(d, radio, false));
        // Needed because the check above would also pass if the next tab stop were the radio
        // button itself.
        EXPECT_NE(platform::GetFocus(), radio);
        Click(d, toolbox::kConfigCancelButton);
    });
    // The horizontal layout was chosen in the dialog, but Cancel keeps the stored one.
    EXPECT_EQ(app::State().toolBoxConf, 2);
}

TEST_F(Configuration, DefineToolboxOkWithNothingPickedIsCancelAndLeavesTheHorizontalLayout) {
    Start();
    const Hwnd before = Box();
    DefineAndAccept([](Hwnd d) {
        for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows) EXPECT_FALSE(Checked(d, r.box));
        EXPECT_TRUE(Checked(d, toolbox::kHorizontalToolboxRadio));
        Click(d, platform::IDOK);
    });
    const auto& shown = platform::testing::ShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    // The inner dialog reports 0, as for Cancel, while the outer OK still ends with 1.
    EXPECT_EQ(shown[0].result, 0) << "Define Toolbox's OK with nothing picked";
    EXPECT_EQ(shown[1].result, 1);
    EXPECT_EQ(app::State().toolBoxConf, 0);
    EXPECT_EQ(Box(), before) << "the layout did not change";

    // The user-defined layout chosen without ever defining a list stays horizontal.
    Configure([](Hwnd d) {
        Click(d, toolbox::kUserDefinedRadio);
        Click(d, toolbox::kConfigOkButton);
    });
    // The radio button asked for layout 2, but without a list the state stays at 0 and the toolbox
    // is not rebuilt.
    EXPECT_EQ(app::State().toolBoxConf, 0);
    EXPECT_EQ(Box(), before);
}

TEST_F(Configuration, AllSixteenCommandsMakeTwoRowsOfEightUntilTheProgramEnds) {
    Start();
    DefineAndAccept([](Hwnd d) {
        // Clicked in table order, so the stored list must follow the rows' commands one by one.
        for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows) Click(d, r.box);
        Click(d, platform::IDOK);
    });
    ASSERT_EQ(UserList().size(), 16u);
    // 8 times 32 is 256 and 2 times 32 is 64.
    EXPECT_EQ(Client(Box()).width(), 256);
    EXPECT_EQ(Client(Box()).height(), 64);
    std::vector<std::uint16_t> ids;
    for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows) ids.push_back(r.command);
    // Buttons skips missing ids, so a count of 16 means that each command has its button.
    EXPECT_EQ(Buttons(Box(), ids).size(), 16u);
    CloseProgram();
    EXPECT_EQ(Setting("DefConfig", "Icons"), "16");
    EXPECT_EQ(Setting("DefConfig", "DefIcons"), "10*12*14*18*20*26*32*28*30*23*84*85*86*44*24*22*");

    Start();
    // The file now says 16 icons, one more than is accepted at start, so the program falls back to
    // the horizontal layout.
    EXPECT_EQ(app::State().toolBoxConf, 0) << "at most 15 are taken at start";
    EXPECT_EQ(Client(Box()).width(), 256);
    EXPECT_NE(platform::GetDlgItem(Box(), 14), 0);
}

TEST_F(Configuration, ARebuiltToolboxThatWasPutAwayStaysAway) {
    Start();
    // Releasing F1 puts the toolbox away; the same message at the end of the test brings it back.
    platform::SendMessage(window_, platform::WM_KEYUP, platform::VK_F1, 0);
    ASSERT_FALSE(app::State().toolboxVisible);
    Configure([](Hwnd d) {
        Click(d, toolbox::kVerticalRadio);
        Click(d, toolbox::kConfigOkButton);
    });
    ASSERT_NE(Box(), 0);
    EXPECT_EQ(platform::GetWindowText(Box()), "T.B.");
    // The new window exists with its new caption but must take over the hidden state, since
    // rebuilding would otherwise undo what the user did.
    EXPECT_FALSE(platform::IsWindowVisible(Box()));
    // The key has to act on the rebuilt window, not on the one it replaced.
    platform::SendMessage(window_, platform::WM_KEYUP, platform::VK_F1, 0);
    EXPECT_TRUE(platform::IsWindowVisible(Box()));
}

// Memory that cannot be had while the list is edited: the box goes back, the
// list stays as it was, and only a list that cannot be started is reported.
TEST_F(Configuration, AListThatCannotBeHadLeavesTheBoxAndTheListAsTheyWere) {
    const char* noMemory = "Unable to Allocate Memory For User Defined Toolbox";
    const char* noAccess = "Unable To Access The User Defined ToolBox";
    enum class Fail { Allocation, Lock };
    // Traced for the first row: next is picked and unpicked, so the list is empty. The failing
    // click on select is reported and unchecked, the second click adds 14, and the close box adds
    // 20. In the removing rows the failed click leaves the box checked, and the repeated click
    // then takes 12 out.
    const struct {
        const char* name;
        std::vector<std::uint16_t> before;   // clicked first
        Fail fail;
        std::uint16_t clicked;
        std::vector<std::string> reports;
        bool checkedAfter;
        std::vector<std::uint16_t> list;
    } cases[] = {
        {"first pick, no block", {kNext, kNext}, Fail::Allocation, kSelect, {noMemory}, false, {14, 20}},
        {"first pick, block not locked", {kNext, kNext}, Fail::Lock, kSelect, {noAccess}, false, {14, 20}},
        {"appending, no growth", {kNext}, Fail::Allocation, kSelect, {}, false, {12, 14, 20}},
        {"appending, not locked", {kNext}, Fail::Lock, kSelect, {}, false, {12, 14, 20}},
        {"removing, no new block", {kNext, kSelect}, Fail::Allocation, kNext, {}, true, {14, 20}},
        {"removing, not locked", {kNext, kSelect}, Fail::Lock, kNext, {}, true, {14, 20}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to no list.
        platform::SendMessage(window_, platform::WM_SYSCOMMAND, app::kDefaultToolboxCommand, 0);
        // Drops the messages of the previous case, so that the reports can be compared as a whole.
        platform::testing::ClearModalRecords();
        // Counted when no user list exists, so the accepted list accounts for exactly one more
        // block at the end.
        const std::size_t blocks = platform::GlobalBlockCount();
        DefineAndAccept([&](Hwnd d) {
            // These clicks come before the failure is set up; otherwise one of them would use it
            // up instead of the click under test.
            for (std::uint16_t box : c.before) Click(d, box);
            if (c.fail == Fail::Allocation)
                platform::testing::FailNextAllocations(1);
            else
                platform::testing::FailNextLocks(1);
            Click(d, c.clicked);
            // The box must show the list as it is: unchecked after a failed addition, still
            // checked after a failed removal.
            EXPECT_EQ(Checked(d, c.clicked), c.checkedAfter);
            // The box still works: clicked again, it does what was asked.
            Click(d, c.clicked);
            // One more pick after the repeated click shows that the list can still grow.
            Click(d, kClose);
            Click(d, platform::IDOK);
        });
        EXPECT_EQ(BoxTexts(), c.reports);
        EXPECT_EQ(UserList(), c.list);
        EXPECT_EQ(platform::GlobalBlockCount(), blocks + 1) << "only the new list is left";
    }
}

TEST_F(Configuration, DefineToolboxCancelsItselfWhenTheStoredListCannotBeHad) {
    const struct {
        const char* name;
        bool lockFails;   // else the working block cannot be allocated
        const char* report;
    } cases[] = {
        {"stored list not locked", true, "Unable To Access The User Defined ToolBox"},
        {"no working block", false, "Unable to Allocate Memory For User Defined Toolbox"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::AppState& s = app::State();
        // The state owns its list, so the old block is freed before the handle is replaced. In the
        // second round that is the list from the first.
        if (s.userToolboxList) platform::GlobalFree(s.userToolboxList);
        s.userToolboxList = app::BuildUserToolboxList(2, "12*10*");
        s.toolBoxConf = 2;
        platform::testing::ClearModalRecords();
        const Hwnd before = Box();
        Configure([&](Hwnd d) {
            // Set up when General Configuration is already open, so the failure hits Define
            // Toolbox as it starts.
            if (c.lockFails)
                platform::testing::FailNextLocks(1);
            else
                platform::testing::FailNextAllocations(1);
            // Nothing is queued for the inner dialog in this test: it has to end without a click.
            Click(d, toolbox::kDefineToolboxButton);
            Click(d, toolbox::kConfigOkButton);
        });
        // Exactly one message per failure; asserted because its text is read next.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.report);
        const auto& shown = platform::testing::ShownDialogs();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].templateId, kDefineToolboxDialog);
        EXPECT_EQ(shown[0].result, 0);
        EXPECT_EQ(UserList(), (std::vector<std::uint16_t>{12, 10})) << "the stored list is kept";
        // Unlike an inner dialog that ends with no list stored, a stored list remains here, so the
        // outer OK keeps layout 2.
        EXPECT_EQ(app::State().toolBoxConf, 2) << "and so is the user-defined layout";
        EXPECT_EQ(Box(), before) << "not rebuilt";
    }
}

// What General Configuration ends with is what its controls show, whatever Define
// Toolbox did in between.
TEST_F(Configuration, TheMenuBoxCheckedBeforeDefiningGivesTheMenuBar) {
    Start();
    Configure(
        [](Hwnd d) {
            Click(d, toolbox::kMenuPresentBox);
            Click(d, toolbox::kUserDefinedRadio);
            Click(d, toolbox::kDefineToolboxButton);
            // Checked after the inner dialog has ended with OK: accepting a list must not reset
            // what was chosen in the outer dialog.
            EXPECT_TRUE(Checked(d, toolbox::kMenuPresentBox));
            EXPECT_TRUE(Checked(d, toolbox::kUserDefinedRadio));
            Click(d, toolbox::kConfigOkButton);
        },
        [](Hwnd d) {
            Click(d, kNext);
            Click(d, platform::IDOK);
        });
    EXPECT_EQ(app::State().menuConf, 1);
    // The box was checked before the list was defined, and the outer OK still has to apply it.
    EXPECT_NE(platform::GetMenu(window_), 0) << "the menu bar the box asked for";
    EXPECT_EQ(app::State().toolBoxConf, 2);
    EXPECT_EQ(UserList(), std::vector<std::uint16_t>{12});
}

TEST_F(Configuration, DefineToolboxCancelledKeepsTheUserToolbox) {
    WriteFile("KRVN.INI", "[DefConfig]\nToolBoxConf=2\nIcons=2\nDefIcons=12*10*\n");
    Start();
    const Hwnd before = Box();
    Configure(
        [](Hwnd d) {
            Click(d, toolbox::kDefineToolboxButton);
            // A list is still stored after the cancel, so the user-defined choice and its button
            // stay as they were.
            EXPECT_TRUE(Checked(d, toolbox::kUserDefinedRadio));
            EXPECT_TRUE(Enabled(d, toolbox::kDefineToolboxButton));
            Click(d, toolbox::kConfigOkButton);
        },
        [](Hwnd d) {
            Click(d, kCorvane);
            Click(d, platform::IDCANCEL);
        });
    EXPECT_EQ(app::State().toolBoxConf, 2);
    EXPECT_EQ(UserList(), (std::vector<std::uint16_t>{12, 10}));
    // List and layout are both unchanged, so OK has no reason to rebuild the window.
    EXPECT_EQ(Box(), before) << "the user toolbox stays on the screen";
}

// Without any list the user-defined layout cannot be had: once Define Toolbox ends
// without one, the dialog shows the horizontal layout it gives.
TEST_F(Configuration, DefineToolboxEndedWithoutAListShowsTheHorizontalLayout) {
    Start();
    Configure(
        [](Hwnd d) {
            Click(d, toolbox::kUserDefinedRadio);
            Click(d, toolbox::kDefineToolboxButton);
            // Read before OK is clicked, so the dialog itself shows the fallback and not just the
            // state afterwards.
            EXPECT_TRUE(Checked(d, toolbox::kHorizontalRadio));
            EXPECT_FALSE(Checked(d, toolbox::kUserDefinedRadio));
            EXPECT_FALSE(Enabled(d, toolbox::kDefineToolboxButton));
            Click(d, toolbox::kConfigOkButton);
        },
        [](Hwnd d) { Click(d, platform::IDCANCEL); });
    EXPECT_EQ(app::State().toolBoxConf, 0);
    EXPECT_EQ(app::State().userToolboxList, 0);
}

TEST_F(Configuration, BothDialogsAreLightGreyAndDefineToolboxShowsEveryPicture) {
    Start();
    // Compares the dialog's pixels at the row's position with the decoded bitmap and stops at the
    // first difference. A picture that is missing or can't be decoded counts as not shown.
    auto pictureShown = [](Hwnd d, const toolbox::DefineToolboxRow& r) {
        const auto* dib = platform::FindBitmapResource(r.picture);
        int w = 0, h = 0;
        std::vector<std::uint32_t> argb;
        if (!dib || !platform::DecodeDib(*dib, w, h, argb)) return false;
        // Fetched after the early return above, so each path that gets a device context also
        // releases it.
        const platform::Hdc hdc = platform::GetDC(d);
        bool same = true;
        for (int y = 0; y < h && same; ++y)
            for (int x = 0; x < w && same; ++x) {
                const std::uint32_t c = argb[static_cast<std::size_t>(y * w + x)];
                // The decoded pixel holds red in bits 16 to 23, green in 8 to 15 and blue in the
                // lowest 8, and the casts drop the rest. 0xFFC0A080 is compared as RGB(192, 160,
                // 128).
                same = platform::GetPixel(hdc, r.x + x, r.y + y) ==
                       platform::RGB(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c));
            }
        platform::ReleaseDC(d, hdc);
        return same;
    };
    auto background = [](Hwnd d, int x, int y) {
        const platform::Hdc hdc = platform::GetDC(d);
        const platform::ColorRef c = platform::GetPixel(hdc, x, y);
        platform::ReleaseDC(d, hdc);
        return c;
    };
    Configure(
        [&](Hwnd d) {
            // Sampled 2 pixels in from the left edge and 2 up from the bottom.
            EXPECT_EQ(background(d, 2, Client(d).height() - 2), platform::RGB(192, 192, 192));
            Click(d, toolbox::kUserDefinedRadio);
            Click(d, toolbox::kDefineToolboxButton);
            Click(d, toolbox::kConfigCancelButton);
        },
        [&](Hwnd d) {
            // Lets waiting messages run first, so that the pixels are read after the dialog has
            // been painted.
            platform::testing::ProcessPendingMessages();
            for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows)
                EXPECT_TRUE(pictureShown(d, r)) << r.picture;
            // A full repaint erases the background and the pictures come back on it.
            platform::InvalidateRect(d, nullptr, true);
            // Paints at once instead of waiting for the queue; the messages still pending are then
            // handled before the pixels are read again.
            platform::UpdateWindow(d);
            platform::testing::ProcessPendingMessages();
            for (const toolbox::DefineToolboxRow& r : toolbox::kDefineToolboxRows)
                EXPECT_TRUE(pictureShown(d, r)) << "after a repaint: " << r.picture;
            // The erased background must come back in the same grey as in the outer dialog.
            EXPECT_EQ(background(d, 2, Client(d).height() - 2), platform::RGB(192, 192, 192));
            Click(d, platform::IDCANCEL);
        });
}

}  // namespace
}  // namespace configuration_test
