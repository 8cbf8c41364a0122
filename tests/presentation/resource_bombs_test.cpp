// Presentations and pictures of a few hundred bytes that announce huge images,
// loaded through File > Load File and shown in the slide selection window: each is
// refused with the message for a damaged file (a thumbnail left empty), and nothing
// of the announced size is ever asked for.
#include <gtest/gtest.h>

#include "fixtures/resource_bombs.h"
#include "platform/dialog.h"
#include "platform/testing_wm.h"
#include "presentation_env.h"

namespace {

namespace fs = std::filesystem;
using prestest::SixteenColourSlide;
using Bytes = prs_fixture::Bytes;

// Far below the 268 MB device bitmap a 32767 x 2048 picture would take.
constexpr std::size_t kSmall = 1 << 20;

class ResourceBombTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
        platform::testing::ResetLargestRequests();
    }
    static void ExpectNothingLargeAskedFor() {
        const auto largest = platform::testing::LargestRequestsSinceReset();
        EXPECT_LT(largest.globalBlock, kSmall);
        EXPECT_LT(largest.bitmapBytes, kSmall);
    }
    // Runs the selection dialog and gives the number of its items and the colours
    // of item i's thumbnail area as shown.
    int OpenSelection(std::vector<platform::ColorRef>* firstItems = nullptr) {
        int count = 0;
        platform::testing::QueueDialogAction(50, [&](platform::Hwnd d) {
            const platform::Hwnd list = platform::GetDlgItem(d, 100);
            count = static_cast<int>(platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0));
            platform::testing::ProcessPendingMessages();
            if (firstItems) {
                int w = 0, h = 0;
                const auto pixels = platform::testing::ShownPixels(list, w, h);
                // The middle of each of the first thumbnails (items are 142 wide, thumbnails inset by 5).
                for (int i = 0; i < 3 && 142 * i + 71 < w && 55 < h; ++i)
                    firstItems->push_back(pixels[static_cast<std::size_t>(55) * w + 142 * i + 71]);
            }
            platform::SendMessage(d, platform::WM_COMMAND, 130, 0);
        });
        Command(14);
        return count;
    }
};

TEST_F(ResourceBombTest, TheOneSlidePresentationIsRefusedWhenShown) {
    const std::string path = WriteBytes("BOMB.PRS", bombs::OneBitPresentation(1));
    ASSERT_EQ(fs::file_size(path), 174u);
    LoadFile(path);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable To Display Image"});
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_EQ(app::State().presentation.slideCount, 1);
    ExpectNothingLargeAskedFor();
}

TEST_F(ResourceBombTest, The381SlidePresentationLeavesItsThumbnailsEmpty) {
    const std::string path = WriteBytes("MANY.PRS", bombs::OneBitPresentation(381));
    ASSERT_LE(fs::file_size(path), 65536u);
    LoadFile(path);
    Messages();
    EXPECT_EQ(OpenSelection(), 381);
    EXPECT_TRUE(Messages().empty());
    ExpectNothingLargeAskedFor();
}

TEST_F(ResourceBombTest, AmongGoodSlidesOnlyTheBombsThumbnailStaysEmpty) {
    Bytes deck = prs_fixture::PrsBytes({SixteenColourSlide(40, 30, "A.BMP")});
    const Bytes bomb = bombs::OneBitPresentation(1);
    deck.insert(deck.end(), bomb.begin() + 2, bomb.end());
    const Bytes good = prs_fixture::RecordBytes(SixteenColourSlide(40, 30, "C.BMP"));
    deck.insert(deck.end(), good.begin(), good.end());
    deck[0] = 3;
    LoadFile(WriteBytes("MIXED.PRS", deck));
    Messages();
    std::vector<platform::ColorRef> shown;
    EXPECT_EQ(OpenSelection(&shown), 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], shown[2]) << "the two good slides show the same thumbnail";
    EXPECT_NE(shown[1], shown[0]) << "the bomb has none";
    ExpectNothingLargeAskedFor();
}

TEST_F(ResourceBombTest, PicturesThatAnnounceMoreThanTheirBytesAreDamagedFiles) {
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        std::size_t size;
        const char* message;
    };
    const Case cases[] = {
        {"the RLE8 BMP", "BOMB.BMP", bombs::EndOfBitmapRle8Bmp(), 1080, "Error Loading .BMP File - Not Loaded"},
        {"within the pixel ceiling", "RUNS.BMP", bombs::EndOfBitmapRle8Bmp(4096, 4096), 1080,
         "Error Loading .BMP File - Not Loaded"},
        {"the 24-bit PCX", "BOMB.PCX", bombs::OneRunPcx24(), 130, "Error Loading .PCX File - Not Loaded"},
        {"within the pixel ceiling", "RUN.PCX", bombs::OneRunPcx24(4096, 4096), 130,
         "Error Loading .PCX File - Not Loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::ResetLargestRequests();
        ASSERT_EQ(c.bytes.size(), c.size);
        LoadFile(WriteBytes(c.file, c.bytes));
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ViewBlock(), 0);
        ExpectNothingLargeAskedFor();
    }
}

TEST_F(ResourceBombTest, ASlideWithinTheCeilingsIsShown) {
    // 1-bit 4096 x 2048 with all its rows: 1 MB of data, a device bitmap of 8 MB (a byte a pixel).
    Bytes deck = bombs::OneBitPresentation(1, 4096, 2048);
    const std::uint32_t data = 8 + 512 * 2048;
    deck.resize(2 + 156 + data, 0x55);
    for (int i = 0; i < 4; ++i) deck[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((156 + data) >> (8 * i));
    LoadFile(WriteBytes("BIG.PRS", deck));
    EXPECT_TRUE(Messages().empty());
    EXPECT_NE(ViewBlock(), 0);
    EXPECT_EQ(platform::testing::LargestRequestsSinceReset().bitmapBytes, 4096u * 2048);
}

}  // namespace
