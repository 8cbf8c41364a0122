// How long a slide change from the peer takes to reach this side's screen over a
// pseudo-terminal: from the moment the peer writes the 5-byte packet until the main
// window shows the other slide's pixels. The line itself needs 5 bytes x 10 bits at
// 9600 bit/s = 5.2 ms to carry the packet (a pseudo-terminal carries it at once); the
// Paced benchmarks hand the bytes over one character time apart, as a line at that
// rate brings them, and report what the program adds to the wire time (goal: 2 ms).
// Warm process: the program is running when the packets come.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "link/bench/one_colour_bmp.h"
#include "app/main_window.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using linkbench::WriteBmp;

struct Rig {
    fs::path dir;
    pid_t socat = -1;
    int far = -1;
    platform::Hwnd window = 0;
    bool ready = false;
    std::string error;

    explicit Rig(int portSet = -234) {
        dir = fs::temp_directory_path() / ("krvn-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        socat = testsupport::StartCable(dir / "ttyA", dir / "ttyB");
        far = ::open((dir / "ttyB").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (far < 0) {
            error = "no pseudo-terminal (is socat installed?)";
            return;
        }
        termios t{};
        ::tcgetattr(far, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(far, TCSANOW, &t);

        WriteBmp(dir / "RED.BMP", 255, 0, 0);
        WriteBmp(dir / "BLUE.BMP", 0, 0, 255);
        const std::string make = std::string(KRVN_BINARY_DIR) + "/bin/prsbuild make " + (dir / "TWO.PRS").string() +
                                 " " + (dir / "RED.BMP").string() + " " + (dir / "BLUE.BMP").string() + " >/dev/null";
        if (std::system(make.c_str()) != 0) {
            error = "prsbuild failed";
            return;
        }
        std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=" << (dir / "ttyA").string()
                                           << "\n[Ports]\nPortNum=COM1\nPortSet=" << portSet << "\n";

        resources::RegisterAll();
        platform::testing::EnableModalSeam(true);
        app::RegisterWindowClasses(1);
        window = app::CreateMainWindow(1, platform::SW_SHOWNORMAL);
        platform::testing::QueueFileDialogAnswer((dir / "TWO.PRS").string(), 1);
        platform::SendMessage(window, platform::WM_COMMAND, 18, 0);
        platform::testing::ProcessPendingMessages();
        if (!app::State().presentation.isOpen()) {
            error = "the presentation did not open";
            return;
        }
        app::State().linkConfig.connected = 1;
        ready = true;
    }

    ~Rig() {
        if (window) platform::DestroyWindow(window);
        if (far >= 0) ::close(far);
        testsupport::StopProgram(socat);
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }

    bool ShowsRed() const {
        const platform::Hdc dc = platform::GetDC(window);
        const platform::ColorRef c = platform::GetPixel(dc, 4, 4);
        platform::ReleaseDC(window, dc);
        return platform::GetRValue(c) > 128 && platform::GetBValue(c) < 128;
    }
};

void BM_SlideChangeReachesThePeersScreen(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::uint8_t target = 1;
    double worst = 0;
    for (auto _ : state) {
        const std::uint8_t packet[] = {0xC0, 0x0C, 0x05, 0x01, static_cast<std::uint8_t>('0' + target)};
        const bool wantRed = target == 0;
        const auto start = Clock::now();
        if (::write(rig.far, packet, sizeof packet) != sizeof packet) {
            state.SkipWithError("write failed");
            return;
        }
        while (rig.ShowsRed() != wantRed) {
            platform::testing::ProcessPendingMessages();
            if (Clock::now() - start > std::chrono::seconds(2)) {
                state.SkipWithError("the slide did not change");
                return;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        target ^= 1;
    }
    state.counters["line_ms"] = 5 * 10 * 1000.0 / 9600;
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SlideChangeReachesThePeersScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The bytes of the packet written one character time apart by a relay thread: byte i
// is written when its last bit would have arrived, (i + 1) character times after the
// first bit, so the last one is written at the packet's wire time.
void BM_SlideChangePacedAtTheLineRate(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Rig rig(rate == 56000 ? -225 : -234);   // CBR_56000, CBR_9600
    if (!rig.ready) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    const auto character = std::chrono::nanoseconds(10'000'000'000LL / rate);
    const double wireMs = 5 * 10 * 1000.0 / rate;
    std::uint8_t target = 1;
    std::vector<double> overheads;
    for (auto _ : state) {
        const std::uint8_t packet[] = {0xC0, 0x0C, 0x05, 0x01, static_cast<std::uint8_t>('0' + target)};
        const bool wantRed = target == 0;
        const auto start = Clock::now();
        std::thread relay([&] {
            for (std::size_t i = 0; i < sizeof packet; ++i) {
                const auto due = start + character * static_cast<int>(i + 1);
                while (Clock::now() < due) {
                }
                if (::write(rig.far, packet + i, 1) != 1) return;
            }
        });
        bool changed = true;
        while (rig.ShowsRed() != wantRed) {
            platform::testing::ProcessPendingMessages();
            if (Clock::now() - start > std::chrono::seconds(2)) {
                changed = false;
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        relay.join();
        if (!changed) {
            state.SkipWithError("the slide did not change");
            return;
        }
        overheads.push_back(seconds * 1000 - wireMs);
        state.SetIterationTime(seconds);
        target ^= 1;
    }
    std::sort(overheads.begin(), overheads.end());
    state.counters["wire_ms"] = wireMs;
    state.counters["over_wire_ms_median"] = overheads[overheads.size() / 2];
    state.counters["over_wire_ms_p90"] = overheads[overheads.size() * 9 / 10];
}
BENCHMARK(BM_SlideChangePacedAtTheLineRate)->Arg(9600)->Arg(56000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
