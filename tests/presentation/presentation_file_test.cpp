// The .PRS reader: the directory from the headers only, kinds 1 and 2, dropped
// records, pixels read on demand and dropped again, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "presentation/presentation_file.h"
#include "prs_fixture.h"
#include "presentation_env.h"

namespace {

namespace fs = std::filesystem;
using prs_fixture::Bytes;
using prs_fixture::IndexedSlide;
using prs_fixture::PrsBytes;
using prs_fixture::Record;

// Writes small presentations into the scratch directory, opens them with OpenPresentation and
// checks the slide count, the slide table and the DIB block behind a slide. Opening gives a slide
// a block with just its bitmap header; LoadSlideBits adds the colour table and pixels, and
// DropSlideBits takes them off again. The open presentation lives in the global state that Show()
// returns, so the fixture closes it after a test and then checks that no memory block is left.
presentation::Presentation& Show() { return app::State().presentation; }

// The DIB block of slide index as bytes.
Bytes SlideDib(std::uint16_t index) {
    presentation::SlideEntry entry;
    if (!presentation::GetSlideEntry(index, entry)) return {};
    // The bytes are copied while the lock is held, so the result outlives a later load or drop. An
    // unknown index or a failed lock gives an empty vector.
    platform::GlobalLockGuard lock(entry.dib);
    if (!lock) return {};
    const auto* p = lock.get();
    return Bytes(p, p + platform::GlobalSize(entry.dib));
}

class PresentationFileTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        // Counted after the base set-up, so that blocks it may hold do not look like leaks of the
        // test.
        blocksBefore_ = platform::GlobalBlockCount();
    }
    void TearDown() override {
        // Closing comes before the count, because an open presentation still owns its blocks. Some
        // tests have closed it already, so this must also work with nothing open.
        presentation::ClosePresentation();
        EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore_) << "blocks leaked";
        PresentationEnv::TearDown();
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        prs_fixture::WriteFile(scratch_ / name, bytes);
        return (scratch_ / name).string();
    }

    std::size_t blocksBefore_ = 0;
};

TEST_F(PresentationFileTest, SkipsARecordOfAnotherKindAndLoadsTheOneAfterIt) {
    const Record first = IndexedSlide(4, 2, 16, 1, "C:\\PICS\\FIRST.BMP");
    Record odd = IndexedSlide(3, 3, 4, 1, "odd");
    // The length of this record is still right and tells the reader where the next one starts.
    // Slide indexes count the slides kept, not the records, so the third record becomes slide 1.
    odd.kind = 7;
    const Record third = IndexedSlide(5, 3, 8, 1, "THIRD.BMP");
    std::string path = Write("three.prs", PrsBytes({first, odd, third}));

    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    ASSERT_EQ(Show().slideCount, 2);
    EXPECT_EQ(Show().currentSlide, 0);
    EXPECT_EQ(presentation::SlideName(0), "C:\\PICS\\FIRST.BMP");
    EXPECT_EQ(presentation::SlideName(1), "THIRD.BMP");

    std::string name;
    ASSERT_EQ(presentation::LoadSlideBits(1, &name), 1);
    EXPECT_EQ(name, "THIRD.BMP");
    const Bytes dib = SlideDib(1);
    // 8 colours of 4 bytes and 3 rows of 5 pixels padded to 8 make 32 + 24 = 56 bytes after the
    // header, 96 in all.
    ASSERT_EQ(dib.size(), 40 + third.data.size());
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.end()), third.data);
    platform::DibInfo info;
    ASSERT_TRUE(platform::MeasureDib(dib, info));
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.colorsUsed, 8u);
    EXPECT_EQ(info.pixelOffset, 40u + 8 * 4);
}

TEST_F(PresentationFileTest, BuildsTheWindowsHeaderFromTheSlideHeader) {
    Record r = IndexedSlide(3, 2, 16, 1, "x");
    r.compression = 1;
    r.bitCount = 8;
    r.imageSize = 0x123456;
    r.colorsUsed = 16;
    std::string path = Write("one.prs", PrsBytes({r}));
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    const Bytes h = SlideDib(0);
    ASSERT_EQ(h.size(), 40u);
    // A little-endian BITMAPINFOHEADER: the two resolution fields are zero, and the record's 16
    // colours fill both the colours used and the colours important.
    const Bytes expected = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0,
                            0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0};
    EXPECT_EQ(h, expected);
}

TEST_F(PresentationFileTest, ReadsAnOs2SlideOf640WithThreeByteColours) {
    Record r = IndexedSlide(640, 3, 256, 2, "wide");
    r.height = 0x00070003;   // only the low 16 bits count
    std::string path = Write("wide.prs", PrsBytes({r}));
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    const Bytes header = SlideDib(0);
    // The OS/2 header holds its sizes in 16 bits: 640 is 0x0280, stored as 0x80, 0x02.
    EXPECT_EQ(header, (Bytes{12, 0, 0, 0, 0x80, 0x02, 3, 0, 1, 0, 8, 0}));

    ASSERT_EQ(presentation::LoadSlideBits(0, nullptr), 1);
    const Bytes dib = SlideDib(0);
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    ASSERT_TRUE(platform::DecodeDib(dib, w, h, argb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 3);
    // Top row is stored row 2: pixel x has index (x + 6) % 256; entry i is red 13i, green 255-i, blue 7i.
    for (int x : {0, 1, 249, 639}) {
        // DIB rows run bottom up, so stored row 2 adds 3 * 2 = 6. x 249 gives 255, the last index
        // before the wrap, and x 639 gives 645 % 256 = 133: red 193, green 122, blue 163.
        const unsigned i = (x + 6) % 256;
        const std::uint32_t expected = 0xFF000000u | (((i * 13) & 0xFF) << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF);
        EXPECT_EQ(argb[static_cast<std::size_t>(x)], expected) << "x " << x;
    }
}

TEST_F(PresentationFileTest, ReadsOnlyTheHeadersOnOpenAndASlideOver64KInOneRead) {
    const Record big = IndexedSlide(640, 480, 256, 1, "big");
    std::string path = Write("big.prs", PrsBytes({big, big, big}));
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    // The slide count and three record headers are 470 bytes; a higher figure would mean that
    // opening reads pixels too.
    EXPECT_EQ(Show().file.bytesRead(), 2u + 3 * 156);

    ASSERT_EQ(presentation::LoadSlideBits(2, nullptr), 1);
    // The data is 256 * 4 + 640 * 480 = 308224 bytes, so the total becomes 308694 and slides 0 and
    // 1 stay unread.
    EXPECT_EQ(Show().file.bytesRead(), 2u + 3 * 156 + big.data.size());
    EXPECT_EQ(SlideDib(2), [&] {
        // Slide 0 comes from an equal record and was not loaded, so its block is the bare header
        // that slide 2 must start with.
        Bytes expected = SlideDib(0);
        expected.insert(expected.end(), big.data.begin(), big.data.end());
        return expected;
    }());

    presentation::DropSlideBits(2);
    EXPECT_EQ(SlideDib(2).size(), 40u);
}

TEST_F(PresentationFileTest, ALastRecordLongerThanTheFileOpensButDoesNotLoad) {
    const Record good = IndexedSlide(4, 4, 16, 1, "good");
    Record cut = IndexedSlide(4, 4, 16, 1, "cut");
    // The stated length runs 1000 bytes past the end of the file. The header itself is whole, so
    // the slide is listed, and the shortage shows when its bits are loaded.
    cut.lengthOverride = static_cast<std::uint32_t>(156 + cut.data.size() + 1000);
    std::string path = Write("cut.prs", PrsBytes({good, cut}));

    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    ASSERT_EQ(Show().slideCount, 2);
    EXPECT_EQ(presentation::LoadSlideBits(0, nullptr), 1);
    std::string name;
    // A failed load still gives back the name and leaves the block with its header.
    EXPECT_EQ(presentation::LoadSlideBits(1, &name), 0);
    EXPECT_EQ(name, "cut");
    EXPECT_EQ(SlideDib(1).size(), 40u);
}

TEST_F(PresentationFileTest, KeepsANameOf127CharactersAndCutsOneWithoutItsZero) {
    Record whole = IndexedSlide(2, 2, 2, 1, std::string(127, 'a'));
    Record unterminated = IndexedSlide(2, 2, 2, 1, "");
    // The name field has 128 bytes. Without a zero in it the reader keeps 127 characters, the same
    // limit as for a name that ends properly.
    unterminated.rawName = Bytes(128, 'b');
    std::string path = Write("names.prs", PrsBytes({whole, unterminated}));
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    EXPECT_EQ(presentation::SlideName(0), std::string(127, 'a'));
    EXPECT_EQ(presentation::SlideName(1), std::string(127, 'b'));
}

TEST_F(PresentationFileTest, FindsABareNameInTheCurrentDirectoryBeforePath) {
    const fs::path other = scratch_ / "onpath";
    fs::create_directories(other);
    prs_fixture::WriteFile(other / "SALES.PRS", PrsBytes({IndexedSlide(2, 2, 2, 1, "a")}));
    // The two files differ in their number of slides, so slideCount tells which was opened: 2
    // here, 1 on PATH.
    Write("SALES.PRS", PrsBytes({IndexedSlide(2, 2, 2, 1, "a"), IndexedSlide(2, 2, 2, 1, "b")}));
    ::setenv("PATH", other.c_str(), 1);

    std::string bare = "SALES";
    EXPECT_EQ(presentation::OpenPresentation(bare), 0);
    EXPECT_EQ(bare, "SALES.PRS");
    EXPECT_EQ(Show().slideCount, 2);

    // The first presentation is still open, so the next call must replace it as well as search
    // PATH.
    fs::remove(scratch_ / "SALES.PRS");
    std::string again = "SALES.PRS";
    EXPECT_EQ(presentation::OpenPresentation(again), 0);
    EXPECT_EQ(Show().slideCount, 1);
}

TEST_F(PresentationFileTest, GivesTheExtensionPrs) {
    Write("deck.prs", PrsBytes({IndexedSlide(2, 2, 2, 1, "a")}));
    struct Case {
        std::string given;
        std::string after;
        int result;
    };
    // The path is rewritten even when the open fails. The dot in dir.x belongs to the directory
    // and does not count as an extension.
    const Case cases[] = {
        {"deck", "deck.PRS", 0},        // the search finds deck.prs for deck.PRS
        {"deck.bmp", "deck.PRS", 0},
        {"deck.prs", "deck.prs", 0},
        {(scratch_ / "deck").string(), (scratch_ / "deck.prs").string(), 0},   // a full path tries .prs after .PRS
        {"nothing", "nothing.PRS", -1},
        {"dir.x/nothing", "dir.x/nothing.PRS", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string path = c.given;
        EXPECT_EQ(presentation::OpenPresentation(path), c.result);
        EXPECT_EQ(path, c.after);
        EXPECT_EQ(Show().isOpen(), c.result == 0);
        presentation::ClosePresentation();
    }
}

// Bad files end in a refusal or in fewer slides, never in a crash or a wild read.
TEST_F(PresentationFileTest, DamagedFilesOpenWithWhatCanBeReadOrFail) {
    Bytes garbage(5000);
    // Fixed arithmetic gives the same bytes in each run. The first two are 0 and 187, a count of
    // 47872 slides, yet the open succeeds with none.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    Record tiny = IndexedSlide(2, 2, 2, 1, "tiny");
    Record liar = tiny;
    liar.lengthOverride = 20;   // shorter than its own header
    Bytes cutHeader = PrsBytes({tiny});
    // tiny.data is 16 bytes, so the file has 274 and the second header gets 100 zero bytes of its
    // 156. The count is then raised to 2 to announce it.
    cutHeader.resize(2 + 156 + tiny.data.size() + 100);   // a second record's header cut short
    cutHeader[0] = 2;
    struct Case {
        const char* name;
        Bytes file;
        int result;
        std::uint16_t slides;
    };
    // A file too short for the 2-byte count fails to open. Otherwise the slides before the first
    // bad record are kept; a length below 156 ends the list even though a good record follows.
    const Case cases[] = {
        {"empty", {}, -1, 0},
        {"one byte", {5}, -1, 0},
        {"zero slides", {0, 0}, 0, 0},
        {"huge count, one record", PrsBytes({tiny}, 65535), 0, 1},
        {"count past the records", PrsBytes({tiny, tiny}, 3), 0, 2},
        {"length shorter than the header", PrsBytes({tiny, liar, tiny}), 0, 1},
        {"second header cut short", cutHeader, 0, 1},
        {"garbage", garbage, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("bad.prs", c.file);
        EXPECT_EQ(presentation::OpenPresentation(path), c.result);
        EXPECT_EQ(Show().slideCount, c.slides);
        EXPECT_EQ(Show().isOpen(), c.result == 0);
        EXPECT_EQ(Show().slideTable != 0, c.slides != 0);
        // The results are ignored: a load may fail here, but it must return.
        for (std::uint16_t i = 0; i < Show().slideCount; ++i) presentation::LoadSlideBits(i, nullptr);
        presentation::ClosePresentation();
    }
}

TEST_F(PresentationFileTest, LoadingWithoutASlideTableDoesNothingAndSucceeds) {
    // With no slide table the load counts as done and gives 1; once there is a table, the index is
    // checked against it.
    EXPECT_EQ(presentation::LoadSlideBits(0, nullptr), 1);
    std::string path = Write("one.prs", PrsBytes({IndexedSlide(2, 2, 2, 1, "a")}));
    ASSERT_EQ(presentation::OpenPresentation(path), 0);
    EXPECT_EQ(presentation::LoadSlideBits(1, nullptr), 0) << "an index past the table";
}

TEST_F(PresentationFileTest, NoMemoryForTheHeaderBufferFailsTheOpen) {
    std::string path = Write("two.prs", PrsBytes({IndexedSlide(2, 2, 2, 1, "a"), IndexedSlide(2, 2, 2, 1, "b")}));
    for (bool failLock : {false, true}) {
        SCOPED_TRACE(failLock ? "lock" : "allocation");
        // Armed after the file is written and just before the open, so that the failure hits the
        // open itself.
        if (failLock) platform::testing::FailNextLocks(1);
        else platform::testing::FailNextAllocations(1);
        std::string p = path;
        EXPECT_EQ(presentation::OpenPresentation(p), -1);
        EXPECT_FALSE(Show().isOpen());
        EXPECT_EQ(Show().slideTable, 0);
        EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore_);
    }
}

}  // namespace
