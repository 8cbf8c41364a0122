// Benchmark: F4 to the slide-change packet's 5 bytes at the far end of a
// pseudo-terminal, in fresh processes (probe/key_probe.cpp): the program with a
// two-slide presentation of 64 x 48 pictures open and a link up, against a bare Qt
// window that writes the same 5 bytes through QSerialPort on F4, in the same round.
// The program loads the slide before it sends (the peer hears only of a slide that
// loaded), so its time includes that read. Goal: at most 1.5 x the bare window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/bench/one_colour_bmp.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, double> RunProbe(const std::string& command) {
    std::map<std::string, double> r;
    FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!out) return r;
    char line[512];
    std::string all;
    while (std::fgets(line, sizeof line, out)) all += line;
    ::pclose(out);
    std::istringstream words(all);
    std::string word;
    while (words >> word)
        if (const auto eq = word.find('='); eq != std::string::npos) r[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
    return r;
}

using linkbench::WriteBmp;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int kPresses = 21;

void BM_KeyToPacketFreshProcess(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("krvn-keybench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pid_t socat = testsupport::StartCable(dir / "ttyA", dir / "ttyB");
    WriteBmp(dir / "RED.BMP", 255, 0, 0);
    WriteBmp(dir / "BLUE.BMP", 0, 0, 255);
    // KRVN_BENCH_PROGRAMS names another build's bin/ folder to compare with.
    const char* programs = std::getenv("KRVN_BENCH_PROGRAMS");
    const std::string bin = programs ? std::string(programs) + "/" : std::string(KRVN_BINARY_DIR) + "/bin/";
    const std::string make = bin + "prsbuild make " + (dir / "TWO.PRS").string() + " " + (dir / "RED.BMP").string() +
                             " " + (dir / "BLUE.BMP").string() + " >/dev/null";
    if (!fs::exists(dir / "ttyB") || std::system(make.c_str()) != 0) {
        state.SkipWithError("no pseudo-terminal pair or no presentation");
        testsupport::StopProgram(socat);
        return;
    }
    std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=" << (dir / "ttyA").string()
                                       << "\n[Ports]\nPortNum=COM1\nPortSet=-234\n";
    const std::string presses = " " + std::to_string(kPresses);
    const std::string ends = " " + (dir / "ttyA").string() + " " + (dir / "ttyB").string();
    std::vector<double> ours, qt, oursFirst, qtFirst, ratios, firstRatios;
    for (auto _ : state) {
        const auto a = RunProbe("cd " + dir.string() + " && " + bin + "key_probe ours " + (dir / "TWO.PRS").string() + " " +
                                (dir / "ttyB").string() + presses);
        const auto b = RunProbe(bin + "key_probe qt" + ends + presses);
        if (!a.count("next_ms") || !b.count("next_ms")) {
            state.SkipWithError(!a.count("next_ms") ? "the program sent no packet" : "the Qt window sent no packet");
            break;
        }
        ours.push_back(a.at("next_ms"));
        qt.push_back(b.at("next_ms"));
        oursFirst.push_back(a.at("first_ms"));
        qtFirst.push_back(b.at("first_ms"));
        ratios.push_back(a.at("next_ms") / b.at("next_ms"));
        firstRatios.push_back(a.at("first_ms") / b.at("first_ms"));
        state.SetIterationTime(a.at("next_ms") / 1000);
    }
    testsupport::StopProgram(socat);
    fs::remove_all(dir);
    state.counters["first_ms"] = Median(oursFirst);
    state.counters["qt_first_ms"] = Median(qtFirst);
    state.counters["first_x_qt"] = Median(firstRatios);
    state.counters["next_ms"] = Median(ours);
    state.counters["qt_next_ms"] = Median(qt);
    state.counters["next_x_qt"] = Median(ratios);
    state.counters["goal_x"] = 1.5;
}
BENCHMARK(BM_KeyToPacketFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
