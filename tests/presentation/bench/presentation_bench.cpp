// Benchmarks: opening a presentation of 1000 slides (headers only) against reading
// the whole file, showing a 1920 x 1080 slide of 24 bits, and making the
// thumbnails of 40 slides of 640 x 480 at 8 bits; these run in one warm process.
// The *FreshProcess ones start a new process for every round (show_probe), for the
// program and for its anchor alike, as a user meets them: a cold allocator for the
// first slide, and then F4 in the running program. Each reports the medians and
// their ratio to the anchor measured in the same run. A slide shown is timed until
// the program is idle again (its window painted, nothing left pending), against Qt
// showing the picture in a window until Qt is idle.
//
//   QT_QPA_PLATFORM=offscreen bench_presentation
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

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
#include "slide_pictures.h"
#include "resources/resources.h"

namespace {

namespace fs = std::filesystem;

// Makes one folder for the whole run on first use, named after the process id so that two runs at
// once do not share files. The presentations, pictures, scripts and MODEMS.INI of the benchmarks
// go there, and main removes it after the last benchmark.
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
        // The palette comes before the pixels: 256 entries of 4 bytes, 1024 bytes in all, with the
        // index in the first byte of each entry.
        for (int i = 0; i < 256; ++i) r.data.insert(r.data.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
    }
    // Rows are padded to a multiple of 4 bytes. A 24-bit row of 1920 pixels has 46080 bits, which
    // makes 1440 groups of 32 bits, or 5760 bytes; the cast keeps the product in size_t.
    const std::size_t stride = ((w * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    r.data.resize(r.data.size() + stride * h);
    // Filling starts stride * h bytes before the end, so the palette in front of the pixels stays
    // as it is. The cast keeps the low byte of i * 31.
    for (std::size_t i = r.data.size() - stride * h; i < r.data.size(); ++i) r.data[i] = static_cast<std::uint8_t>(i * 31);
    r.name = name;
    return r;
}

// A file that exists is used again without a look at the slides, so each name must stand for one
// fixed content. This matters because the library may call a benchmark function several times
// while it settles the number of iterations.
std::string WritePresentation(const std::string& name, const std::vector<prs_fixture::Record>& slides) {
    const fs::path path = Scratch() / name;
    if (!fs::exists(path)) prs_fixture::WriteFile(path, prs_fixture::PrsBytes(slides));
    return path.string();
}

std::string ThousandSlides() {
    // Each slide holds 1024 bytes of palette and 320 x 240 = 76800 of pixels, so the file comes to
    // about 78 MB, against which the bytes read by opening it can be judged.
    std::vector<prs_fixture::Record> slides(1000, Slide(320, 240, 8, "SLIDE.BMP"));
    return WritePresentation("thousand.prs", slides);
}

// Starts the program once inside this process, for the benchmarks that run warm. The order counts:
// the Qt platform, the current folder and MODEMS.INI are in place before InitPlatform, and the
// window classes are registered before the main window is made. The pending messages are handled
// last, so that start-up work is not left for the first timed pass.
class Program {
public:
    Program() {
        // The final 0 leaves a value already set in the environment alone, so a run can choose
        // another Qt platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // These are static because Qt's application object needs its argc and argv for as long as
        // it lives.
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

// The program is made on the first call and kept to the end of the process. A run that selects
// only the fresh-process benchmarks therefore never starts it here.
Program& TheProgram() {
    static Program program;
    return program;
}

// Times opening and closing together. The two byte counters set what the last opening read beside
// the size of the file, which shows whether the slides' pixels were left unread.
void BM_OpenThousandSlides(benchmark::State& state) {
    TheProgram();
    const std::string file = ThousandSlides();
    std::uint64_t bytesRead = 0;
    for (auto _ : state) {
        // Each pass hands over a new copy of the name, so the same file is opened whatever the
        // call does to its argument.
        std::string path = file;
        if (presentation::OpenPresentation(path) != 0) state.SkipWithError("open failed");
        // The count is taken while the presentation is still open, before the close that follows.
        bytesRead = app::State().presentation.file.bytesRead();
        presentation::ClosePresentation();
    }
    state.counters["slides"] = 1000;
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_OpenThousandSlides)->Unit(benchmark::kMillisecond);

// The anchor for opening: the same file read from end to end. The buffer is allocated outside the
// loop, so a pass pays only for opening and reading, and nothing empties the system's file cache
// between passes.
void BM_ReadWholeThousandSlideFile(benchmark::State& state) {
    const std::string file = ThousandSlides();
    std::vector<char> buffer(fs::file_size(file));
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // Keeps the compiler from treating the buffer as unused.
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["file_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ReadWholeThousandSlideFile)->Unit(benchmark::kMillisecond);

// The presentation is opened once, outside the timed loop. A pass covers loading the slide's bits,
// showing them in the main window and releasing them again, so shown images do not pile up from
// pass to pass.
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
        // The closing action is queued before this line because SendMessage returns only after the
        // command is handled, and by then the dialog has come and gone.
        platform::SendMessage(program.window(), platform::WM_COMMAND, 14, 0);
    }
    presentation::ClosePresentation();
}
BENCHMARK(BM_FortyThumbnails)->Unit(benchmark::kMillisecond);

// ---- fresh processes ----

using Readings = std::map<std::string, double>;

// Runs a command and reads the "name=value" pairs it prints.
Readings RunProbe(const std::string& command) {
    Readings r;
    // popen runs the line through the shell, which is what lets callers put "cd folder &&" in
    // front. The probe's error output is dropped so that it does not mix with the benchmark's
    // report.
    FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r");
    // A command that cannot be started gives an empty map. The exit status is not looked at
    // either, so callers tell failure by the readings that are absent.
    if (!out) return r;
    char line[1024];
    std::string all;
    while (std::fgets(line, sizeof line, out)) all += line;
    ::pclose(out);
    // The output is joined before it is split, so a line longer than the buffer does not cut a
    // pair in two. "shown=1 first_ms=12.5" gives two readings; words without "=" are passed over,
    // and a name printed twice keeps its last value.
    std::istringstream words(all);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) r[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
    }
    return r;
}

std::string Probe() { return std::string(KRVN_BINARY_DIR) + "/bin/show_probe"; }

// Takes a copy, as sorting changes the order. With 7 values it returns the fourth smallest, with
// an even count the upper of the two middle ones, and with none 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Medians of each reading over the rounds.
class Rounds {
public:
    // The prefix keeps equal names from different probes apart: "first_ms" becomes "ours_first_ms"
    // or "qt_first_ms". The medians are asked for by this joined name.
    void add(const std::string& prefix, const Readings& r) {
        for (const auto& [k, v] : r) values_[prefix + k].push_back(v);
    }
    double median(const std::string& key) const {
        const auto it = values_.find(key);
        // A reading that was never added gives 0, so a counter of 0 can mean that the probe did
        // not report it.
        return it == values_.end() ? 0 : Median(it->second);
    }

private:
    std::map<std::string, std::vector<double>> values_;
};

// Given to the program's probe and to both Qt probes, so that their readings come from the same
// number of steps.
constexpr int kF4Presses = 9;

void BM_ShowSlideFreshProcess(benchmark::State& state) {
    // The argument is an index into the table of picture kinds. DenseRange at the registration
    // passes 0 to 5, so the table must have at least six entries.
    const slide_pictures::Kind& kind = slide_pictures::kKinds[state.range(0)];
    state.SetLabel(kind.name);
    const fs::path dir = Scratch();
    // The same two pictures go to both sides: as BMP files to Qt and as the slides of one
    // presentation to the program. The kind's name is part of each file name, so the kinds do not
    // overwrite one another.
    const auto a = slide_pictures::Make(kind, 1920, 1080, 0);
    const auto b = slide_pictures::Make(kind, 1920, 1080, 1);
    const std::string base = std::string("show_") + kind.name;
    slide_pictures::WriteBmp(dir / (base + "_a.bmp"), a);
    slide_pictures::WriteBmp(dir / (base + "_b.bmp"), b);
    const fs::path prs = dir / (base + ".prs");
    prs_fixture::WriteFile(prs, prs_fixture::PrsBytes({slide_pictures::AsSlide(a, "A.BMP"), slide_pictures::AsSlide(b, "B.BMP")}));
    std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=memory:bench-line\n";

    Rounds rounds;
    std::vector<double> firstRatios, f4Ratios, f4ImageRatios;
    for (auto _ : state) {
        // The probe is started in the scratch folder, where MODEMS.INI was just written. The Qt
        // probes get full paths and need no such folder.
        const Readings ours = RunProbe("cd " + dir.string() + " && " + Probe() + " ours-show " + prs.string() + " " +
                                       std::to_string(kF4Presses));
        // The count comes first because at() throws when the name is absent.
        if (ours.count("shown") == 0 || ours.at("shown") != 1) {
            state.SkipWithError("the program did not show the slide");
            return;
        }
        // Qt is given the client size that the program's probe reported, so the program has to run
        // first in each round. The casts to int make to_string write "800" and not "800.000000".
        const std::string qtArgs = (dir / (base + "_a.bmp")).string() + " " + (dir / (base + "_b.bmp")).string() + " " +
                                   std::to_string(static_cast<int>(ours.at("client_w"))) + " " +
                                   std::to_string(static_cast<int>(ours.at("client_h"))) + " " +
                                   std::to_string(kF4Presses);
        const Readings qt = RunProbe(Probe() + " qt-window " + qtArgs);
        const Readings qtImage = RunProbe(Probe() + " qt-show " + qtArgs);
        if (qt.count("shown") == 0 || qt.at("shown") != 1 || qtImage.count("shown") == 0 || qtImage.at("shown") != 1) {
            state.SkipWithError("Qt did not load the picture");
            return;
        }
        rounds.add("ours_", ours);
        rounds.add("qt_", qt);
        rounds.add("qt_image_", qtImage);
        // The ratio is taken within a round and the median over the ratios, so a slow spell of the
        // machine tends to weigh on both sides. This is not the ratio of the medians: 10, 12, 30
        // against 10, 6, 20 gives ratios 1, 2, 1.5 with median 1.5, while the medians 12 and 10
        // give 1.2.
        firstRatios.push_back(ours.at("first_ms") / qt.at("first_ms"));
        f4Ratios.push_back(ours.at("next_ms") / qt.at("next_ms"));
        f4ImageRatios.push_back(ours.at("next_ms") / qtImage.at("next_ms"));
        // The library wants seconds, so 250 ms is passed as 0.25. What it reports is the program's
        // own reading for the first slide, without the start of the process or the Qt probes.
        state.SetIterationTime(ours.at("first_ms") / 1000);
    }
    // Until idle on both sides (the comparison), beside the program's times until
    // the call returned (*_returned_ms) and Qt's load and draw into an image with no
    // window (qt_image_*).
    state.counters["first_ms"] = rounds.median("ours_first_ms");
    state.counters["first_returned_ms"] = rounds.median("ours_first_returned_ms");
    state.counters["qt_first_ms"] = rounds.median("qt_first_ms");
    state.counters["first_x_qt"] = Median(firstRatios);
    state.counters["f4_ms"] = rounds.median("ours_next_ms");
    state.counters["f4_returned_ms"] = rounds.median("ours_next_returned_ms");
    state.counters["qt_next_ms"] = rounds.median("qt_next_ms");
    state.counters["qt_image_next_ms"] = rounds.median("qt_image_next_ms");
    state.counters["f4_x_qt"] = Median(f4Ratios);
    state.counters["f4_x_qt_image"] = Median(f4ImageRatios);
    state.counters["first_faults"] = rounds.median("ours_first_faults");
    state.counters["qt_first_faults"] = rounds.median("qt_first_faults");
    state.counters["f4_faults"] = rounds.median("ours_next_faults");
}
// Manual time makes the library use the value set in each round. The seven rounds are fixed
// because each one starts three processes, and an odd number gives the median a true middle.
BENCHMARK(BM_ShowSlideFreshProcess)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Pillow's thumbnail of the same pictures, timed inside a fresh interpreter.
Readings PillowThumbnails(const std::vector<std::string>& files) {
    // Builds the items of a Python list, 'a','b', where the trailing comma is allowed. The names
    // are not escaped, so a path must not contain a quote.
    std::string list;
    for (const auto& f : files) list += "'" + f + "',";
    // The clock starts after the import, so starting Python and loading Pillow are not counted.
    // Image.open reads lazily, and thumbnail does the decoding and the scaling; 640 x 480 fits the
    // 132 x 99 box exactly, both being 4:3.
    const std::string script =
        "import time\nfrom PIL import Image\nfiles=[" + list + "]\nt=time.perf_counter()\n"
        "for f in files:\n    im=Image.open(f)\n    im.thumbnail((132,99))\n"
        "print('ms=%.4f' % ((time.perf_counter()-t)*1000))\n";
    const fs::path file = Scratch() / "pillow_thumbs.py";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Python runs it.
    std::ofstream(file) << script;
    return RunProbe("/usr/bin/python3 " + file.string());
}

void BM_FortyThumbnailsFreshProcess(benchmark::State& state) {
    const fs::path dir = Scratch();
    std::vector<prs_fixture::Record> slides;
    std::vector<std::string> bmps;
    const slide_pictures::Kind kind{"8bit", 8, 0};
    for (int i = 0; i < 40; ++i) {
        // One picture is made for each index and written twice, as a slide and as a BMP file, so
        // the program and the libraries shrink the same pixels.
        const auto picture = slide_pictures::Make(kind, 640, 480, i);
        slides.push_back(slide_pictures::AsSlide(picture, "SLIDE" + std::to_string(i) + ".BMP"));
        bmps.push_back((dir / ("thumb" + std::to_string(i) + ".bmp")).string());
        slide_pictures::WriteBmp(bmps.back(), picture);
    }
    const fs::path prs = dir / "forty_fresh.prs";
    prs_fixture::WriteFile(prs, prs_fixture::PrsBytes(slides));
    std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=memory:bench-line\n";
    std::string qtArgs;
    // Each name brings its own leading space, which is why the probe's mode can be joined to this
    // string directly.
    for (const auto& f : bmps) qtArgs += " " + f;

    Rounds rounds;
    std::vector<double> qtRatios, pillowRatios, thumbsRatios, dialogRatios;
    for (auto _ : state) {
        const Readings ours = RunProbe("cd " + dir.string() + " && " + Probe() + " ours-select " + prs.string());
        const Readings thumbs = RunProbe("cd " + dir.string() + " && " + Probe() + " ours-thumbs " + prs.string());
        const Readings qt = RunProbe(Probe() + " qt-thumbs 40" + qtArgs);
        const Readings qtDialog = RunProbe(Probe() + " qt-dialog" + qtArgs);
        const Readings pillow = PillowThumbnails(bmps);
        // A probe that made fewer than 40 thumbnails or items would look fast, so the round is
        // given up. Pillow is not checked here: without it the other ratios still stand.
        if (!ours.count("shown_ms") || !thumbs.count("ms") || thumbs.at("made") != 40 || !qt.count("ms") ||
            !qtDialog.count("ms") || qtDialog.at("items") != 40) {
            state.SkipWithError("a probe failed");
            return;
        }
        rounds.add("ours_", ours);
        rounds.add("thumbs_", thumbs);
        rounds.add("qt_", qt);
        rounds.add("pillow_", pillow);
        rounds.add("qt_dialog_", qtDialog);
        qtRatios.push_back(ours.at("shown_ms") / qt.at("ms"));
        dialogRatios.push_back(ours.at("shown_ms") / qtDialog.at("ms"));
        thumbsRatios.push_back(thumbs.at("ms") / qt.at("ms"));
        // Where Pillow gave no reading the list stays empty, and x_pillow is then reported as 0.
        if (pillow.count("ms")) pillowRatios.push_back(ours.at("shown_ms") / pillow.at("ms"));
        state.SetIterationTime(ours.at("shown_ms") / 1000);
    }
    // The whole dialog, from Select Slide until it is up, against the libraries'
    // thumbnails alone (x_qt, x_pillow) and against the same dialog made of Qt's
    // widgets (dialog_x_qt_dialog); and the program's thumbnails alone, made by the
    // dialog's own calls without its window, fonts and painting (thumbs_x_qt).
    state.counters["dialog_ms"] = rounds.median("ours_shown_ms");
    state.counters["thumbs_ms"] = rounds.median("thumbs_ms");
    state.counters["thumbs_faults"] = rounds.median("thumbs_faults");
    state.counters["qt_scaled_ms"] = rounds.median("qt_ms");
    state.counters["qt_faults"] = rounds.median("qt_faults");
    state.counters["qt_dialog_ms"] = rounds.median("qt_dialog_ms");
    state.counters["pillow_ms"] = rounds.median("pillow_ms");
    state.counters["x_qt"] = Median(qtRatios);
    state.counters["thumbs_x_qt"] = Median(thumbsRatios);
    state.counters["dialog_x_qt_dialog"] = Median(dialogRatios);
    state.counters["x_pillow"] = Median(pillowRatios);
}
BENCHMARK(BM_FortyThumbnailsFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The selection dialog on 1000 slides, from Select Slide until it is up (goal: 150 ms).
void BM_SelectionWindowThousandSlidesFreshProcess(benchmark::State& state) {
    const fs::path dir = Scratch();
    const std::string prs = ThousandSlides();
    std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=memory:bench-line\n";
    Rounds rounds;
    for (auto _ : state) {
        const Readings ours = RunProbe("cd " + dir.string() + " && " + Probe() + " ours-select " + prs);
        if (!ours.count("shown_ms")) {
            state.SkipWithError("the probe failed");
            return;
        }
        // Only one probe runs here, so no prefix is needed and the readings keep the names they
        // were printed with.
        rounds.add("", ours);
        state.SetIterationTime(ours.at("shown_ms") / 1000);
    }
    state.counters["shown_ms"] = rounds.median("shown_ms");
    // The goal is only reported beside the measured median; a slower result does not make the
    // benchmark fail.
    state.counters["goal_ms"] = 150;
}
BENCHMARK(BM_SelectionWindowThousandSlidesFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags, such as the filter, out of the arguments before anything
    // runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder goes only after all benchmarks are done, because they share files in it, such as
    // the presentation of a thousand slides.
    fs::remove_all(Scratch());
    return 0;
}
