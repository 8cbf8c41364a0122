// Pictures written by Pillow and ImageMagick in every BMP and PCX variant they
// write (and PNG, GIF, JPEG): the DIB the component makes shows the colours the
// tools read from the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/imgread/picture_reader.h"
#include "platform/gdi.h"
#include "tool_readings.h"

namespace {

using tool_readings::ToolPicture;

// Runs while the parameterised tests are being registered. A missing manifest gives an empty list
// rather than an error, and then no picture test exists.
std::vector<ToolPicture> LoadManifest() { return tool_readings::LoadManifest(KRVN_PICTURES_DIR); }

class ToolPictureTest : public ::testing::TestWithParam<ToolPicture> {};

TEST_P(ToolPictureTest, ShowsTheColoursTheToolsRead) {
    const ToolPicture& p = GetParam();
    const std::string path = std::string(KRVN_PICTURES_DIR) + "/" + p.file;
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(imgread::ReadPictureFile(path, imgread::ExtensionOf(path), dib), imgread::ReadResult::Loaded);

    platform::DibInfo info;
    ASSERT_TRUE(platform::MeasureDib(dib, info));
    // The program tells the two forms apart by a header size of 40 or 12.
    EXPECT_TRUE(info.headerSize == 40 || info.headerSize == 12) << info.headerSize;
    EXPECT_EQ(dib.size() >= info.pixelOffset, true);

    int width = 0, height = 0;
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(platform::DecodeDib(dib, width, height, shown));
    // Each tool's reading lies beside the picture, its name added to the full file name: a.bmp
    // read by pillow is a.bmp.pillow.ppm.
    for (const std::string& reading : p.readings) {
        SCOPED_TRACE(reading);
        int rw = 0, rh = 0;
        std::vector<std::uint32_t> expected;
        ASSERT_TRUE(tool_readings::ReadPpm(path + "." + reading + ".ppm", rw, rh, expected));
        // Sizes must agree first, because Compare stops at the end of the shorter picture and
        // would pass over missing rows.
        ASSERT_EQ(width, rw);
        ASSERT_EQ(height, rh);
        const tool_readings::Difference d = tool_readings::Compare(shown, expected);
        // The tolerance comes from the manifest and applies to each colour channel; alpha is not
        // compared. The index is turned back into a position: 80 in a picture 37 wide is x 6, y 2.
        EXPECT_LE(d.worst, p.tolerance) << "at x " << d.at % width << " y " << d.at / width << std::hex
                                        << ": shown " << shown[d.at] << ", read " << expected[d.at];
    }
}

INSTANTIATE_TEST_SUITE_P(Written, ToolPictureTest, ::testing::ValuesIn(LoadManifest()), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        // GoogleTest takes only letters, digits and underscores in these names, and they must be
        // unique. Keeping the extension separates pil-1bit.bmp (pil_1bit_bmp) from pil-1bit.pcx
        // (pil_1bit_pcx).
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// Fails when the manifest is absent or short, a state in which the picture tests would shrink or
// vanish without any failure of their own.
TEST(ToolPictureManifestTest, ListsTheWrittenPictures) {
    EXPECT_GE(LoadManifest().size(), 30u) << "the fixture script did not run: " KRVN_PICTURES_DIR;
}

// The forms the program draws directly are kept; the rest become 24 bits.
TEST(ToolPictureFormTest, KeepsDepthAndCodingTheProgramDraws) {
    struct Case {
        const char* file;
        bool os2;
        int bitCount;
        std::uint32_t compression;
    };
    // Compression 1 is 8-bit run-length coding and 0 is plain rows. The 32-bit and 565 files are
    // expected as 24 bits, while the four-plane PCX becomes 4 bits per pixel.
    const Case cases[] = {
        {"im-bmp3-1bit.bmp", false, 1, 0},    {"im-bmp3-4bit.bmp", false, 4, 0},
        {"im-bmp3-8bit-rle.bmp", false, 8, 1}, {"im-bmp2-4bit.bmp", true, 4, 0},
        {"im-bmp2-24bit.bmp", true, 24, 0},   {"im-bmp4-8bit-rle.bmp", false, 8, 1},
        {"im-bmp4-32bit.bmp", false, 24, 0},  {"im-bmp-rgb565.bmp", false, 24, 0},
        {"pil-rgba32.bmp", false, 24, 0},     {"pil-1bit.pcx", false, 1, 0},
        {"script-planar4.pcx", false, 4, 0},  {"pil-pal200.pcx", false, 8, 0},
        {"im-pcx-24bit.pcx", false, 24, 0},   {"pil-pal.gif", false, 8, 0},
        {"pil-rgb.png", false, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(KRVN_PICTURES_DIR) + "/" + c.file;
        std::vector<std::uint8_t> dib;
        ASSERT_EQ(imgread::ReadPictureFile(path, imgread::ExtensionOf(path), dib), imgread::ReadResult::Loaded);
        platform::DibInfo info;
        ASSERT_TRUE(platform::MeasureDib(dib, info));
        EXPECT_EQ(info.os2, c.os2);
        // The colour comparison cannot see this: a 4-bit picture widened to 24 bits would show the
        // same pixels.
        EXPECT_EQ(info.bitCount, c.bitCount);
        EXPECT_EQ(info.compression, c.compression);
    }
}

}  // namespace
