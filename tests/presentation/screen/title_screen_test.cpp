// The title picture at start, on the screen: WINKRVN started (with the real clock)
// in a folder holding a bitmap file named "WINKRVN" shows it for six seconds
// before its main window appears; without one the main window comes at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "components/imgread/picture_reader.h"
#include "imgread/tool_readings.h"
#include "platform/gdi.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the real program on an X display and watches from outside when the title picture and the
// main window show. SetUp makes a folder named after the test process, Launch starts the program
// in it and notes pid and start time, and the cases poll Screen with ShowsAt, and MainWindowUp,
// against Seconds. Launch has to come after the WINKRVN file is written and before the polling,
// which needs pid_ and started_. TearDown kills the program and waits for its window to go before
// it removes the folder.
class TitleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        dir_ = fs::temp_directory_path() / ("krvn-title-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "MODEMS.INI") << "[Devices]\nCOM1=memory:title-line\n";
    }
    void TearDown() override {
        // pid_ is still 0 if SetUp skipped the case or Launch got no pid; kill with 0 would hit
        // the test's own process group.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            // The X server drops the killed program's windows a moment later; the next
            // case must not meet them.
            const auto until = Clock::now() + std::chrono::seconds(5);
            while (Clock::now() < until && MainWindowUp()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        fs::remove_all(dir_);
    }
    void Launch() {
        // The part before & runs in the background, so the shell returns once the pid is written;
        // status 0 does not tell that the program came up. The cd lets it find the files in dir_
        // by bare name.
        const std::string command = "cd " + dir_.string() + " && QT_QPA_PLATFORM=xcb " KRVN_BINARY_DIR
                                    "/bin/WINKRVN >/dev/null 2>&1 & echo $! > " + (dir_ / "pid").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        started_ = Clock::now();
        std::ifstream(dir_ / "pid") >> pid_;
    }
    // Whether this case's own program shows its main window.
    bool MainWindowUp() {
        // --all asks for pid and title to match together, so a window of the same title from
        // another process does not count.
        const std::string command = std::string(KRVN_XDOTOOL) + " search --all --onlyvisible --pid " +
                                    std::to_string(pid_) + " --name '^PC Corvane Ver 1.1$' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
    // The whole screen.
    bool Screen(int& w, int& h, std::vector<std::uint32_t>& pixels) {
        const std::string shot = (dir_ / "screen.ppm").string();
        const std::string command = std::string(KRVN_IMPORT) + " -window root -depth 8 ppm:" + shot + " 2>/dev/null";
        return std::system(command.c_str()) == 0 && tool_readings::ReadPpm(shot, w, h, pixels);
    }
    // Whether the picture shows with its top left corner within a few pixels of (x, y).
    static bool ShowsAt(const std::vector<std::uint32_t>& screen, int sw, int sh,
                        const std::vector<std::uint32_t>& picture, int pw, int ph, int x, int y) {
        // For (150, 130) the corner may lie from (148, 128) to (162, 142): 15 x 15 = 225 places
        // are tried.
        for (int dy = -2; dy <= 12; ++dy) {
            for (int dx = -2; dx <= 12; ++dx) {
                const int ox = x + dx, oy = y + dy;
                // Places where the picture would run off the screen are passed over, which keeps
                // the pixel index below in bounds.
                if (ox < 0 || oy < 0 || ox + pw > sw || oy + ph > sh) continue;
                bool same = true;
                for (int py = 0; py < ph && same; ++py) {
                    for (int px = 0; px < pw && same; ++px) {
                        same = screen[static_cast<std::size_t>(oy + py) * sw + ox + px] ==
                               picture[static_cast<std::size_t>(py) * pw + px];
                    }
                }
                if (same) return true;
            }
        }
        return false;
    }

    fs::path dir_;
    pid_t pid_ = 0;
    Clock::time_point started_;
};

TEST_F(TitleScreenTest, ShowsTheTitlePictureForSixSecondsBeforeTheMainWindow) {
    const std::string picture = std::string(KRVN_PICTURES_DIR) + "/im-bmp3-24bit.bmp";
    fs::copy_file(picture, dir_ / "WINKRVN");
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(imgread::ReadPictureFile(picture, ".BMP", dib), imgread::ReadResult::Loaded);
    int pw = 0, ph = 0;
    std::vector<std::uint32_t> expected;
    ASSERT_TRUE(platform::DecodeDib(dib, pw, ph, expected));

    Launch();
    bool seen = false;
    double seenAt = 0;
    while (Seconds() < 5 && !seen) {
        int sw = 0, sh = 0;
        std::vector<std::uint32_t> screen;
        if (Screen(sw, sh, screen) && ShowsAt(screen, sw, sh, expected, pw, ph, 150, 130)) {
            seen = true;
            seenAt = Seconds();
        }
        // Checked in the round that finds the picture too, so the main window may not be up beside
        // it.
        EXPECT_FALSE(MainWindowUp()) << "the main window shows only after the title, at " << Seconds() << " s";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_TRUE(seen) << "the title picture did not show at 150, 130";
    while (Seconds() < 15 && !MainWindowUp()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double mainAt = Seconds();
    EXPECT_TRUE(MainWindowUp());
    // The picture was up for a while before a screenshot caught it, so the gap measured is shorter
    // than the real one: shown at 0.3, seen at 0.8 and main window at 6.4 give 5.6.
    EXPECT_GE(mainAt - seenAt, 5.0) << "title seen at " << seenAt << " s, main window at " << mainAt << " s";
    // Also fails if the wait above ran out, since mainAt is then 15 or more.
    EXPECT_LT(mainAt, 12.0);
}

TEST_F(TitleScreenTest, WithoutTheTitlePictureTheMainWindowComesAtOnce) {
    std::ofstream(dir_ / "WINKRVN") << "not a bitmap";
    Launch();
    while (Seconds() < 15 && !MainWindowUp()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(MainWindowUp());
    // Less than the six seconds of a title, so a picture shown by mistake would fail here.
    EXPECT_LT(Seconds(), 4.0);
}

}  // namespace
