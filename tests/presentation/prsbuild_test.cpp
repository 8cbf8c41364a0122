// The presentation builder as users run it: presentations it makes open in the
// program with the pictures' pixels, slides it extracts read back the same, and
// bad input ends in a clear message.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "app/state.h"
#include "components/imgread/picture_reader.h"
#include "platform/gdi.h"
#include "presentation/presentation_file.h"
#include "presentation_env.h"

namespace {

namespace fs = std::filesystem;

// Runs prsbuild as a child process, checks its exit status and text, and reads the files it wrote
// with the application's own presentation and picture modules. Builder starts the program and
// returns both results in a BuilderRun. PictureDib and Pixels turn a picture file into 32-bit
// colours, so that a slide, an extracted .BMP and the source picture can be compared across
// formats.
struct BuilderRun {
    int status = -1;
    std::string output;   // stdout and stderr together
};

BuilderRun Builder(const std::string& arguments) {
    BuilderRun run;
    // The shell splits the arguments at spaces, so the paths in them must hold no spaces or other
    // characters special to it.
    const std::string command = std::string(KRVN_BINARY_DIR) + "/bin/prsbuild " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    // pclose closes the pipe, so the output is read to its end first. It returns a wait status: on
    // Linux an exit with 2 arrives as 512, and WEXITSTATUS gives 2 back. An end by a signal
    // becomes -1.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Comparing decoded colours instead of DIB bytes lets two DIBs match although their headers or
// compression differ.
std::vector<std::uint32_t> Pixels(std::span<const std::uint8_t> dib) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    EXPECT_TRUE(platform::DecodeDib(dib, w, h, argb));
    return argb;
}

std::vector<std::uint8_t> PictureDib(const std::string& path) {
    std::vector<std::uint8_t> dib;
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns
    // the DIB.
    EXPECT_EQ(imgread::ReadPictureFile(path, imgread::ExtensionOf(path), dib), imgread::ReadResult::Loaded) << path;
    return dib;
}

class BuilderTest : public prestest::PresentationEnv {
protected:
    // Gives a path without creating the file, so it also serves for output still to be written and
    // for files meant to be missing.
    std::string Scratch(const std::string& name) const { return (scratch_ / name).string(); }
};

TEST_F(BuilderTest, MakesAPresentationTheProgramShowsWithThePicturesPixels) {
    const std::vector<std::string> pictures = {Picture("im-bmp3-8bit-rle.bmp"), Picture("im-bmp2-4bit.bmp"),
                                               Picture("pil-pal.gif"), Picture("pil-rgb.png"),
                                               Picture("script-planar4.pcx"), Picture("im-bmp4-32bit.bmp")};
    // The order on the command line becomes the order of the slides; the loop below relies on it
    // when it compares slide i with pictures[i].
    std::string args = "make " + Scratch("all.prs");
    for (const auto& p : pictures) args += " " + p;
    const BuilderRun made = Builder(args);
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("6 slides"), std::string::npos) << made.output;

    std::string path = Scratch("all.prs");
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    ASSERT_EQ(app::State().presentation.slideCount, pictures.size());
    for (std::uint16_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i]);
        std::string name;
        ASSERT_EQ(presentation::LoadSlideBits(i, &name), 1);
        EXPECT_EQ(name, pictures[i]);
        presentation::SlideEntry entry;
        // Fetched after the load, when the block holds the colour table and pixels as well as the
        // header.
        ASSERT_TRUE(presentation::GetSlideEntry(i, entry));
        platform::GlobalLockGuard lock(entry.dib);
        EXPECT_EQ(Pixels({lock.get(), platform::GlobalSize(entry.dib)}), Pixels(PictureDib(pictures[i])));
    }
    presentation::ClosePresentation();

    const BuilderRun listed = Builder("list " + Scratch("all.prs"));
    EXPECT_EQ(listed.status, 0);
    // The list numbers slides from 1, so pictures[1] stands on the line of slide 2.
    EXPECT_NE(listed.output.find("   2  37 x 23, 4 bits, OS/2  " + pictures[1]), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("6 slides"), std::string::npos);
}

TEST_F(BuilderTest, ExtractsASlideToABmpThatReadsBackTheSame) {
    const std::string pictures = Picture("pil-1bit.pcx") + " " + Picture("im-pcx-24bit.pcx");
    ASSERT_EQ(Builder("make " + Scratch("two.prs") + " " + pictures).status, 0);
    for (int slide : {1, 2}) {
        SCOPED_TRACE(slide);
        const std::string out = Scratch("slide" + std::to_string(slide) + ".bmp");
        const BuilderRun run = Builder("extract " + Scratch("two.prs") + " " + std::to_string(slide) + " " + out);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string source = slide == 1 ? Picture("pil-1bit.pcx") : Picture("im-pcx-24bit.pcx");
        EXPECT_EQ(Pixels(PictureDib(out)), Pixels(PictureDib(source)));
    }
}

TEST_F(BuilderTest, NamesASlideWithALongPathAfterItsFile) {
    fs::path deep = scratch_;
    // The directory name has 31 characters, so with separators eight levels add 256, well past the
    // 127 a slide name can hold.
    for (int i = 0; i < 8; ++i) deep /= "a-directory-name-of-some-length";
    fs::create_directories(deep);
    fs::copy_file(Picture("pil-rgb24.bmp"), deep / "CHART01.BMP");
    ASSERT_GT((deep / "CHART01.BMP").string().size(), 127u);
    ASSERT_EQ(Builder("make " + Scratch("long.prs") + " " + (deep / "CHART01.BMP").string()).status, 0);
    std::string path = Scratch("long.prs");
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    // A path that does not fit is replaced by the bare file name, not cut at 127 characters, which
    // would lose the file's own name.
    EXPECT_EQ(presentation::SlideName(0), "CHART01.BMP");
}

TEST_F(BuilderTest, BadInputEndsInAClearMessage) {
    WriteBytes("junk.gif", {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'});
    // Starts with the right two letters but ends after 4 bytes, and gets a message of its own.
    WriteBytes("junk.bmp", {'B', 'M', 0, 0});
    WriteBytes("junk.prs", {});
    // A good presentation of one slide, so that the extract cases fail by their slide number and
    // not by the file.
    ASSERT_EQ(Builder("make " + Scratch("one.prs") + " " + Picture("pil-rgb24.bmp")).status, 0);
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 is for a command that is missing, unknown or has the wrong number of arguments.
    // Status 1 is for a file or slide number that cannot be used, including a number that is 0 or
    // a word.
    const Case cases[] = {
        {"", 2, "Usage:"},
        {"--help", 0, "prsbuild make OUTPUT.PRS PICTURE..."},
        {"shrink x.prs", 2, "unknown command \"shrink\""},
        {"make " + Scratch("x.prs"), 2, "wrong number of arguments for make"},
        {"make " + Scratch("x.prs") + " " + Scratch("missing.bmp"), 1, "missing.bmp: no such file"},
        {"make " + Scratch("x.prs") + " " + Scratch("junk.gif"), 1, "junk.gif: cannot be read as a picture"},
        {"make " + Scratch("x.prs") + " " + Scratch("junk.bmp"), 1, "junk.bmp: not a .BMP picture that can be read"},
        {"make " + Scratch("x.prs") + " " + Scratch("junk.prs"), 1, "junk.prs: cannot be read as a picture"},
        {"make /no/such/dir/x.prs " + Picture("pil-rgb24.bmp"), 1, "/no/such/dir/x.prs: cannot be written"},
        {"list " + Scratch("missing.prs"), 1, "cannot be read as a presentation"},
        {"list " + Scratch("junk.prs"), 1, "cannot be read as a presentation"},
        {"extract " + Scratch("one.prs") + " 2 " + Scratch("o.bmp"), 1, "has 1 slide; there is no slide 2"},
        {"extract " + Scratch("one.prs") + " 0 " + Scratch("o.bmp"), 1, "the slide number must be 1 or more"},
        {"extract " + Scratch("one.prs") + " two " + Scratch("o.bmp"), 1, "the slide number must be 1 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const BuilderRun run = Builder(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // A file left here would mean that the output was created before the pictures had been
    // checked.
    EXPECT_FALSE(fs::exists(scratch_ / "x.prs")) << "nothing is written for bad input";
}

TEST_F(BuilderTest, ListsADamagedPresentationAsFarAsItGoes) {
    prs_fixture::Record cut = prestest::SixteenColourSlide(9, 8, "CUT.BMP");
    // The length claims 50 bytes more than there are. The record must come last, or those bytes
    // would be found in the next record.
    cut.lengthOverride = static_cast<std::uint32_t>(156 + cut.data.size() + 50);
    prs_fixture::Record odd = prestest::SixteenColourSlide(9, 8, "ODD.BMP");
    odd.kind = 7;
    WritePrs("damaged.prs", {prestest::SixteenColourSlide(9, 8, "A.BMP"), odd, cut});
    const BuilderRun listed = Builder("list " + Scratch("damaged.prs"));
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("record of kind 7, skipped"), std::string::npos) << listed.output;
    // The skipped record takes no number, so the third record is slide 2, for extract as well.
    // Damage leaves the status of list at 0 but makes extract fail with 1.
    EXPECT_NE(listed.output.find("   2  9 x 8, 8 bits, plain  CUT.BMP  [damaged"), std::string::npos) << listed.output;
    const BuilderRun extracted = Builder("extract " + Scratch("damaged.prs") + " 2 " + Scratch("o.bmp"));
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.output.find("slide 2 is damaged"), std::string::npos) << extracted.output;
}

}  // namespace
