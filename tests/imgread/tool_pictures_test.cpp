// Pictures written by Pillow and ImageMagick in every BMP and PCX variant they
// write (and PNG, GIF, JPEG): the DIB the component makes shows the colours the
// tools read from the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/imgread/picture_reader.h"
#include "platform/gdi.h"

namespace {

struct ToolPicture {
    std::string file;
    std::string writer;
    int tolerance = 0;
    std::vector<std::string> readings;   // "pillow", "magick"
};

std::vector<ToolPicture> LoadManifest() {
    std::vector<ToolPicture> pictures;
    std::ifstream in(std::string(KRVN_PICTURES_DIR) + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ToolPicture p;
        std::string readings;
        if (!(fields >> p.file >> p.writer >> p.tolerance >> readings)) continue;
        std::istringstream split(readings);
        for (std::string r; std::getline(split, r, ',');) p.readings.push_back(r);
        pictures.push_back(p);
    }
    return pictures;
}

// A binary PPM (P6, maxval 255) as 0xFFRRGGBB pixels, top row first.
bool ReadPpm(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& argb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return false;
    argb.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = 0xFF000000u | (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                  rgb[3 * i + 2];
    }
    return true;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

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
    for (const std::string& reading : p.readings) {
        SCOPED_TRACE(reading);
        int rw = 0, rh = 0;
        std::vector<std::uint32_t> expected;
        ASSERT_TRUE(ReadPpm(path + "." + reading + ".ppm", rw, rh, expected));
        ASSERT_EQ(width, rw);
        ASSERT_EQ(height, rh);
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int d = ChannelDifference(shown[i], expected[i]);
            if (d > worst) {
                worst = d;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, p.tolerance) << "at x " << worstAt % width << " y " << worstAt / width << std::hex
                                      << ": shown " << shown[worstAt] << ", read " << expected[worstAt];
    }
}

INSTANTIATE_TEST_SUITE_P(Written, ToolPictureTest, ::testing::ValuesIn(LoadManifest()), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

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
        EXPECT_EQ(info.bitCount, c.bitCount);
        EXPECT_EQ(info.compression, c.compression);
    }
}

}  // namespace
