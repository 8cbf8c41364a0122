// Throughput of the component's transfer on a paced line (pacing_relay) against
// lrzsz on the same line in the same run: at 9600 and 57600 bit/s, with 1e-4 byte
// errors, and with 100 ms of delay each way, ZMODEM beside YMODEM. Each case is one
// transfer between two programs (lrzsz's or filepass_peer) on the relay's terminals;
// it reports bytes a second, the share of the line's rate (ten bits a byte), and the
// ratio to the anchor of its line (lrzsz sz to rz, run first).
//
//   build/bin/bench_transfer [--benchmark_filter=Clean57600]
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct LineSpec {
    const char* name;
    long rate;
    long delayMs;
    double errors;
    std::size_t fileBytes;
};

enum class Side { Lrzsz, LrzszYmodem, Ours, OursYmodem };

const char* SideName(Side s) {
    switch (s) {
        case Side::Lrzsz: return "lrzsz";
        case Side::LrzszYmodem: return "lrzsz_ymodem";
        case Side::Ours: return "ours";
        default: return "ours_ymodem";
    }
}

std::string Bin(const std::string& name) { return std::string(KRVN_BINARY_DIR) + "/bin/" + name; }

pid_t Spawn(const std::vector<std::string>& args, const fs::path& terminal, const fs::path& dir, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        if (!terminal.empty()) {
            const int fd = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0) ::_exit(125);
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
        }
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) ::dup2(out, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// How a program ended: its exit status (-2: it had not ended in time and was
// stopped), and when.
struct Ended {
    int status = -3;   // -3: still running
    Clock::time_point at;
};

// Waits for the two programs of a transfer at once, so that each one's end is seen
// when it comes: until the limit while neither has ended, and for a grace of 30 s
// once one has (a side left waiting on the other); what still runs then is stopped.
void WaitBoth(pid_t a, pid_t b, Clock::time_point until, Ended& ea, Ended& eb) {
    const pid_t pids[2] = {a, b};
    Ended* ends[2] = {&ea, &eb};
    for (;;) {
        const auto now = Clock::now();
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            if (ends[i]->status == -3 && ::waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                ends[i]->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                ends[i]->at = now;
            }
        }
        if (ea.status != -3 && eb.status != -3) return;
        if (ea.status != -3 || eb.status != -3)
            until = std::min(until, (ea.status != -3 ? ea.at : eb.at) + std::chrono::seconds(30));
        if (now >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 2; ++i) {
        if (ends[i]->status != -3) continue;
        ::kill(pids[i], SIGKILL);
        ::waitpid(pids[i], nullptr, 0);
        ends[i]->status = -2;
        ends[i]->at = Clock::now();
    }
}

std::vector<std::string> SenderArgs(Side s, const fs::path& file, const fs::path& tty, long rate) {
    switch (s) {
        case Side::Lrzsz: return {"sz", "-q", file.filename().string()};
        case Side::LrzszYmodem: return {"sb", "-q", file.filename().string()};
        case Side::Ours: return {Bin("filepass_peer"), "send", file.string(), tty.string(), "--rate", std::to_string(rate)};
        default:
            return {Bin("filepass_peer"), "send", file.string(), tty.string(), "--rate", std::to_string(rate), "--ymodem"};
    }
}

std::vector<std::string> ReceiverArgs(Side s, const fs::path& target, const fs::path& tty) {
    switch (s) {
        case Side::Lrzsz: return {"rz", "-q", "-y"};
        case Side::LrzszYmodem: return {"rb", "-q", "-y"};
        case Side::Ours: return {Bin("filepass_peer"), "receive", target.string(), tty.string()};
        default: return {Bin("filepass_peer"), "receive", target.string(), tty.string(), "--ymodem"};
    }
}

bool IsLrzsz(Side s) { return s == Side::Lrzsz || s == Side::LrzszYmodem; }

// One transfer on a fresh line; its seconds, or a negative value when it failed.
double Transfer(const LineSpec& line, Side from, Side to) {
    const fs::path root = fs::temp_directory_path() / ("krvn-bench-" + std::to_string(::getpid()) + "-" + line.name + "-" +
                                                       SideName(from) + "-" + SideName(to));
    fs::remove_all(root);
    fs::create_directories(root / "near");
    fs::create_directories(root / "far");
    std::string bytes(line.fileBytes, '\0');
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<char>(random());
    const fs::path source = root / "near" / "DECK.PRS";
    std::ofstream(source, std::ios::binary) << bytes;

    std::vector<std::string> relayArgs{Bin("pacing_relay"), (root / "ttyA").string(), (root / "ttyB").string(), "--rate",
                                       std::to_string(line.rate)};
    if (line.delayMs) relayArgs.insert(relayArgs.end(), {"--delay", std::to_string(line.delayMs)});
    if (line.errors > 0) relayArgs.insert(relayArgs.end(), {"--errors", std::to_string(line.errors), "--seed", "5"});
    const pid_t relay = Spawn(relayArgs, {}, root, root / "relay.log");
    for (int i = 0; i < 500 && !(fs::exists(root / "ttyA") && fs::exists(root / "ttyB")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const fs::path target = root / "far" / "DECK.PRS";
    const auto start = Clock::now();
    const pid_t receiver = Spawn(ReceiverArgs(to, target, root / "ttyB"), IsLrzsz(to) ? root / "ttyB" : fs::path(),
                                 root / "far", root / "receiver.log");
    const pid_t sender = Spawn(SenderArgs(from, source, root / "ttyA", line.rate), IsLrzsz(from) ? root / "ttyA" : fs::path(),
                               root / "near", root / "sender.log");
    const auto limit = std::chrono::seconds(60 + static_cast<long>(line.fileBytes * 40 / line.rate));
    Ended senderEnd, receiverEnd;
    WaitBoth(sender, receiver, start + limit, senderEnd, receiverEnd);
    const int sent = senderEnd.status;
    const int received = receiverEnd.status;
    // The file is across when the first side has ended with it complete (neither ends
    // so before the file is whole and the session closed). lrzsz sometimes leaves the
    // other side waiting for a last word after that (sb for rb's answer to the batch's
    // end, rz for sz's "OO" on a pseudo-terminal, until its own time-out of 30 s or
    // until it is stopped here): that wait does not count, for any pair.
    Clock::time_point end = start;
    if (sent == 0 && received == 0) end = std::min(senderEnd.at, receiverEnd.at);
    else if (sent == 0) end = senderEnd.at;
    else if (received == 0) end = receiverEnd.at;
    const double seconds = std::chrono::duration<double>(end - start).count();
    ::kill(relay, SIGTERM);
    ::waitpid(relay, nullptr, 0);
    std::ifstream in(target, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    const bool lrzszHung = (sent == -2 && IsLrzsz(from) && received == 0) || (received == -2 && IsLrzsz(to) && sent == 0);
    const bool ok = ((sent == 0 && received == 0) || lrzszHung) && got == bytes;
    if (ok && lrzszHung)
        std::fprintf(stderr, "bench: %s -> %s: the file is whole, but the %s did not end\n", SideName(from), SideName(to),
                     sent != 0 ? "sender" : "receiver");
    if (!ok) std::fprintf(stderr, "bench: %s -> %s failed (sender %d, receiver %d, %zu of %zu bytes); logs in %s\n",
                          SideName(from), SideName(to), sent, received, got.size(), bytes.size(), root.c_str());
    else fs::remove_all(root);
    return ok ? seconds : -1;
}

std::map<std::string, double>& Anchors() {
    static std::map<std::string, double> anchors;
    return anchors;
}

void Run(benchmark::State& state, LineSpec line, Side from, Side to) {
    for (auto _ : state) {
        const double seconds = Transfer(line, from, to);
        if (seconds < 0) {
            state.SkipWithError("the transfer failed");
            return;
        }
        state.SetIterationTime(seconds);
        if (from == Side::Lrzsz && to == Side::Lrzsz) Anchors()[line.name] = seconds;
        const double perSecond = static_cast<double>(line.fileBytes) / seconds;
        state.counters["bytes_per_s"] = perSecond;
        state.counters["line_pct"] = 100.0 * perSecond * 10.0 / static_cast<double>(line.rate);
        const auto anchor = Anchors().find(line.name);
        state.counters["x_lrzsz"] = anchor != Anchors().end() ? anchor->second / seconds : 0.0;
    }
}

void Register(const LineSpec& line, Side from, Side to) {
    const std::string name = std::string(line.name) + "/" + SideName(from) + "_to_" + SideName(to);
    benchmark::RegisterBenchmark(name.c_str(), Run, line, from, to)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
}

}  // namespace

void RegisterTransferBenchmarks() {
    const LineSpec clean9600{"Clean9600", 9600, 0, 0, 32 * 1024};
    const LineSpec clean57600{"Clean57600", 57600, 0, 0, 192 * 1024};
    const LineSpec noisy{"Noisy57600", 57600, 0, 1e-4, 192 * 1024};
    const LineSpec delayed{"Delay100ms57600", 57600, 100, 0, 192 * 1024};
    for (const LineSpec& line : {clean9600, clean57600}) {
        Register(line, Side::Lrzsz, Side::Lrzsz);
        Register(line, Side::Ours, Side::Ours);
        Register(line, Side::Ours, Side::Lrzsz);
        Register(line, Side::Lrzsz, Side::Ours);
    }
    for (const LineSpec& line : {noisy, delayed}) {
        Register(line, Side::Lrzsz, Side::Lrzsz);
        Register(line, Side::Ours, Side::Ours);
        Register(line, Side::OursYmodem, Side::OursYmodem);
        Register(line, Side::LrzszYmodem, Side::LrzszYmodem);
    }
}
