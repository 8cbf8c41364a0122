// A display without palette management: WINKRVN says so and ends before any of its
// windows is shown.
#include "app_env.h"
#include "platform/testing_wm.h"

namespace apptest {
namespace {

TEST_F(AppEnv, ADisplayWithoutPaletteGivesMessage65AndTheProgramEndsWithZero) {
    platform::testing::SetPaletteDevice(false);

    EXPECT_EQ(app::RunProgram(1, 0, platform::SW_SHOWNORMAL), 0) << "start-up fails: exit code 0";

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "PC Corvane Does Not Currently Support This Display Configuration");
    EXPECT_EQ(Boxes()[0].flags & platform::MB_ICONSTOP, platform::MB_ICONSTOP);
    EXPECT_TRUE(platform::testing::ExistingWindows().empty()) << "no main window, title window or toolbox is left";
    EXPECT_EQ(app::State().mainWindow, 0);

    // The main window's destruction posted the quit message: a loop stops at once.
    platform::Msg msg;
    ASSERT_TRUE(platform::PeekMessage(msg, false));
    EXPECT_EQ(msg.message, platform::WM_QUIT);
    EXPECT_EQ(platform::RunMessageLoop(), 0);
}

}  // namespace
}  // namespace apptest
