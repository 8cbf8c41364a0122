// The title window at start (the "WINKRVN" picture for six seconds, its palette
// kept) and the About box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/state.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "presentation_env.h"
#include "toolbox/about.h"
#include "toolbox/title.h"

namespace {

namespace fs = std::filesystem;

// Checks the title window, the reading of a bitmap file and the About box, timing the title by the
// platform's tick count. The title does its work while it is being created: CreateWindow returns
// only after the picture's six seconds, or at once without a usable bitmap. So the WINKRVN file
// must be in scratch_ before MakeTitleWindow, and the ticks are read on both sides of the call.
// The About case queues the closing action before the box opens, since RunAboutBox returns only
// when it is closed.
class TitleTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();   // registers "TitleClass" with the program's other classes
    }
    // Creates a title window and keeps it, so that what it showed can be read back.
    platform::Hwnd MakeTitleWindow() {
        return platform::CreateWindow("TitleClass", "", platform::WS_POPUP | platform::WS_DLGFRAME, 150, 130, 330,
                                      210, 0, 0, 1);
    }
    static prs_fixture::Bytes FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return prs_fixture::Bytes(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TitleTest, ShowsTheTitlePictureForSixSecondsAndKeepsItsPalette) {
    const std::string picture = Picture("im-bmp3-4bit.bmp");
    fs::copy_file(picture, scratch_ / "WINKRVN");
    const std::uint32_t start = platform::GetTickCount();
    const platform::Hwnd title = MakeTitleWindow();
    ASSERT_NE(title, 0);
    // Unsigned subtraction stays right even if the tick count wraps past zero in between.
    EXPECT_GE(platform::GetTickCount() - start, 6000u);
    EXPECT_EQ(platform::GetCapture(), 0) << "the mouse is released again";
    EXPECT_EQ(platform::GetWindowWord(title, 0), 0) << "the view is released";

    // The picture's colour table is now the program's palette.
    const prs_fixture::Bytes file = FileBytes(picture);
    std::vector<platform::PaletteEntry> entries(16);
    ASSERT_EQ(platform::GetPaletteEntries(app::State().currentPalette, 0, 16, entries.data()), 16);
    for (int i = 0; i < 16; ++i) {
        // Colour i lies after the 14-byte file header and the 40-byte info header, four bytes
        // apiece in the order blue, green, red, reserved: colour 1 starts at 58 and its red is
        // byte 60.
        const std::size_t at = 14 + 40 + 4 * static_cast<std::size_t>(i);
        EXPECT_EQ(entries[i].red, file[at + 2]) << i;
        EXPECT_EQ(entries[i].green, file[at + 1]) << i;
        EXPECT_EQ(entries[i].blue, file[at]) << i;
    }
    EXPECT_TRUE(platform::IsWindowVisible(title));
    platform::DestroyWindow(title);

    // The start-up path creates and destroys the window itself.
    const std::uint32_t again = platform::GetTickCount();
    toolbox::ShowTitleWindow(1);
    EXPECT_GE(platform::GetTickCount() - again, 6000u);
}

TEST_F(TitleTest, WithoutABitmapNamedWinkrvnStartsAtOnce) {
    struct Case {
        const char* name;
        std::optional<prs_fixture::Bytes> file;
    };
    const Case cases[] = {
        {"no file", std::nullopt},
        {"not a bitmap", prs_fixture::Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"shorter than its header", prs_fixture::Bytes{'B', 'M', 0, 0}},
        {"a bitmap header and nothing else", prs_fixture::Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before left; a case without a value then runs with no file.
        fs::remove(scratch_ / "WINKRVN");
        if (c.file) WriteBytes("WINKRVN", *c.file);
        const platform::Hpalette palette = app::State().currentPalette;
        const std::uint32_t start = platform::GetTickCount();
        const platform::Hwnd title = MakeTitleWindow();
        // Not one tick may pass, so even a shortened wait would fail.
        EXPECT_EQ(platform::GetTickCount() - start, 0u);
        EXPECT_FALSE(platform::IsWindowVisible(title));
        EXPECT_EQ(app::State().currentPalette, palette);
        // Creation may have been refused, so 0 is accepted and only a real window is destroyed.
        if (title) platform::DestroyWindow(title);
    }
}

TEST_F(TitleTest, ReadsTheBitmapFileAsOneBlockWithoutItsFileHeader) {
    const std::string picture = Picture("im-bmp3-8bit.bmp");
    fs::copy_file(picture, scratch_ / "WINKRVN");
    const platform::Hglobal block = toolbox::ReadBitmapFile("WINKRVN");
    ASSERT_NE(block, 0);
    const prs_fixture::Bytes file = FileBytes(picture);
    // Has to stop here on a wrong size: std::equal below takes its length from the file alone and
    // would read past a shorter block.
    ASSERT_EQ(platform::GlobalSize(block), file.size() - 14);
    {
        // The inner scope ends the lock before the block is freed.
        platform::GlobalLockGuard lock(block);
        EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), lock.get()));
    }
    platform::GlobalFree(block);
    EXPECT_EQ(toolbox::ReadBitmapFile("NOSUCHFILE"), 0);
}

class AboutTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
    }
};

TEST_F(AboutTest, ClosesWithOkEnterAndEscapeEachTimeWithOne) {
    struct Case {
        const char* name;
        std::function<void(platform::Hwnd)> close;
    };
    const Case cases[] = {
        {"OK", [](platform::Hwnd d) { platform::testing::ClickControl(platform::GetDlgItem(d, platform::IDOK)); }},
        {"Enter", [](platform::Hwnd d) {
             // Keys go to the control with the focus, as from a keyboard, or to the dialog itself
             // when no window has it.
             const platform::Hwnd f = platform::GetFocus();
             platform::testing::KeyStroke(f ? f : d, platform::VK_RETURN);
         }},
        {"Esc", [](platform::Hwnd d) {
             const platform::Hwnd f = platform::GetFocus();
             platform::testing::KeyStroke(f ? f : d, platform::VK_ESCAPE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records would otherwise add up over the rounds and break the count of 1.
        platform::testing::ClearModalRecords();
        platform::testing::QueueDialogAction(toolbox::kAboutDialog, c.close);
        // Escape gives 1 as well, so the result does not tell how the box was closed.
        EXPECT_EQ(toolbox::RunAboutBox(window_), 1);
        const auto& shown = platform::testing::ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "About PC Corvane");
        EXPECT_EQ(shown[0].staticTexts, (std::vector<std::string>{"PC Corvane", "Version 1.1"}));
        EXPECT_EQ(platform::GetFocus(), window_);
    }
}

}  // namespace
