// The component as the program uses it: Imgread.so loaded at run time, its entry
// LoadMedia, a movable block with the DIB, and the results for each failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/module.h"

namespace {

namespace fs = std::filesystem;
using LoadMediaFn = std::int16_t (*)(platform::Hwnd, const char*, const char*, platform::Hglobal*);

// Every test gets its own load of the component and a scratch directory that is also the current
// directory, so files made by Write can be reached by a bare name. The process id in the directory
// name keeps test programs running at the same time apart; tests within one process reuse the name
// in turn, which works because TearDown removes it.
class LoadMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetComponentDirectory(KRVN_BINARY_DIR "/bin");
        module_ = platform::LoadLibrary("Imgread.DLL");
        ASSERT_NE(module_, 0) << "Imgread.so not found beside the tests";
        load_ = reinterpret_cast<LoadMediaFn>(platform::GetProcAddress(module_, "LoadMedia"));
        ASSERT_NE(load_, nullptr);
        dir_ = fs::temp_directory_path() / ("imgread-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Saved before the change of directory below, because TearDown has to return there.
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The process steps out before the directory is deleted; otherwise the next SetUp would
        // ask for a current directory that no longer exists.
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
        if (module_) platform::FreeLibrary(module_);
        platform::SetComponentDirectory("");
    }
    static std::string Picture(const std::string& name) { return std::string(KRVN_PICTURES_DIR) + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the component opens the file.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    platform::Hmodule module_ = 0;
    // Points into the loaded module, so it must not be called after FreeLibrary.
    LoadMediaFn load_ = nullptr;
    fs::path dir_;
    fs::path oldCwd_;
};

TEST_F(LoadMediaTest, HandsOverTheDibInAMovableBlock) {
    platform::Hglobal block = 0;
    ASSERT_EQ(load_(0, Picture("im-bmp3-8bit-rle.bmp").c_str(), ".BMP", &block), 1);
    ASSERT_NE(block, 0);
    {
        // The inner braces end the lock before GlobalFree, whose result of 0 means the block was
        // released.
        platform::GlobalLockGuard lock(block);
        ASSERT_TRUE(lock);
        platform::DibInfo info;
        ASSERT_TRUE(platform::MeasureDib({lock.get(), platform::GlobalSize(block)}, info));
        EXPECT_EQ(info.width, 37);
        EXPECT_EQ(info.height, 23);
    }
    EXPECT_EQ(platform::GlobalFree(block), 0);
}

TEST_F(LoadMediaTest, GivesTheResultOfEachFailure) {
    Write("broken.bmp", "BM this is not a bitmap at all");
    // The first byte is the right PCX maker byte and 200 bytes are more than the 128-byte header,
    // so the refusal has to come from the other header fields.
    Write("broken.pcx", std::string(200, '\x0A'));
    Write("broken.gif", "GIF89a and then nothing");
    Write("notes.txt", "plain text");
    std::filesystem::copy_file(Picture("pil-pal200.pcx"), dir_ / "SLIDE.PCX");
    struct Case {
        std::string path;
        const char* ext;
        int result;
    };
    // The extension passed in picks the failure code, and a missing file gives the same code as a
    // damaged one. The last row hands over a good BMP with an empty extension and still expects
    // -3.
    const Case cases[] = {
        {Picture("pil-rgb24.bmp"), ".bmp", 1},       // extensions compare without regard to case
        {Picture("im-pcx-8bit.pcx"), ".Pcx", 1},
        {Picture("pil-pal.gif"), ".GIF", 1},
        {Picture("im-rgb.jpg"), ".JPG", 1},
        {Picture("pil-rgb.png"), ".PNG", 1},
        {"SLIDE.PCX", ".PCX", 1},                    // a bare name is found in the current directory
        {"missing.bmp", ".BMP", -1},
        {"broken.bmp", ".BMP", -1},
        {"broken.pcx", ".PCX", -2},
        {"missing.pcx", ".PCX", -2},
        {"broken.gif", ".GIF", -3},
        {"notes.txt", ".TXT", -3},
        {Picture("pil-rgb24.bmp"), "", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.ext);
        // Cleared for each case, so the check below sees a handle only if this call stored one.
        platform::Hglobal block = 0;
        EXPECT_EQ(load_(0, c.path.c_str(), c.ext, &block), c.result);
        EXPECT_EQ(block != 0, c.result == 1);
        if (block) platform::GlobalFree(block);
    }
}

}  // namespace
