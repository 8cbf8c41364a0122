// Benchmark: from starting WINKRVN to its main window mapped on the X server, against
// a Qt Widgets hello-world window (bench/hello_window.cpp) started the same way in the
// same round. Each round starts fresh processes of both, on a bare Xvfb screen of
// its own (no window manager: a window is mapped when the server maps it), and times
// from the fork to the MapNotify of the window with the expected title. The goal
// is at most 1.2 x the hello-world window, as the median of the rounds' ratios.
//
// Two sessions, each for both programs:
// - Bare: an X session with no session bus (no DBUS_SESSION_BUS_ADDRESS, no user
//   bus in XDG_RUNTIME_DIR), as over ssh -X or in a nested X server;
// - Desktop: a session bus of the benchmark's own (dbus-daemon --session), as a
//   desktop session has.
//
//   build/bin/bench_start
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An Xvfb screen for the whole run.
class Screen {
public:
    Screen() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ready_ = true;
    }
    ~Screen() {
        if (bus_ > 0) {
            ::kill(bus_, SIGTERM);
            ::waitpid(bus_, nullptr, 0);
        }
        if (connection_) xcb_disconnect(connection_);
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

    // A session bus for the programs started from now on (dbus-daemon); false when
    // none could be started.
    bool StartSessionBus() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        bus_ = ::fork();
        if (bus_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const std::string fd = "--print-address=" + std::to_string(fds[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", fd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') busAddress_ += c;
        ::close(fds[0]);
        return !busAddress_.empty();
    }

    // Milliseconds from starting program until a window titled title is mapped.
    std::optional<double> TimeToMapped(const std::vector<std::string>& program, const std::string& title,
                                       const fs::path& folder) {
        Drain();
        const auto start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::setenv("DISPLAY", name_.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            // The session's bus, or none at all.
            ::unsetenv("XDG_RUNTIME_DIR");
            if (busAddress_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            else ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
            std::vector<char*> argv;
            for (const auto& a : program) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::freopen("/dev/null", "w", stderr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        std::optional<double> result;
        const auto until = start + std::chrono::seconds(10);
        while (!result && Clock::now() < until) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
                ::poll(&p, 1, 10);
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (TitleOf(map->window) == title) result = ms;
            }
            std::free(event);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return result;
    }

private:
    std::string TitleOf(xcb_window_t window) {
        const auto cookie = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (!reply) return {};
        std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }
    void Drain() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) std::free(e);
    }

    pid_t xvfb_ = -1;
    pid_t bus_ = -1;
    std::string busAddress_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    bool ready_ = false;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

enum class Session { Bare, Desktop };

void StartToMappedMainWindow(benchmark::State& state, Session session) {
    Screen screen;
    if (!screen.ready()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    if (session == Session::Desktop && !screen.StartSessionBus()) {
        state.SkipWithError("no dbus-daemon for the session bus");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("krvn-start-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A port of its own (an in-memory line), so the start shows no error box; no
    // KRVN.INI, as on a first run once MODEMS.INI exists.
    std::ofstream(folder / "MODEMS.INI") << "[Devices]\nCOM1=memory:start-line\n";
    // KRVN_BENCH_PROGRAMS names another build's bin/ folder to compare with.
    const char* programs = std::getenv("KRVN_BENCH_PROGRAMS");
    const std::string bin = programs ? std::string(programs) + "/" : std::string(KRVN_BINARY_DIR) + "/bin/";
    std::vector<double> ours, hello, ratios;
    for (auto _ : state) {
        const auto a = screen.TimeToMapped({bin + "WINKRVN"}, "PC Corvane Ver 1.1", folder);
        const auto b = screen.TimeToMapped({bin + "hello_window"}, "Hello", folder);
        if (!a || !b) {
            state.SkipWithError(!a ? "WINKRVN mapped no main window" : "the hello-world window was not mapped");
            break;
        }
        ours.push_back(*a);
        hello.push_back(*b);
        ratios.push_back(*a / *b);
        state.SetIterationTime(*a / 1000);
    }
    fs::remove_all(folder);
    state.counters["ours_ms"] = Median(ours);
    state.counters["hello_ms"] = Median(hello);
    state.counters["x_hello"] = Median(ratios);
    state.counters["goal_x"] = 1.2;
}

void BM_StartToMappedMainWindowFreshProcess_BareSession(benchmark::State& state) {
    StartToMappedMainWindow(state, Session::Bare);
}
void BM_StartToMappedMainWindowFreshProcess_DesktopSession(benchmark::State& state) {
    StartToMappedMainWindow(state, Session::Desktop);
}
// Rounds of two fresh processes each: a machine shared with others moves single
// starts by 20 % and more, so the median wants many.
BENCHMARK(BM_StartToMappedMainWindowFreshProcess_BareSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(31);
BENCHMARK(BM_StartToMappedMainWindowFreshProcess_DesktopSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(31);

}  // namespace

BENCHMARK_MAIN();
