// Damaged, cut and hand-made BMP and PCX files: the readers refuse what they
// cannot show, never read past the file, and keep the layouts writers use.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/imgread/bmp_reader.h"
#include "components/imgread/pcx_reader.h"
#include "platform/gdi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KRVN_PICTURES_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Put(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 24-bit BMP of 2 x 2 with a 40-byte header; rows as given, with `gap` bytes
// between the headers and the pixels that the pixel offset skips.
Bytes Bmp24(std::int32_t height, const Bytes& rows, std::size_t gap = 0) {
    Bytes b(54 + gap, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, static_cast<std::uint32_t>(54 + gap + rows.size()), 4);
    Put(b, 10, static_cast<std::uint32_t>(54 + gap), 4);
    Put(b, 14, 40, 4);
    Put(b, 18, 2, 4);
    Put(b, 22, static_cast<std::uint32_t>(height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, 24, 2);
    for (std::size_t i = 54; i < b.size(); ++i) b[i] = 0x77;   // junk in the gap
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

std::vector<std::uint32_t> Shown(const Bytes& dib) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    EXPECT_TRUE(platform::DecodeDib(dib, w, h, argb));
    return argb;
}

// Two rows of 2 pixels: red green / blue white, as stored in the file's row order.
const Bytes kRedGreen = {0, 0, 255, 0, 255, 0, 0, 0};
const Bytes kBlueWhite = {255, 0, 0, 255, 255, 255, 0, 0};

TEST(BmpReaderTest, HonoursRowOrderAndThePixelOffset) {
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes bottomUp = kBlueWhite;
    bottomUp.insert(bottomUp.end(), kRedGreen.begin(), kRedGreen.end());
    Bytes topDown = kRedGreen;
    topDown.insert(topDown.end(), kBlueWhite.begin(), kBlueWhite.end());
    const Case cases[] = {
        {"bottom-up", Bmp24(2, bottomUp)},
        {"top-down", Bmp24(-2, topDown)},
        {"gap before the pixels", Bmp24(2, bottomUp, 10)},
    };
    const std::vector<std::uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dib = imgread::BmpFileToDib(c.file);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib->size(), 40u + 16);   // the gap is gone: pixels follow the header
        EXPECT_EQ(Shown(*dib), expected);
    }
}

// Every cut and many single-byte changes of real files: a result is either a
// measurable DIB or a refusal (run under the sanitizers, a read past the data fails).
TEST(DamagedPictureTest, CutAndChangedFilesAreRefusedOrShownNeverOverread) {
    for (const char* name : {"im-bmp3-8bit-rle.bmp", "im-bmp3-4bit.bmp", "im-bmp2-8bit.bmp", "im-bmp4-32bit.bmp",
                             "im-bmp-rgb565.bmp", "pil-1bit.bmp", "im-pcx-8bit.pcx", "pil-rgb24.pcx",
                             "script-planar4.pcx", "pil-1bit.pcx"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(name);
        ASSERT_FALSE(file.empty());
        const bool bmp = std::string(name).ends_with(".bmp");
        auto read = [&](const Bytes& bytes) {
            // An exact-size copy, so that any read past the end is a read past the allocation.
            const Bytes exact(bytes.begin(), bytes.end());
            return bmp ? imgread::BmpFileToDib(exact) : imgread::PcxFileToDib(exact);
        };
        for (std::size_t cut = 0; cut < file.size(); cut += (cut < 200 ? 1 : 37)) {
            const auto dib = read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
            platform::DibInfo info;
            if (dib) {
                EXPECT_TRUE(platform::MeasureDib(*dib, info)) << "cut at " << cut;
            }
        }
        for (std::size_t at = 0; at < std::min<std::size_t>(file.size(), 160); ++at) {
            for (std::uint8_t value : {0x00, 0xFF, 0x80}) {
                Bytes changed = file;
                changed[at] = value;
                const auto dib = read(changed);
                platform::DibInfo info;
                if (dib) {
                    EXPECT_TRUE(platform::MeasureDib(*dib, info)) << "byte " << at;
                    int w = 0, h = 0;
                    std::vector<std::uint32_t> argb;
                    EXPECT_TRUE(platform::DecodeDib(*dib, w, h, argb));
                }
            }
        }
    }
}

TEST(DamagedPictureTest, RefusesFilesThatAreNotPicturesOrLackTheirPixels) {
    const Bytes bmp = ReadFixture("im-bmp3-24bit.bmp");
    const Bytes bmp4 = ReadFixture("im-bmp3-4bit.bmp");
    const Bytes bmp8 = ReadFixture("im-bmp3-8bit.bmp");
    const Bytes pcx = ReadFixture("pil-rgb24.pcx");
    ASSERT_FALSE(bmp.empty());
    ASSERT_FALSE(bmp4.empty());
    ASSERT_FALSE(bmp8.empty());
    ASSERT_FALSE(pcx.empty());
    auto with = [](Bytes b, std::size_t at, std::uint32_t v, int bytes) {
        Put(b, at, v, bytes);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool isBmp;
    };
    const Case cases[] = {
        {"bmp without its signature", with(bmp, 0, 'X', 1), true},
        {"bmp missing its last row", Bytes(bmp.begin(), bmp.end() - 120), true},
        {"bmp with a header size of 30000", with(bmp, 14, 30000, 4), true},
        {"bmp of 64 bits", with(bmp, 28, 64, 2), true},
        {"bmp of jpeg data", with(bmp, 30, 4, 4), true},
        {"bmp 40000 pixels wide", with(bmp, 18, 40000, 4), true},
        {"bmp of zero rows", with(bmp, 22, 0, 4), true},
        // Runs of 8 or 4 bits over pixels of another depth are no picture.
        {"bmp of 24 bits with 8-bit runs", with(bmp, 30, 1, 4), true},
        {"bmp of 24 bits with 4-bit runs", with(bmp, 30, 2, 4), true},
        {"bmp of 4 bits with 8-bit runs", with(bmp4, 30, 1, 4), true},
        {"bmp of 8 bits with 4-bit runs", with(bmp8, 30, 2, 4), true},
        {"pcx with another maker byte", with(pcx, 0, 0x0B, 1), false},
        {"pcx with its runs cut", Bytes(pcx.begin(), pcx.begin() + 400), false},
        {"pcx whose lines are too short", with(pcx, 66, 4, 2), false},
        {"pcx of 16 bits", with(pcx, 3, 16, 1), false},
        {"pcx with the right edge before the left", with(pcx, 4, 100, 2), false},
        {"pcx header only", Bytes(pcx.begin(), pcx.begin() + 128), false},
        {"empty", {}, true},
        {"empty pcx", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.isBmp ? imgread::BmpFileToDib(c.file) : imgread::PcxFileToDib(c.file));
    }
}

// The peak memory of this process so far, in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A PCX of one pixel column 32767 rows high whose three planes announce lines of
// 65535 bytes: 6 GB of scan lines that a few bytes of runs cannot fill.
TEST(DamagedPictureTest, APcxAnnouncingHugeLinesIsRefusedWithoutRoomForThemAll) {
    Bytes pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;   // run-length coded
    pcx[3] = 8;
    Put(pcx, 10, 32766, 2);   // ymax
    pcx[65] = 3;
    Put(pcx, 66, 65535, 2);   // bytes per plane line
    for (int i = 0; i < 64; ++i) pcx.insert(pcx.end(), {0xFF, 0x11});
    const long before = PeakKilobytes();
    EXPECT_FALSE(imgread::PcxFileToDib(pcx));
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes taken for a picture that is not there";
}

}  // namespace
