// File dialogs through the seam, and the program's filter strings.
#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/testing.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Checks how filter strings become name and pattern pairs, then plays file dialogs without a user.
// Each dialog call answers from what pt::QueueFileDialogAnswer was given beforehand, and
// ShownFileDialogs keeps a record of the calls.
class FileDialogs : public krvn_test::PlatformTest {};

TEST_F(FileDialogs, FilterStringsSplitAtTheirLastCharacter) {
    struct Case {
        const char* filter;
        Pairs pairs;
    };
    // The last character is the separator, so "All#*.*#" splits at '#' into "All" and "*.*". A
    // name with no pattern after it, such as "Dangling", is dropped.
    const std::vector<Case> cases = {
        {"Presentation(*.PRS)|*.PRS|Bitmap(*.BMP)|*.BMP|", {{"Presentation(*.PRS)", "*.PRS"}, {"Bitmap(*.BMP)", "*.BMP"}}},
        {"All#*.*#", {{"All", "*.*"}}},
        {"", {}},
        {"Odd|*.x|Dangling|", {{"Odd", "*.x"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFilterString(c.filter), c.pairs) << c.filter;
}

TEST_F(FileDialogs, AnswersFillPathTitleAndIndexAndAreRecorded) {
    OpenFileName ofn;
    ofn.title = "Load A Presentation or Image";
    ofn.filters = {{"Presentation", "*.PRS"}, {"Bitmap", "*.BMP"}};
    ofn.filterIndex = 1;
    // The 2 is the filter the user picked; it replaces the 1 set above.
    pt::QueueFileDialogAnswer(std::string("/data/shows/DEMO.PRS"), 2);
    ASSERT_TRUE(GetOpenFileName(ofn));
    EXPECT_EQ(ofn.file, "/data/shows/DEMO.PRS");
    EXPECT_EQ(ofn.fileTitle, "DEMO.PRS");
    EXPECT_EQ(ofn.filterIndex, 2);

    EXPECT_FALSE(GetSaveFileName(ofn)) << "nothing queued: cancelled";
    pt::QueueFileDialogAnswer(std::nullopt);
    EXPECT_FALSE(GetOpenFileName(ofn));

    // The queued path has 21 characters against a limit of 10; the refusal leaves the earlier path
    // in ofn.file.
    ofn.maxFile = 10;
    pt::QueueFileDialogAnswer(std::string("/a/very/long/name.prs"));
    EXPECT_FALSE(GetOpenFileName(ofn)) << "a path longer than the program's buffer is refused, never cut";
    EXPECT_EQ(ofn.file, "/data/shows/DEMO.PRS");

    const auto& shown = pt::ShownFileDialogs();
    // Three open calls and one save call: cancelled and refused dialogs are recorded too.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, "Load A Presentation or Image");
    EXPECT_EQ(shown[0].filters, ofn.filters);
    EXPECT_FALSE(shown[0].save);
    EXPECT_TRUE(shown[1].save);
}

}  // namespace
