// What the screen shows: every test picture loaded into the real main window on
// an X display (Xvfb), the window's client area taken from a screenshot of the
// whole screen (ImageMagick's import), compared with how Pillow and ImageMagick
// read the picture file.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb screen_presentation
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "imgread/tool_readings.h"
#include "platform/gdi.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "presentation/presentation_env.h"

namespace {

using tool_readings::ToolPicture;

}  // namespace

namespace tool_readings {
void PrintTo(const ToolPicture& p, std::ostream* os) { *os << p.file; }
}  // namespace tool_readings

namespace {

class ScreenTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        if (!std::getenv("DISPLAY") || (qpa && std::string(qpa) == "offscreen")) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        }
        Start();
        // F1 puts the toolbox away, so that it covers no part of the client area.
        platform::SendMessage(window_, platform::WM_KEYUP, platform::VK_F1, 0);
    }

    // The screen's pixels of the main window's client area from (0, 0), w x h.
    std::vector<std::uint32_t> Screenshot(int w, int h) {
        // Let the window reach the X server.
        for (int i = 0; i < 10; ++i) {
            platform::testing::ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        platform::Point origin{0, 0};
        platform::ClientToScreen(window_, origin);
        const std::string shot = (scratch_ / "shot.ppm").string();
        const std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(origin.x) + "+" +
                                 std::to_string(origin.y);
        const std::string command =
            std::string(KRVN_IMPORT) + " -window root -crop " + crop + " +repage -depth 8 ppm:" + shot;
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "failed: " << command;
            return {};
        }
        int rw = 0, rh = 0;
        std::vector<std::uint32_t> pixels;
        if (!tool_readings::ReadPpm(shot, rw, rh, pixels) || rw != w || rh != h) {
            ADD_FAILURE() << "unreadable screenshot " << rw << " x " << rh << " of " << command;
            return {};
        }
        return pixels;
    }
};

class ScreenshotTest : public ScreenTest, public ::testing::WithParamInterface<ToolPicture> {};

TEST_P(ScreenshotTest, TheMainWindowShowsTheColoursTheToolsRead) {
    const ToolPicture& p = GetParam();
    const std::string path = Picture(p.file);
    LoadFile(path);
    ASSERT_TRUE(app::State().imageShown) << p.file;
    ASSERT_TRUE(Messages().empty());

    for (const std::string& reading : p.readings) {
        SCOPED_TRACE(reading);
        int w = 0, h = 0;
        std::vector<std::uint32_t> expected;
        ASSERT_TRUE(tool_readings::ReadPpm(path + "." + reading + ".ppm", w, h, expected));
        const std::vector<std::uint32_t> screen = Screenshot(w, h);
        ASSERT_EQ(screen.size(), expected.size()) << "no screenshot";
        const tool_readings::Difference d = tool_readings::Compare(screen, expected);
        EXPECT_LE(d.worst, p.tolerance) << "at x " << d.at % w << " y " << d.at / w << std::hex << ": screen "
                                        << screen[d.at] << ", read " << expected[d.at];
    }
}

INSTANTIATE_TEST_SUITE_P(Written, ScreenshotTest,
                         ::testing::ValuesIn(tool_readings::LoadManifest(KRVN_PICTURES_DIR)),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// F4 between two slides larger than the window: the bars go with the old slide and
// come back with the new one within the change. On the screen the client area shows
// the new slide, and the bars beside it look as they did.
class SlideChangeScreenTest : public ScreenTest {};

TEST_F(SlideChangeScreenTest, TheNewSlideIsOnTheScreenBesideTheSameBars) {
    prs_fixture::Record second = prestest::SixteenColourSlide(1500, 1200, "TWO.BMP");
    // The same pattern in other colours: the palette's entries in reverse order.
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) std::swap(second.data[4 * i + b], second.data[4 * (15 - i) + b]);
    LoadFile(WritePrs("two.prs", {prestest::SixteenColourSlide(1500, 1200, "ONE.BMP"), second}));
    ASSERT_TRUE(app::State().imageShown);
    const int bar = platform::GetSystemMetrics(platform::SM_CXVSCROLL);
    const platform::Rect client = Client();
    const int w = client.width() + bar;
    const int h = client.height() + bar;
    // What the program drew into the client area, at every fifth pixel both ways.
    auto drawn = [&] {
        std::vector<std::uint32_t> pixels;
        const platform::Hdc hdc = platform::GetDC(window_);
        for (int y = 0; y < client.height(); y += 5)
            for (int x = 0; x < client.width(); x += 5) {
                const platform::ColorRef c = platform::GetPixel(hdc, x, y);
                pixels.push_back(0xFF000000u | (std::uint32_t{platform::GetRValue(c)} << 16) |
                                 (std::uint32_t{platform::GetGValue(c)} << 8) | platform::GetBValue(c));
            }
        platform::ReleaseDC(window_, hdc);
        return pixels;
    };
    auto inClient = [&](const std::vector<std::uint32_t>& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < client.height(); y += 5)
            for (int x = 0; x < client.width(); x += 5) pixels.push_back(shot[static_cast<std::size_t>(y * w + x)]);
        return pixels;
    };
    auto besideClient = [&](const std::vector<std::uint32_t>& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x >= client.width() || y >= client.height()) pixels.push_back(shot[static_cast<std::size_t>(y * w + x)]);
        return pixels;
    };

    const std::vector<std::uint32_t> before = Screenshot(w, h);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(w * h)) << "no screenshot";
    EXPECT_EQ(tool_readings::Compare(inClient(before), drawn()).worst, 0) << "the first slide is on the screen";

    platform::testing::KeyStroke(window_, platform::VK_F4);
    ASSERT_EQ(Title(), "PC Corvane 1.1   Image - TWO.BMP  Slide 2 of 2");
    ASSERT_EQ(Client(), client);
    const std::vector<std::uint32_t> after = Screenshot(w, h);
    ASSERT_EQ(after.size(), before.size()) << "no screenshot";
    const tool_readings::Difference d = tool_readings::Compare(inClient(after), drawn());
    EXPECT_EQ(d.worst, 0) << "the new slide is on the screen (sample " << d.at << ")";
    EXPECT_NE(inClient(after), inClient(before));
    const std::vector<std::uint32_t> bars = besideClient(after);
    EXPECT_TRUE(bars == besideClient(before)) << "the bars look as before";
    EXPECT_NE(std::count(bars.begin(), bars.end(), bars.front()), static_cast<long>(bars.size())) << "bars are drawn";
}

}  // namespace
