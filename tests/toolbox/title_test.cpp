// The title window with a picture larger than the window: the picture fills what
// the window shows of it for the whole six seconds, and nothing of it is kept.
#include <string>

#include "app/app_env.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"

namespace title_test {
namespace {

// A 24-bit bottom-up Windows bitmap file of one colour.
std::string BitmapFile(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const int row = (width * 3 + 3) / 4 * 4;
    std::string bytes;
    auto word = [&bytes](std::uint32_t v) { bytes += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    auto dword = [&word](std::uint32_t v) { word(v & 0xFFFF), word(v >> 16); };
    bytes += "BM";
    dword(54 + static_cast<std::uint32_t>(row * height)), dword(0), dword(54);
    dword(40), dword(static_cast<std::uint32_t>(width)), dword(static_cast<std::uint32_t>(height)), word(1), word(24);
    dword(0), dword(static_cast<std::uint32_t>(row * height)), dword(0), dword(0), dword(0), dword(0);
    std::string line;
    for (int x = 0; x < width; ++x) line += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
    line.resize(static_cast<std::size_t>(row), '\0');
    for (int y = 0; y < height; ++y) bytes += line;
    return bytes;
}

class TitleWindow : public apptest::AppEnv {};

TEST_F(TitleWindow, ALargePictureFillsTheWindowToItsEdges) {
    Start();
    WriteFile("WINKRVN", BitmapFile(600, 400, 255, 0, 0));
    const std::size_t blocks = platform::GlobalBlockCount();
    // Kept after its creation (the program destroys it at once) to read what it showed.
    const platform::Hwnd title = platform::CreateWindow("TitleClass", "", platform::WS_POPUP | platform::WS_DLGFRAME,
                                                        150, 130, 330, 210, 0, 0, 1);
    ASSERT_NE(title, 0);
    EXPECT_EQ(platform::GetWindowWord(title, 0), 0) << "the view is released";
    EXPECT_EQ(platform::GlobalBlockCount(), blocks) << "neither the view nor the picture block is left";
    platform::Rect client;
    platform::GetClientRect(title, client);
    ASSERT_GT(client.width(), 0);
    ASSERT_GT(client.height(), 0);
    const platform::Hdc hdc = platform::GetDC(title);
    const struct {
        const char* where;
        int x, y;
    } points[] = {
        {"top left", 0, 0},
        {"top right", client.width() - 1, 0},
        {"bottom left", 0, client.height() - 1},
        {"bottom right", client.width() - 1, client.height() - 1},
    };
    for (const auto& p : points)
        EXPECT_EQ(platform::GetPixel(hdc, p.x, p.y), platform::RGB(255, 0, 0)) << p.where;
    platform::ReleaseDC(title, hdc);
    platform::DestroyWindow(title);
}

}  // namespace
}  // namespace title_test
