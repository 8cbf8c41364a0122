// The slide and loading commands through the main window: what is shown, the
// titles, the messages, and the packets the peer is sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/presentation_file.h"
#include "presentation_env.h"

namespace {

namespace fs = std::filesystem;
using prs_fixture::Bytes;
using prestest::SixteenColourAt;
using prestest::SixteenColourSlide;

// Each test sends commands to the started program and then compares the title, the view, the
// collected messages and the bytes sent on the line. Messages() and LineBytes() hand over what has
// gathered since they were last read, so a check covers just the steps after the previous one.
// Most decks come from FiveSlides, whose slides can be told apart by name and width. Where a test
// connects after loading, the load itself puts no packet on the line.
class CommandsTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
    }
    // A presentation of n small slides named S1.BMP ... in the scratch directory.
    std::string FiveSlides(const std::string& name = "deck.prs", int n = 5) {
        // Counting from 1 makes name, title and width agree: slide 3 is S3.BMP, 11 pixels wide,
        // and has index 2 in the program.
        std::vector<prs_fixture::Record> slides;
        for (int i = 1; i <= n; ++i) slides.push_back(SixteenColourSlide(8 + i, 8, "S" + std::to_string(i) + ".BMP"));
        return WritePrs(name, slides);
    }
    // A reference into the live state, so every call sees what the last command changed.
    presentation::Presentation& Show() { return app::State().presentation; }
    // slide counts from 1 here, while currentSlide and the packets count from 0.
    std::string SlideTitle(int slide, int count) {
        return "PC Corvane 1.1   Image - S" + std::to_string(slide) + ".BMP  Slide " + std::to_string(slide) +
               " of " + std::to_string(count);
    }
    // The width of the shown view (each test slide is 8 + its number wide).
    int ShownWidth() {
        // Gives 0 when there is no view to lock, a width no test slide has, so a missing view
        // fails the comparison instead of crashing the test.
        platform::GlobalLockGuard lock(ViewBlock());
        return lock ? lock.get<presentation::SlideView>()->width : 0;
    }
};

TEST_F(CommandsTest, PreviousStaysOnTheFirstSlideAndNextWrapsFromTheLast) {
    LoadFile(FiveSlides());
    ASSERT_EQ(Title(), SlideTitle(1, 5));
    Connect();
    struct Step {
        platform::WParam command;
        int shown;               // slide number shown afterwards
        std::uint16_t packet;    // sent with the new index
    };
    // The steps build on each other: the shown slide goes 1, 2, 3, 4, 5, 1, 2, 1. Inserting or
    // moving a step changes what the later ones must expect.
    const Step steps[] = {
        {10, 1, 10},   // previous on the first slide: stays, and still tells the peer
        {12, 2, 12}, {12, 3, 12}, {12, 4, 12}, {12, 5, 12},
        {12, 1, 12},   // next on the last: the first again
        {12, 2, 12}, {10, 1, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        Command(s.command);
        EXPECT_EQ(Show().currentSlide, s.shown - 1);
        EXPECT_EQ(Title(), SlideTitle(s.shown, 5));
        EXPECT_EQ(ShownWidth(), 8 + s.shown);
        // Comparing the whole line also proves that one command sends one packet. The wrap from
        // slide 5 sends 12 with index 0, not 5.
        EXPECT_EQ(LineBytes(), Packet(s.packet, static_cast<std::int16_t>(s.shown - 1)));
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, LoadingWhileConnectedSendsTheNameOnlyAndThePeerFindsItsOwnCopy) {
    fs::create_directories(scratch_ / "SHOWS");
    std::vector<prs_fixture::Record> slides = {SixteenColourSlide(9, 8, "S1.BMP"), SixteenColourSlide(10, 8, "S2.BMP")};
    prs_fixture::WriteFile(scratch_ / "SHOWS" / "SALES.PRS", prs_fixture::PrsBytes(slides));
    Connect();
    LoadFile((scratch_ / "SHOWS" / "SALES.PRS").string());
    // Only the file name travels; the SHOWS directory it was loaded from is left out.
    EXPECT_EQ(LineBytes(), Packet(18, 0, "SALES.PRS"));
    EXPECT_EQ(Title(), SlideTitle(1, 2));
    EXPECT_TRUE(Show().loaded);

    // The twin, as the peer runs it: the bare name through the file search (here the
    // current directory holds its own copy), nothing sent back.
    Command(20);
    // Reads away the packet that closing has just sent, so that the empty line expected below
    // speaks only of the peer's load.
    LineBytes();
    // This copy has one slide and the one in SHOWS has two, so the slide count tells which file
    // was found.
    prs_fixture::WriteFile(scratch_ / "SALES.PRS", prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")}));
    PeerNameCommand(74, "SALES.PRS");
    EXPECT_EQ(Show().slideCount, 1);
    EXPECT_EQ(Title(), SlideTitle(1, 1));
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, ThePeersCommandsShowItsSlideAndSendNothingBack) {
    LoadFile(FiveSlides());
    Connect();
    struct Step {
        platform::WParam twin;
        std::int16_t index;
        int shownAfter;   // slide number; the same as before for an ignored index
    };
    // Valid indexes are 0 to 4. The ignored ones include 5, the first past the end, and -1, and
    // they go through each of the three commands.
    const Step steps[] = {
        {75, 3, 4}, {76, 1, 2}, {77, 4, 5},
        // An index outside this copy of the presentation is ignored.
        {75, 5, 5}, {76, 99, 5}, {77, -1, 5}, {77, 5, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.twin) + " " + std::to_string(s.index));
        PeerIndexCommand(s.twin, s.index);
        EXPECT_EQ(Show().currentSlide, s.shownAfter - 1);
        EXPECT_EQ(Title(), SlideTitle(s.shownAfter, 5));
        EXPECT_NE(ViewBlock(), 0);
    }
    // Checked once after all steps: a packet sent back by any of them would still be waiting here.
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, APeersNameWithADirectoryIsRefused) {
    fs::create_directories(scratch_ / "sub");
    // The file really exists, so for sub/x.prs it is the directory in the name, not a missing
    // file, that keeps the presentation closed.
    prs_fixture::WriteFile(scratch_ / "sub" / "x.prs", prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")}));
    for (const char* name : {"sub/x.prs", "../x.prs", "/etc/passwd.prs", "C:x.prs", "sub\\x.prs"}) {
        SCOPED_TRACE(name);
        PeerNameCommand(74, name);
        EXPECT_FALSE(Show().isOpen());
        EXPECT_EQ(ViewBlock(), 0);
    }
    // The refusal is silent: the user here gets no message for a name the peer sent.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, APictureOverAPresentationKeepsTheSlideCommandsWorking) {
    LoadFile(FiveSlides());
    Command(12);   // slide 2
    LoadFile(Picture("im-bmp3-8bit.bmp"));
    EXPECT_EQ(Title(), "Image - " + Picture("im-bmp3-8bit.bmp"));
    EXPECT_EQ(app::State().mediaKind, app::MediaKind::Picture);
    EXPECT_EQ(ShownWidth(), 37);
    EXPECT_TRUE(Show().loaded);

    // The picture did not move the slide index: next goes from slide 2 to slide 3, which is 8 + 3
    // = 11 wide.
    Command(12);
    EXPECT_EQ(Title(), SlideTitle(3, 5));
    EXPECT_EQ(ShownWidth(), 11);
    EXPECT_EQ(Shown(2, 2), SixteenColourAt(2, 2));
    // The picture's view went and slide 2's pixels were dropped again.
    presentation::SlideEntry entry;
    ASSERT_TRUE(presentation::GetSlideEntry(1, entry));
    // 40 bytes is the bare DIB header, so this size means that the colour table and pixels have
    // been released while the entry itself remains.
    EXPECT_EQ(platform::GlobalSize(entry.dib), 40u);
    // Moving on to slide 4 makes slide 3, index 2, the one that has to be released.
    Command(12);
    ASSERT_TRUE(presentation::GetSlideEntry(2, entry));
    EXPECT_EQ(platform::GlobalSize(entry.dib), 40u) << "slide 3's pixels stay after it was released";
    EXPECT_TRUE(Messages().empty());
}

// A file chosen deep in the folders loads by its whole path, presentation and picture alike.
TEST_F(CommandsTest, AFileWithAPathOf128CharactersOrMoreLoads) {
    // Many short folder names make the path long, so the total length is tested and not the length
    // of one name. Each round adds 22 characters, separator included.
    fs::path deep = scratch_;
    while (deep.string().size() < 160) deep /= "a-folder-of-the-shows";
    fs::create_directories(deep);
    const std::string prs = (deep / "deck.prs").string();
    prs_fixture::WriteFile(prs, prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")}));
    fs::copy_file(Picture("im-bmp3-8bit.bmp"), deep / "picture.bmp");
    const std::string bmp = (deep / "picture.bmp").string();
    ASSERT_GE(prs.size(), 160u);

    LoadFile(prs);
    EXPECT_EQ(Title(), SlideTitle(1, 1));
    EXPECT_TRUE(Show().loaded);
    LoadFile(bmp);
    // The title must carry the path uncut as well.
    EXPECT_EQ(Title(), "Image - " + bmp);
    EXPECT_EQ(ShownWidth(), 37);
    EXPECT_TRUE(Messages().empty());
}

// F6 clears the board of the slide on the screen and starts again at slide 1: the
// shown slide's pixels go, only slide 1's are held afterwards.
TEST_F(CommandsTest, F6DropsTheShownSlidesPixelsAndShowsTheFirst) {
    LoadFile(FiveSlides());
    // Four steps from slide 1 end on slide 5, the slide furthest from the one F6 must show.
    for (int i = 0; i < 4; ++i) Command(12);
    ASSERT_EQ(Title(), SlideTitle(5, 5));
    // The key's release is sent straight to the window, since that is the message the command acts
    // on.
    platform::SendMessage(window_, platform::WM_KEYUP, platform::VK_F6, 0);
    EXPECT_EQ(Title(), SlideTitle(1, 5));
    EXPECT_EQ(ShownWidth(), 9);
    for (std::uint16_t index = 0; index < 5; ++index) {
        presentation::SlideEntry entry;
        ASSERT_TRUE(presentation::GetSlideEntry(index, entry));
        // One comparison checks both directions: slide 1 must hold more than the header, and each
        // other slide nothing beyond it.
        EXPECT_EQ(platform::GlobalSize(entry.dib) > 40u, index == 0) << "slide " << index + 1;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, PicturesLoadThroughTheComponentWithTheirMessages) {
    // The broken files start with the right signature bytes, so they fail on their contents and
    // not on their first bytes.
    WriteBytes("broken.bmp", {'B', 'M', 1, 2, 3});
    WriteBytes("broken.pcx", Bytes(300, 0x0A));
    WriteBytes("photo.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0});
    WriteBytes("notes.txt", {'h', 'i'});
    struct Case {
        std::string path;
        bool shown;
        std::vector<std::string> messages;
    };
    // The two good pictures come first, so every failing case has a shown picture to leave alone.
    // A damaged GIF gets the same message as a text file, although a good GIF loads.
    const Case cases[] = {
        {Picture("im-pcx-8bit.pcx"), true, {}},
        {Picture("pil-pal.gif"), true, {}},
        {(scratch_ / "broken.bmp").string(), false, {"Error Loading .BMP File - Not Loaded"}},
        {(scratch_ / "broken.pcx").string(), false, {"Error Loading .PCX File - Not Loaded"}},
        {(scratch_ / "photo.gif").string(), false, {"Invalid File Format - Not Supported"}},
        {(scratch_ / "notes.txt").string(), false, {"Invalid File Format - Not Supported"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string titleBefore = Title();
        LoadFile(c.path);
        // A picture that fails leaves the one shown before.
        EXPECT_EQ(Title(), c.shown ? "Image - " + c.path : titleBefore);
        EXPECT_TRUE(app::State().imageShown);
        EXPECT_NE(ViewBlock(), 0);
        // Holds after success and failure alike: once a picture is shown only the view remains,
        // and a failed one leaves nothing behind.
        EXPECT_EQ(app::State().loadedPicture, 0) << "the picture's DIB is not kept";
        EXPECT_EQ(Messages(), c.messages);
    }
}

// A picture that fails to load leaves the slide shown, with its strokes, its title
// and its pixels; nothing goes to the peer, who still shows the same slide.
TEST_F(CommandsTest, APictureThatFailsLeavesTheSlideAsItWas) {
    WriteBytes("broken.bmp", {'B', 'M', 1, 2, 3});
    LoadFile(FiveSlides());
    Command(12);
    Command(12);
    Connect();
    // The test owns each event block and frees it as soon as the command returns.
    for (std::int16_t phase : {0, 2}) {   // the peer's dot
        const platform::Hglobal event = Payload({3, 4, 1, phase, 3, 0, 255});
        Command(104, event);
        platform::GlobalFree(event);
    }
    // Stops the test if no strokes were made, as the later check that they stay would then say
    // nothing about the failed load.
    ASSERT_NE(app::State().strokeBlock, 0);
    // The handle is kept as well as a pixel, so a view that was thrown away and built again under
    // another handle would be noticed even if it looked the same.
    const platform::Hglobal view = ViewBlock();
    const platform::ColorRef pixel = Shown(2, 2);

    struct Case {
        const char* name;
        std::function<void()> load;
    };
    // The same broken file comes in both ways, by its full path and by its bare name, and must end
    // in the same message and state.
    const Case cases[] = {
        {"chosen here", [&] { LoadFile((scratch_ / "broken.bmp").string()); }},
        {"named by the peer", [&] { PeerNameCommand(74, "broken.bmp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        EXPECT_EQ(Messages(), std::vector<std::string>{"Error Loading .BMP File - Not Loaded"});
        EXPECT_EQ(Title(), SlideTitle(3, 5));
        EXPECT_EQ(ViewBlock(), view);
        EXPECT_EQ(Shown(2, 2), pixel);
        EXPECT_EQ(app::State().mediaKind, app::MediaKind::Slide);
        EXPECT_NE(app::State().strokeBlock, 0) << "the strokes stay";
        presentation::SlideEntry entry;
        ASSERT_TRUE(presentation::GetSlideEntry(2, entry));
        EXPECT_GT(platform::GlobalSize(entry.dib), 40u) << "slide 3's pixels stay with it";
        EXPECT_TRUE(LineBytes().empty());
    }
    // The index survived too: next continues from slide 3 to slide 4.
    Command(12);
    EXPECT_EQ(Title(), SlideTitle(4, 5));
}

TEST_F(CommandsTest, WithoutThePictureComponentNothingIsReported) {
    // Nothing in this test creates that directory, so the component cannot be found there. The
    // load then ends without a view and without a message.
    platform::SetComponentDirectory((scratch_ / "empty-path-dir").string());
    LoadFile(Picture("pil-rgb24.bmp"));
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, CloseShowClosesAPresentationButNotALonePicture) {
    LoadFile(Picture("pil-rgb24.bmp"));
    Command(20);
    EXPECT_EQ(Messages(), std::vector<std::string>{"There Is No Presentation Open - Can't Close"});
    EXPECT_NE(ViewBlock(), 0) << "the picture stays";
    // 83 is the peer's form of command 20, and it reports the missing presentation on this side in
    // the same way.
    PeerIndexCommand(83, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"There Is No Presentation Open - Can't Close"});
    Command(12);   // next slide with only a picture: nothing happens
    EXPECT_NE(ViewBlock(), 0);
    EXPECT_TRUE(Messages().empty());

    LoadFile(FiveSlides());
    Connect();
    Command(20);
    EXPECT_FALSE(Show().isOpen());
    EXPECT_FALSE(Show().loaded);
    EXPECT_EQ(Show().slideCount, 0);
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_EQ(Title(), "PC Corvane Ver 1.1");
    // Closing sends 83 without an index or a name, and it is the only packet on the line because
    // the deck was loaded before connecting.
    EXPECT_EQ(LineBytes(), Packet(83));
    // With the view gone, the light grey background shows where the slide was.
    EXPECT_EQ(Shown(3, 3), platform::RGB(192, 192, 192));
}

TEST_F(CommandsTest, APresentationThatFailsToLoadClosesTheOneBefore) {
    LoadFile(FiveSlides());
    // Unlike a picture that fails, a presentation that fails does not leave the old one in place:
    // it is closed and its slide leaves the screen.
    LoadFile((scratch_ / "missing.prs").string());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error Loading Presentation File - Not Loaded"});
    EXPECT_FALSE(Show().isOpen());
    EXPECT_FALSE(Show().loaded);
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_EQ(Shown(3, 3), platform::RGB(192, 192, 192));
}

TEST_F(CommandsTest, ASlideCutOffByTheEndOfTheFileFailsOnlyWhenShown) {
    prs_fixture::Record cut = SixteenColourSlide(12, 8, "S3.BMP");
    // The added 500 takes the record's stated length past the end of the file. The record has to
    // be the last one, or the bytes of the next could fill the gap.
    cut.lengthOverride = static_cast<std::uint32_t>(156 + cut.data.size() + 500);
    LoadFile(WritePrs("cut.prs", {SixteenColourSlide(9, 8, "S1.BMP"), SixteenColourSlide(10, 8, "S2.BMP"), cut}));
    // Loading accepts all three records; the missing bytes matter only once slide 3 is read.
    EXPECT_EQ(Show().slideCount, 3);
    Command(12);
    EXPECT_TRUE(Messages().empty());
    Command(12);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable To Display Image"});
    EXPECT_EQ(ViewBlock(), 0);
    // Because the index stays at 2, the next press wraps to slide 1 instead of trying the bad
    // slide again.
    EXPECT_EQ(Show().currentSlide, 2) << "the index keeps its new value";
    Command(12);
    EXPECT_EQ(Title(), SlideTitle(1, 3));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandsTest, BadPresentationFilesEndInAMessageOrInWhatTheyHold) {
    Bytes garbage(3000);
    // A fixed formula instead of random numbers, so each run tests the same bytes.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
    Bytes truncated = prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")});
    truncated.resize(100);
    Bytes badDib = prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")});
    // Skips the 2-byte slide count, then goes 14 bytes into the record to the low byte of the bit
    // count, turning 4 into 16.
    badDib[2 + 14] = 16;   // a bit count the program cannot draw
    struct Case {
        const char* name;
        Bytes file;
        bool shown;
        std::vector<std::string> messages;
    };
    // A count of 65535 over a single record still shows that slide. The undrawable slide has a
    // different message because its file reads well and only the drawing fails; it follows the
    // case that shows a view, so it also proves that the old view goes.
    const Case cases[] = {
        {"empty", {}, false, {"Error Loading Presentation File - Not Loaded"}},
        {"no slides", {0, 0}, false, {"Error Loading Presentation File - Not Loaded"}},
        {"first record cut", truncated, false, {"Error Loading Presentation File - Not Loaded"}},
        {"huge count", prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")}, 65535), true, {}},
        {"undrawable slide", badDib, false, {"Error Constructing Image"}},
        {"garbage", garbage, false, {"Error Loading Presentation File - Not Loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFile(WriteBytes("bad.prs", c.file));
        EXPECT_EQ(ViewBlock() != 0, c.shown);
        EXPECT_EQ(Messages(), c.messages);
    }
}

TEST_F(CommandsTest, TheFileDialogOffersTheFiltersAndRemembersTheLastChoice) {
    // Drops earlier records so that the count of two below covers just this test's dialogs.
    platform::testing::ClearModalRecords();
    // The answer must be queued before the command that opens the dialog. The deck is chosen under
    // filter 3, PCX Files, and still loads as a presentation, so the filter does not decide how a
    // file is read.
    platform::testing::QueueFileDialogAnswer(FiveSlides(), 3);
    Command(18);
    platform::testing::QueueFileDialogAnswer(std::nullopt);
    Command(18);
    const auto& shown = platform::testing::ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Load A Presentation or Image");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(shown[0].filters,
              (Pairs{{"Presentation Files", "*.prs"}, {"Bitmap Files", "*.bmp"}, {"PCX Files", "*.pcx"}}));
    // Filters count from 1: the second dialog opens on the third one, chosen the time before.
    EXPECT_EQ(shown[1].filterIndex, 3);
    // Cancelling keeps what was shown.
    EXPECT_TRUE(Show().loaded);
    EXPECT_NE(ViewBlock(), 0);
}

// The peer's commands are carried out while a dialog of this side is open (its
// nested loop handles the packets); the dialog keeps the keyboard.
TEST_F(CommandsTest, ThePeersCommandsUnderAnOpenDialogLeaveItTheFocus) {
    LoadFile(FiveSlides());
    prs_fixture::WriteFile(scratch_ / "OTHER.PRS", prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP")}));
    struct Case {
        const char* name;
        std::function<void()> peer;
        std::string title;   // afterwards
    };
    // The cases run in order on one program: slide 3, slide 2, slide 5, then another deck, then
    // closed. Closing has to come last, as the slide commands need an open presentation.
    const Case cases[] = {
        {"next", [&] { PeerIndexCommand(75, 2); }, SlideTitle(3, 5)},
        {"previous", [&] { PeerIndexCommand(76, 1); }, SlideTitle(2, 5)},
        {"show", [&] { PeerIndexCommand(77, 4); }, SlideTitle(5, 5)},
        {"load", [&] { PeerNameCommand(74, "OTHER.PRS"); }, SlideTitle(1, 1)},
        {"close", [&] { Command(83); }, "PC Corvane Ver 1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Hwnd before = 0, after = 0;
        // Queued first, because Command(24) returns only after the dialog has ended. The action
        // runs inside that call, so its references to before and after are still valid, and its
        // click on OK is what ends the dialog.
        platform::testing::QueueDialogAction(51, [&](platform::Hwnd dialog) {
            before = platform::GetFocus();
            c.peer();
            after = platform::GetFocus();
            platform::testing::ClickControl(platform::GetDlgItem(dialog, platform::IDOK));
        });
        Command(24);
        EXPECT_EQ(Title(), c.title);
        // Shows that the dialog side really had the focus; without this, the comparison below
        // could pass with the focus on the main window throughout.
        EXPECT_NE(before, window_);
        EXPECT_EQ(after, before);
        EXPECT_EQ(platform::GetFocus(), window_) << "back to the main window when the dialog ends";
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
