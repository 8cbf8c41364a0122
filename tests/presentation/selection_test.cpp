// The slide selection dialog (command 14): thumbnails, the highlighted slide, its
// four buttons, and the notices drawn on it.
#include <gtest/gtest.h>

#include "app/state.h"
#include "platform/dialog.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/slide_selection.h"
#include "presentation_env.h"

namespace {

using prestest::SixteenColourSlide;

// Drives the selection dialog through its messages, then checks the slide, title, peer line and
// message boxes it leaves behind. The dialog cases call Select, which queues an action and runs
// command 14; the action plays the user while the dialog is up, and must end it. What can be seen
// only while the dialog lives is copied into locals by the action, and the results are read from
// the platform's records afterwards. List items and currentSlide count from 0, file names and
// titles from 1.
constexpr int kSelectionDialog = 50;
constexpr platform::ColorRef kNoticeBlue = platform::RGB(0, 127, 255);

class SelectionTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
    }
    void OpenSlides(int n) {
        std::vector<prs_fixture::Record> slides;
        for (int i = 1; i <= n; ++i) {
            const std::string name = "PICS\\S" + std::to_string(i) + ".BMP";
            slides.push_back(SixteenColourSlide(static_cast<std::uint32_t>(20 + i), 30, name));
        }
        LoadFile(WritePrs("deck.prs", slides));
    }
    // Runs command 14 with `action` driving the dialog once it is up.
    void Select(std::function<void(platform::Hwnd)> action) {
        // Has to be queued before the command: the dialog is modal, and without a waiting action
        // there would be no one to press a button.
        platform::testing::QueueDialogAction(kSelectionDialog, std::move(action));
        Command(14);
        platform::testing::ProcessPendingMessages();
    }
    static void Press(platform::Hwnd dialog, platform::WParam id) {
        // Sent straight to the dialog, so it gets there even when the button itself is disabled.
        platform::SendMessage(dialog, platform::WM_COMMAND, id, 0);
    }
    static void Highlight(platform::Hwnd dialog, int index) {
        const platform::Hwnd list = platform::GetDlgItem(dialog, 100);
        platform::SendMessage(list, platform::LB_SETCURSEL, static_cast<platform::WParam>(index), 0);
        // Setting the selection by message does not make a list box notify its parent, so the
        // notification is sent by hand, with the list handle in the low word and the code in the
        // high word.
        platform::SendMessage(dialog, platform::WM_COMMAND, 100, platform::MAKELONG(list, platform::LBN_SELCHANGE));
    }
    // Whether the notice colour shows where the dialog's notices are drawn.
    // Whether the notice shows on the dialog as the user sees it, its controls drawn in.
    bool NoticeShown(platform::Hwnd dialog) {
        int w = 0, h = 0;
        const std::vector<platform::ColorRef> pixels = platform::testing::ShownPixels(dialog, w, h);
        // The search covers x 175 to 299 and y 70 to 89, cut to the dialog's size so the index
        // stays inside pixels.
        for (int y = 70; y < 90 && y < h; ++y) {
            for (int x = 175; x < 300 && x < w; ++x) {
                if (pixels[static_cast<std::size_t>(y) * w + x] == kNoticeBlue) return true;
            }
        }
        return false;
    }
    int LastResult() { return static_cast<int>(platform::testing::ShownDialogs().back().result); }
    std::uint16_t Current() { return app::State().presentation.currentSlide; }
};

TEST_F(SelectionTest, WithoutAPresentationItSaysSoAndOffersOnlyCancelAndDisk) {
    // Each starts at the opposite of what is expected, so the case fails if the action never runs.
    bool notice = false, firstEnabled = true, slideEnabled = true, hasList = true;
    Select([&](platform::Hwnd d) {
        notice = NoticeShown(d);
        firstEnabled = platform::IsWindowEnabled(platform::GetDlgItem(d, 120));
        slideEnabled = platform::IsWindowEnabled(platform::GetDlgItem(d, 110));
        hasList = platform::GetDlgItem(d, 100) != 0;
        Press(d, 110);   // as if the disabled button still reached the dialog
        Press(d, 130);
    });
    EXPECT_TRUE(notice) << "\"No Presentation Has Been Loaded\" is drawn";
    EXPECT_FALSE(firstEnabled);
    EXPECT_FALSE(slideEnabled);
    EXPECT_FALSE(hasList);
    EXPECT_EQ(LastResult(), 0);
    EXPECT_EQ(platform::testing::ShownDialogs().back().caption, "Select An Image");
    EXPECT_EQ(Messages(), std::vector<std::string>{"No Presentation Loaded - Can't Load Slide"});
    EXPECT_EQ(ViewBlock(), 0);
}

TEST_F(SelectionTest, ListsEverySlideInOneRowWithTheCurrentOneHighlighted) {
    OpenSlides(40);
    for (int i = 0; i < 6; ++i) Command(12);   // slide 7
    // Counted with slide 7 already shown, so the blocks that slide holds are part of the baseline.
    const std::size_t blocks = platform::GlobalBlockCount();
    int count = 0, selected = -1;
    bool enabled = false;
    Select([&](platform::Hwnd d) {
        count = static_cast<int>(platform::SendDlgItemMessage(d, 100, platform::LB_GETCOUNT, 0, 0));
        selected = static_cast<int>(platform::SendDlgItemMessage(d, 100, platform::LB_GETCURSEL, 0, 0));
        enabled = platform::IsWindowEnabled(platform::GetDlgItem(d, 110)) &&
                  platform::IsWindowEnabled(platform::GetDlgItem(d, 120));
        // Highlighting alone must not move to slide 21; the cancel that follows leaves index 6.
        Highlight(d, 20);
        Press(d, 130);
    });
    EXPECT_EQ(count, 40);
    EXPECT_EQ(selected, 6);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(LastResult(), 0);
    // Cancel keeps the slide shown and its index: next goes on from slide 7.
    EXPECT_EQ(Current(), 6);
    EXPECT_EQ(Title(), "PC Corvane 1.1   Image - PICS\\S7.BMP  Slide 7 of 40");
    EXPECT_EQ(platform::GlobalBlockCount(), blocks) << "thumbnails and slide pixels are all released";
    Command(12);
    EXPECT_EQ(Current(), 7);
}

TEST_F(SelectionTest, LoadingASlideShowsItAndTellsThePeerTwice) {
    OpenSlides(8);
    // Index 4 is none of the targets 0, 3 and 6, so each case has to change the slide.
    for (int i = 0; i < 4; ++i) Command(12);   // slide 5
    Connect();
    struct Case {
        const char* name;
        std::function<void(platform::Hwnd)> action;
        int slide;
    };
    const Case cases[] = {
        {"first slide", [](platform::Hwnd d) { Press(d, 120); }, 0},
        {"highlighted slide", [](platform::Hwnd d) { Highlight(d, 3); Press(d, 110); }, 3},
        {"double click", [](platform::Hwnd d) {
             // The double click message carries the list handle and a code but no index, so the
             // slide is highlighted first.
             Highlight(d, 6);
             platform::SendMessage(d, platform::WM_COMMAND, 100,
                                   platform::MAKELONG(platform::GetDlgItem(d, 100), platform::LBN_DBLCLK));
         }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.action);
        EXPECT_EQ(LastResult(), 1);
        EXPECT_EQ(Current(), c.slide);
        EXPECT_EQ(Title(), "PC Corvane 1.1   Image - PICS\\S" + std::to_string(c.slide + 1) + ".BMP  Slide " +
                               std::to_string(c.slide + 1) + " of 8");
        // The packet carries the index, the title one more: index 3 goes out as 3 and shows as
        // S4.BMP, Slide 4 of 8. LineBytes has to give only what came since the last round, or the
        // second case would see four packets.
        const auto packet = Packet(14, static_cast<std::int16_t>(c.slide));
        EXPECT_EQ(LineBytes(), Join({packet, packet}));
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SelectionTest, LoadFromDiskClosesTheDialogAndOpensTheFileDialog) {
    OpenSlides(3);
    Command(12);
    // Makes the selection dialog the first record, which front() relies on below.
    platform::testing::ClearModalRecords();
    Select([](platform::Hwnd d) { Press(d, 140); });
    EXPECT_EQ(platform::testing::ShownDialogs().front().result, 0);
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(platform::testing::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(platform::testing::ShownFileDialogs()[0].title, "Load A Presentation or Image");
}

TEST_F(SelectionTest, ASlideWhosePixelsAreMissingGetsNoThumbnailButTheOthersLoad) {
    prs_fixture::Record cut = SixteenColourSlide(30, 30, "CUT.BMP");
    // States 99 bytes more than 156 plus the data written. The record is the last in the file, so
    // no later record can fill the gap.
    cut.lengthOverride = static_cast<std::uint32_t>(156 + cut.data.size() + 99);
    LoadFile(WritePrs("cut.prs", {SixteenColourSlide(20, 30, "A.BMP"), cut}));
    int count = 0;
    Select([&](platform::Hwnd d) {
        count = static_cast<int>(platform::SendDlgItemMessage(d, 100, platform::LB_GETCOUNT, 0, 0));
        Press(d, 130);
    });
    // The slide without a thumbnail keeps its list entry, so the indexes still fit the
    // presentation's.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Messages().empty());
}

TEST(SlideLabelTest, KeepsOnlyTheFileNameWithoutItsExtension) {
    struct Case {
        const char* name;
        const char* label;
    };
    // The label starts after the last backslash, slash or colon and ends before the last dot, so
    // a.b.c keeps a.b; a name without a dot stays whole.
    for (const Case& c : {Case{"C:\\PICS\\CHART01.BMP", "CHART01"}, Case{"PICS/CHART01.BMP", "CHART01"},
                          Case{"D:CHART.PCX", "CHART"}, Case{"NOEXT", "NOEXT"}, Case{"a.b.c", "a.b"},
                          Case{"", ""}}) {
        EXPECT_EQ(presentation::SlideLabel(c.name), c.label) << c.name;
    }
}

TEST_F(SelectionTest, AThumbnailIsTheWholeImageStretchedTo132By99) {
    // Left half red, right half blue, 264 x 30: the aspect ratio is not kept.
    prs_fixture::Bytes dib(40, 0);
    // Writes v low byte first: 264 is 0x108 and becomes 08 01 00 00.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Header size, width, height, one plane and 24 bits per pixel; the compression field stays 0,
    // which means plain rows.
    put(0, 40), put(4, 264), put(8, 30), dib[12] = 1, dib[14] = 24;
    for (int y = 0; y < 30; ++y) {
        // A row is 264 x 3 = 792 bytes, a multiple of four, so no padding is due at its end.
        for (int x = 0; x < 264; ++x) {
            const bool left = x < 132;
            dib.push_back(left ? 0 : 255);   // blue
            dib.push_back(0);
            dib.push_back(left ? 255 : 0);   // red
        }
    }
    const platform::Hbitmap thumbnail = presentation::MakeThumbnail(dib);
    ASSERT_NE(thumbnail, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(platform::GetBitmapSize(thumbnail, w, h));
    EXPECT_EQ(w, 132);
    EXPECT_EQ(h, 99);
    const platform::Hdc memory = platform::CreateCompatibleDC(0);
    const platform::Hgdiobj old = platform::SelectObject(memory, thumbnail);
    // The width is halved, so x 10 comes from about source column 20, in the red half, and x 120
    // from about 240, in the blue one.
    EXPECT_EQ(platform::GetPixel(memory, 10, 90), platform::RGB(255, 0, 0));
    EXPECT_EQ(platform::GetPixel(memory, 120, 5), platform::RGB(0, 0, 255));
    // The bitmap has to be out of the device context before it can be deleted.
    platform::SelectObject(memory, old);
    platform::DeleteDC(memory);
    platform::DeleteObject(thumbnail);

    // Ten bytes cannot hold the 40-byte header, and the answer is 0 instead of a bitmap.
    EXPECT_EQ(presentation::MakeThumbnail(prs_fixture::Bytes(10, 0)), 0);
}

// The peer's packets are handled while the dialog is open: a presentation it closed
// or replaced meanwhile is not chosen from (nothing is told to the peer, no slide of
// another presentation is taken for the one the thumbnails showed).
TEST_F(SelectionTest, APresentationThePeerChangedWhileTheDialogWasOpenIsNotChosenFrom) {
    prs_fixture::WriteFile(scratch_ / "OTHER.PRS",
                           prs_fixture::PrsBytes({SixteenColourSlide(9, 8, "S1.BMP"), SixteenColourSlide(9, 8, "S2.BMP")}));
    struct Case {
        const char* name;
        std::function<void()> peer;
        bool open;           // afterwards
        std::string title;
    };
    const Case cases[] = {
        {"closed", [&] { Command(83); }, false, "PC Corvane Ver 1.1"},
        {"another loaded", [&] { PeerNameCommand(74, "OTHER.PRS"); }, true,
         "PC Corvane 1.1   Image - S1.BMP  Slide 1 of 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSlides(5);
        Connect();
        // The order matters: index 4 is highlighted in the old presentation, the peer changes it,
        // and only then is button 110 pressed. In the second case the new file has two slides, so
        // index 4 does not exist there.
        Select([&](platform::Hwnd d) {
            Highlight(d, 4);
            c.peer();
            Press(d, 110);
        });
        EXPECT_EQ(LastResult(), 0);
        EXPECT_EQ(app::State().presentation.isOpen(), c.open);
        EXPECT_EQ(Current(), 0);
        EXPECT_EQ(Title(), c.title);
        EXPECT_TRUE(LineBytes().empty());
        EXPECT_TRUE(Messages().empty());
        // The next round opens its slides unconnected again, before its own Connect.
        app::State().linkConfig.connected = 0;
    }
}

}  // namespace
