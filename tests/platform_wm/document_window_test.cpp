// The reading window and the application keys: a document shown and replaced, a file
// that cannot be read, and a key released anywhere (a window, a dialog's control)
// acting once per release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialog_support.h"
#include "platform/document.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
namespace fs = std::filesystem;

// Shows small HTML pages kept in a temporary directory and reads back what the document window
// displays. ShowDocumentWindow takes a path and a title, and pt::DocumentWindowShown reports the
// state the tests compare. The directory name carries the process id, so test processes running
// side by side do not share files. The key test needs no pages: it sends key strokes to windows
// and counts how often the registered callback runs.
class DocumentWindow : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dir_ = fs::temp_directory_path() / ("krvn-document-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // The window closes first, while its file and the platform set up by the base class still
    // exist.
    void TearDown() override {
        CloseDocumentWindow();
        fs::remove_all(dir_);
        PlatformTest::TearDown();
    }
    // The unnamed stream is destroyed at the end of its statement, so the page is flushed and
    // closed before its path is returned. Only the heading holds text, so the text shown must
    // equal body.
    std::string Page(const std::string& name, const std::string& body) {
        std::ofstream(dir_ / name) << "<html><body><h1>" << body << "</h1></body></html>";
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(DocumentWindow, ShowsTheFileAndAskedAgainShowsTheNextInTheSameWindow) {
    EXPECT_FALSE(pt::DocumentWindowShown().shown);
    ASSERT_TRUE(ShowDocumentWindow(Page("one.html", "First Page"), "Guide"));
    pt::ShownDocument shown = pt::DocumentWindowShown();
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.title, "Guide");
    EXPECT_EQ(shown.text, "First Page");

    ASSERT_TRUE(ShowDocumentWindow(Page("two.html", "Second Page"), "Other"));
    shown = pt::DocumentWindowShown();
    EXPECT_EQ(shown.path, (dir_ / "two.html").string());
    EXPECT_EQ(shown.title, "Other");
    EXPECT_EQ(shown.text, "Second Page");

    CloseDocumentWindow();
    EXPECT_FALSE(pt::DocumentWindowShown().shown);
}

TEST_F(DocumentWindow, AFileThatCannotBeReadShowsNothing) {
    // Three kinds of unreadable path: a name that does not exist, a directory that does, and an
    // empty path.
    for (const std::string& path : {(dir_ / "missing.html").string(), dir_.string(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ShowDocumentWindow(path, "Guide"));
        EXPECT_FALSE(pt::DocumentWindowShown().shown);
    }
}

TEST_F(DocumentWindow, AnApplicationKeyActsOncePerReleaseInAnyWindowUntilRemoved) {
    int runs = 0;
    SetApplicationKey(VK_F11, [&] { ++runs; });
    const Hwnd window = wmtest::MakeWindow();

    pt::PressKey(window, VK_F11, true);
    pt::ProcessPendingMessages();
    EXPECT_EQ(runs, 0) << "a press alone does nothing";
    pt::PressKey(window, VK_F11, false);
    pt::ProcessPendingMessages();
    EXPECT_EQ(runs, 1);

    // A dialog's control: the release travels up to the dialog and counts once.
    wmtest::RegisterTestTemplate();
    // Queued beforehand because DialogBoxParam returns only after EndDialog. One stroke on each of
    // two controls takes runs from 1 to 3; a release counted again by the dialog would give 5.
    pt::QueueDialogAction(wmtest::kTemplate, [&](Hwnd dialog) {
        pt::KeyStroke(GetDlgItem(dialog, wmtest::kOther), VK_F11);
        pt::KeyStroke(GetDlgItem(dialog, wmtest::kEdit), VK_F11);
        pt::ProcessPendingMessages();
        EndDialog(dialog, 1);
    });
    DialogBoxParam(1, wmtest::kTemplate, window, wmtest::RecordingDlgProc, 0);
    pt::ProcessPendingMessages();
    EXPECT_EQ(runs, 3);

    pt::KeyStroke(window, VK_F3);
    pt::ProcessPendingMessages();
    EXPECT_EQ(runs, 3) << "other keys are not taken";

    // An empty callback removes the key. The lambda refers to the local runs, so it must not stay
    // registered after this test.
    SetApplicationKey(VK_F11, nullptr);
    pt::KeyStroke(window, VK_F11);
    pt::ProcessPendingMessages();
    EXPECT_EQ(runs, 3);
}

}  // namespace
