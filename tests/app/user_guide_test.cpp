// The user guide from F11: in the main window and inside the About box, with the
// Parts' keys and the About box left as they are.
#include <gmock/gmock.h>

#include "app/user_guide.h"
#include "app_env.h"
#include "platform/dialog.h"
#include "platform/document.h"
#include "platform/testing_wm.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using ::testing::HasSubstr;

// Presses F11 in the main window and inside the About box and checks that the guide opens while
// the program stays as it was. The guide is a window beside the main one, so it is closed before
// the shared teardown and cannot stay open into the next test.
class UserGuide : public apptest::AppEnv {
protected:
    void TearDown() override {
        CloseDocumentWindow();
        AppEnv::TearDown();
    }
};

TEST_F(UserGuide, F11InTheMainWindowOpensTheGuideBesideTheProgramAndChangesNothingElse) {
    Start();
    const bool toolboxVisible = app::State().toolboxVisible;
    const std::string title = GetWindowText(window_);
    // The result is dropped on purpose: the call comes before the key, so that the later check for
    // an empty line concerns F11 and not the start.
    LineBytes();
    pt::KeyStroke(window_, VK_F11);
    pt::ProcessPendingMessages();

    const pt::ShownDocument shown = pt::DocumentWindowShown();
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.path, app::UserGuidePath());
    EXPECT_EQ(shown.title, "PC Corvane - User Guide");
    EXPECT_THAT(shown.text, HasSubstr("Joining the two computers"));
    EXPECT_EQ(app::State().toolboxVisible, toolboxVisible);
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(GetWindowText(window_), title);
}

TEST_F(UserGuide, F11InTheAboutBoxOpensTheGuideAndTheBoxStaysAsItIs) {
    Start();
    bool shownWhileOpen = false;
    // Queued before the command, because Command(24) runs the box and comes back only when it has
    // closed. The lambda therefore runs while the locals it refers to are still alive.
    pt::QueueDialogAction(51, [&](Hwnd dialog) {
        // The key goes to the OK button, as it would with the focus on a control, so F11 has to
        // work from a child of the box too.
        pt::KeyStroke(GetDlgItem(dialog, IDOK), VK_F11);
        pt::ProcessPendingMessages();
        shownWhileOpen = pt::DocumentWindowShown().shown && IsWindow(dialog);
        // Ends the box through OK, without which Command would not return. IDOK is 1, the result
        // checked below.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    Command(24);
    EXPECT_TRUE(shownWhileOpen) << "the box is still open beside the guide";
    const auto& dialogs = pt::ShownDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().templateId, 51);
    EXPECT_EQ(dialogs.back().result, 1);
    EXPECT_EQ(dialogs.back().staticTexts, (std::vector<std::string>{"PC Corvane", "Version 1.1"}));
}

}  // namespace
