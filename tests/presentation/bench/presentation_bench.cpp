// Benchmarks: opening a presentation of 1000 slides (headers only) against reading
// the whole file, showing a 1920 x 1080 slide of 24 bits, and making the
// thumbnails of 40 slides of 640 x 480 at 8 bits.
//
//   QT_QPA_PLATFORM=offscreen bench_presentation
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/state.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/presentation_file.h"
#include "presentation/prs_fixture.h"
#include "resources/resources.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("krvn-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A slide of w x h at 8 bits (256 colours) or 24 bits with a little pattern.
prs_fixture::Record Slide(std::uint32_t w, std::uint32_t h, int bits, const std::string& name) {
    prs_fixture::Record r;
    r.width = w;
    r.height = h;
    r.bitCount = static_cast<std::uint16_t>(bits);
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) r.data.insert(r.data.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
    }
    const std::size_t stride = ((w * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    r.data.resize(r.data.size() + stride * h);
    for (std::size_t i = r.data.size() - stride * h; i < r.data.size(); ++i) r.data[i] = static_cast<std::uint8_t>(i * 31);
    r.name = name;
    return r;
}

std::string WritePresentation(const std::string& name, const std::vector<prs_fixture::Record>& slides) {
    const fs::path path = Scratch() / name;
    if (!fs::exists(path)) prs_fixture::WriteFile(path, prs_fixture::PrsBytes(slides));
    return path.string();
}

std::string ThousandSlides() {
    std::vector<prs_fixture::Record> slides(1000, Slide(320, 240, 8, "SLIDE.BMP"));
    return WritePresentation("thousand.prs", slides);
}

class Program {
public:
    Program() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_presentation";
        static char* argv[] = {name, nullptr};
        fs::current_path(Scratch());
        // The modem set-up at start opens the port: an in-memory line, no real device.
        std::ofstream(Scratch() / "MODEMS.INI") << "[Devices]\nCOM1=memory:bench-line\n";
        platform::InitPlatform(argc, argv);
        resources::RegisterAll();
        platform::testing::EnableModalSeam(true);
        platform::testing::UseTestClock();
        app::ResetState();
        app::RegisterWindowClasses(1);
        window_ = app::CreateMainWindow(1, platform::SW_SHOWMAXIMIZED);
        platform::testing::ProcessPendingMessages();
    }
    platform::Hwnd window() const { return window_; }

private:
    platform::Hwnd window_ = 0;
};

Program& TheProgram() {
    static Program program;
    return program;
}

void BM_OpenThousandSlides(benchmark::State& state) {
    TheProgram();
    const std::string file = ThousandSlides();
    std::uint64_t bytesRead = 0;
    for (auto _ : state) {
        std::string path = file;
        if (presentation::OpenPresentation(path) != 0) state.SkipWithError("open failed");
        bytesRead = app::State().presentation.file.bytesRead();
        presentation::ClosePresentation();
    }
    state.counters["slides"] = 1000;
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_OpenThousandSlides)->Unit(benchmark::kMillisecond);

void BM_ReadWholeThousandSlideFile(benchmark::State& state) {
    const std::string file = ThousandSlides();
    std::vector<char> buffer(fs::file_size(file));
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["file_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ReadWholeThousandSlideFile)->Unit(benchmark::kMillisecond);

void BM_ShowFullHdSlide(benchmark::State& state) {
    Program& program = TheProgram();
    std::string path = WritePresentation("fullhd.prs", {Slide(1920, 1080, 24, "FULLHD.BMP")});
    if (presentation::OpenPresentation(path) != 0) state.SkipWithError("open failed");
    for (auto _ : state) {
        std::string name;
        presentation::LoadSlideBits(0, &name);
        if (!presentation::ShowImage(program.window(), 0, 1, name, 1)) state.SkipWithError("not shown");
        presentation::ReleaseShownImage(program.window(), 0, 1);
    }
    presentation::ClosePresentation();
}
BENCHMARK(BM_ShowFullHdSlide)->Unit(benchmark::kMillisecond);

void BM_FortyThumbnails(benchmark::State& state) {
    Program& program = TheProgram();
    std::vector<prs_fixture::Record> slides(40, Slide(640, 480, 8, "SLIDE.BMP"));
    std::string path = WritePresentation("forty.prs", slides);
    if (presentation::OpenPresentation(path) != 0) state.SkipWithError("open failed");
    app::State().presentation.loaded = true;
    for (auto _ : state) {
        // The whole selection dialog: every slide read, shrunk and dropped, then cancelled.
        platform::testing::QueueDialogAction(50, [](platform::Hwnd d) {
            platform::SendMessage(d, platform::WM_COMMAND, 130, 0);
        });
        platform::SendMessage(program.window(), platform::WM_COMMAND, 14, 0);
    }
    presentation::ClosePresentation();
}
BENCHMARK(BM_FortyThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Scratch());
    return 0;
}
