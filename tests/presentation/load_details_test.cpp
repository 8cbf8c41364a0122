// Failed loads name the file beneath the fixed message, and the load dialog offers
// the further picture forms after its own filters.
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/dialog.h"
#include "presentation_env.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Starts the main window for each test, then provokes loads through command 18 or the peer's
// command 74 and reads the resulting message box back through OnlyBox. The boxes sit in one
// growing list, so seen_ carries the position from one load to the next, and OnlyBox has to be
// called after each load that fails.
class LoadDetails : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
    }
    // The one box shown since the last call: its fixed text and its detail.
    std::pair<std::string, std::string> OnlyBox() {
        const auto& boxes = Boxes();
        EXPECT_EQ(boxes.size(), seen_ + 1);
        // Takes the real size rather than adding one, so a load that showed no box or two fails
        // its own check without shifting the count for the loads after it.
        seen_ = boxes.size();
        // The size check above does not stop the test, and back() on an empty vector is undefined.
        if (boxes.empty()) return {};
        return {boxes.back().text, boxes.back().detail};
    }
    // Separate from the counter behind Messages(): reading boxes through one does not advance the
    // other.
    std::size_t seen_ = 0;
};

TEST_F(LoadDetails, ALocalLoadNamesTheFileAndWhatWentWrong) {
    // Each file has the start or the name of its kind but no usable content; gone.prs in the table
    // is deliberately not written, to reach the "does not exist" text.
    WriteBytes("broken.prs", {'n', 'o', 't'});
    WriteBytes("broken.bmp", {'B', 'M', 1, 2, 3});
    WriteBytes("photo.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0});
    WriteBytes("notes.txt", {'h', 'i'});
    const std::string dir = scratch_.string();
    const struct {
        const char* file;
        const char* text;
        std::string detail;
    } cases[] = {
        {"broken.prs", "Error Loading Presentation File - Not Loaded",
         "The file " + dir + "/broken.prs could not be read as a presentation: it is damaged or of another kind. "
         "Choose another file in File > Load File."},
        {"gone.prs", "Error Loading Presentation File - Not Loaded",
         "The file " + dir + "/gone.prs does not exist. Choose another file in File > Load File."},
        {"broken.bmp", "Error Loading .BMP File - Not Loaded",
         "The file " + dir + "/broken.bmp could not be read as a BMP picture"},
        {"photo.gif", "Invalid File Format - Not Supported",
         "The file " + dir + "/photo.gif could not be read as a GIF picture"},
        {"notes.txt", "Invalid File Format - Not Supported",
         "The file " + dir + "/notes.txt is of a kind this program does not open. It opens .PRS presentations and "
         "BMP, PCX, PNG, JPEG and GIF pictures."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoadFile((scratch_ / c.file).string());
        const auto [text, detail] = OnlyBox();
        EXPECT_EQ(text, c.text);
        // A substring match, because the BMP and GIF rows give only the beginning of their
        // sentence.
        EXPECT_THAT(detail, HasSubstr(c.detail));
    }
}

TEST_F(LoadDetails, ThePeersNameTellsWhereThisSidesCopyWasLookedFor) {
    // The bare name is looked up in the current directory, which SetUp made scratch_, and nothing
    // has been written there yet.
    PeerNameCommand(74, "SALES.PRS");
    auto [text, detail] = OnlyBox();
    EXPECT_EQ(text, "Error Loading Presentation File - Not Loaded");
    EXPECT_EQ(detail, "The other side opened SALES.PRS; this side looks for its own copy in the current folder, " +
                          scratch_.string() + ", and found none. Copy the file there and open it with File > Load File.");

    // With three bytes under that name, the same command now finds a copy it cannot read, so the
    // detail changes from "found none" to "could not be read".
    WriteBytes("SALES.PRS", {'o', 'l', 'd'});
    PeerNameCommand(74, "SALES.PRS");
    std::tie(text, detail) = OnlyBox();
    EXPECT_EQ(detail, "The other side opened SALES.PRS; this side's copy, " + (scratch_ / "SALES.PRS").string() +
                          ", could not be read as a presentation. Copy the file again from the other side.");
}

TEST_F(LoadDetails, TheLoadDialogOffersTheFurtherFormsAfterItsOwnAndKeepsTheirIndex) {
    platform::testing::ClearModalRecords();
    // Filters count from 1 across both lists: three own ones, then PNG 4, JPEG 5 and GIF 6, which
    // fits the picture chosen.
    platform::testing::QueueFileDialogAnswer(Picture("pil-pal.gif"), 6);
    Command(18);
    // The second dialog gives no file; it is opened only to record the filter index it starts
    // with.
    platform::testing::QueueFileDialogAnswer(std::nullopt);
    Command(18);
    const auto& shown = platform::testing::ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(shown[0].filters,
              (Pairs{{"Presentation Files", "*.prs"}, {"Bitmap Files", "*.bmp"}, {"PCX Files", "*.pcx"}}));
    EXPECT_EQ(shown[0].extraFilters, (Pairs{{"PNG Files", "*.png"},
                                            {"JPEG Files", "*.jpg;*.jpeg"},
                                            {"GIF Files", "*.gif"},
                                            {"All Presentations and Pictures", "*.prs;*.bmp;*.pcx;*.png;*.jpg;*.jpeg;*.gif"},
                                            {"All Files", "*"}}));
    EXPECT_EQ(shown[1].filterIndex, 6) << "an index among the further filters is remembered as any other";
    // The GIF from the first dialog is still shown after the second one gave nothing.
    EXPECT_TRUE(app::State().imageShown);
}

}  // namespace
