// A file named on the program's command line: it loads as Load File loads the file
// its dialog gives, without the dialog, and a file that is not there gets the load's
// own messages.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "presentation/commands.h"
#include "presentation_env.h"

namespace {

class NamedFileTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
    }
};

TEST_F(NamedFileTest, OpensLikeLoadFileWithoutTheDialog) {
    const std::string deck = WritePrs("TALK.PRS", {prestest::SixteenColourSlide(9, 8, "S1.BMP"),
                                                   prestest::SixteenColourSlide(10, 8, "S2.BMP")});
    struct Case {
        std::string path;
        std::string title;   // empty: a failed load leaves the title as it was
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {deck, "PC Corvane 1.1   Image - S1.BMP  Slide 1 of 2", {}},
        {Picture("im-pcx-8bit.pcx"), "Image - " + Picture("im-pcx-8bit.pcx"), {}},
        {(scratch_ / "GONE.PRS").string(), "", {"Error Loading Presentation File - Not Loaded"}},
        {(scratch_ / "gone.bmp").string(), "", {"Error Loading .BMP File - Not Loaded"}},
        {(scratch_ / "gone.pcx").string(), "", {"Error Loading .PCX File - Not Loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = Title();
        presentation::LoadNamedFile(window_, c.path);
        EXPECT_EQ(Title(), c.title.empty() ? before : c.title);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(app::State().imageShown, c.messages.empty());
    }
    EXPECT_TRUE(platform::testing::ShownFileDialogs().empty()) << "the named file is not asked for";
}

TEST_F(NamedFileTest, ANamedPresentationIsTheOneTheSlideCommandsPage) {
    presentation::LoadNamedFile(window_, WritePrs("TALK.PRS", {prestest::SixteenColourSlide(9, 8, "S1.BMP"),
                                                               prestest::SixteenColourSlide(10, 8, "S2.BMP")}));
    Command(12);
    EXPECT_EQ(Title(), "PC Corvane 1.1   Image - S2.BMP  Slide 2 of 2");
}

}  // namespace
