// The start-up readers. The first text laid out before the main window shows (its
// status line) needs the font database, and the first text given to a widget makes
// Qt's accessibility bridge connect to the session bus; done on the main thread,
// both would lie between the start and the main window:
// - fontconfig's configuration files and caches (some 5 ms) need no application,
//   and are read while the application connects to the display;
// - Qt's list of the fonts follows once the application exists: Qt guards its font
//   database with a lock of its own, and fontconfig sets its configuration up once
//   however many threads ask.
// - then the height of one line of the status line's font, which is all the main
//   window's layout needs of a font before it shows. Font engines are the
//   thread's own (Qt keeps one cache of them a thread), so the one loaded here is
//   not the main thread's; but the number is the same, and with it the main
//   thread loads no font before the window shows: its own engine is loaded at the
//   first paint, as it would be for any text. Used only for that font at that
//   resolution; any other is measured where it is asked for.
// - the session bus connection is shared by every thread of the program, so the
//   bridge finds it made. Where there is no bus, the bus library tries to start
//   one (a few milliseconds), forking the program to run its launcher while the
//   main thread goes on. That is safe with the C library's allocator, which holds
//   its locks across a fork, but not with the sanitizers' allocator: a child
//   forked while another thread held its lock waits for ever. So a build under
//   the sanitizers connects here only to a bus that is there, and otherwise leaves
//   it to Qt on the main thread, as before. Where the launcher is not installed
//   either, the library is told before any thread starts that there is no bus
//   (NoBusWhereNoneCanStart), and nothing forks.
#include "startup_readers.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#if KRVN_HAVE_DBUS
#include <QDBusConnection>
#include <QFile>
#endif
#if KRVN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::wm {

namespace {

// What the font reader is to measure once the application exists.
struct LineToMeasure {
    QFont font;
    int dpi = 0;
};

std::vector<std::thread> g_readers;
// Set once: the font reader may go on to Qt's list (and then the line, if any).
std::promise<std::optional<LineToMeasure>> g_applicationMade;
std::optional<LineToMeasure> g_lineAsked;   // main thread only
std::promise<int> g_lineMeasured;
std::shared_future<int> g_lineHeight = g_lineMeasured.get_future().share();
bool g_fontReaderStarted = false;
bool g_applicationAnnounced = false;
bool g_joinAtExit = false;

void JoinReaders() {
    for (std::thread& reader : g_readers)
        if (reader.joinable()) reader.join();
    g_readers.clear();
}

void JoinAtExit() {
    // A program that ends without ShutdownPlatform still waits for them before Qt's
    // own globals go.
    if (g_joinAtExit) return;
    g_joinAtExit = true;
    std::atexit(JoinReaders);
}

#if KRVN_HAVE_DBUS
#if KRVN_SANITIZED
constexpr bool kForkBesideThreads = false;
#else
constexpr bool kForkBesideThreads = true;
#endif

// Where the bus library finds the session bus without starting one: the address
// it is given, or the user's bus socket in the runtime folder.
bool SessionBusIsThere() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    return !runtime.isEmpty() && ::stat(QFile::encodeName(runtime + "/bus").constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

// Where no session bus runs, the bus library starts one for the first connection
// ("autolaunch") by forking the program and running dbus-launch in the child.
// Where that program is not installed, each connection forks the whole program
// only to fail; and a fork beside running threads write-protects every page of
// the program, so that for a while each page the main thread writes is copied
// (about a millisecond of the start, and the fork's own). Told that there is no
// bus, the library fails at once, as it would have after the fork. Set before any
// thread runs, which a change of the environment needs.
void NoBusWhereNoneCanStart() {
    if (SessionBusIsThere() || BusLauncherFound(std::getenv("PATH"))) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}
#endif

}  // namespace

bool KeepOffCallersProcessor(std::thread& reader) {
    const int callers = ::sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (callers < 0 || callers >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    if (!CPU_ISSET(callers, &allowed) || CPU_COUNT(&allowed) < 2) return false;
    CPU_CLR(callers, &allowed);
    return ::pthread_setaffinity_np(reader.native_handle(), sizeof allowed, &allowed) == 0;
}

bool BusLauncherFound(const char* pathVariable, const std::vector<std::string>& ownFolders) {
    const auto runnable = [](const std::string& folder) {
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/dbus-launch";
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    for (const std::string& folder : ownFolders)
        if (runnable(folder)) return true;
    // With no PATH, the C library's own search path.
    const std::string path = pathVariable ? pathVariable : "/bin:/usr/bin";
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        if (runnable(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

void BeginStartupReading() {
    if (g_fontReaderStarted) return;
    g_fontReaderStarted = true;
#if KRVN_HAVE_DBUS
    NoBusWhereNoneCanStart();
#endif
    JoinAtExit();
    g_readers.emplace_back([made = g_applicationMade.get_future()]() mutable {
#if KRVN_HAVE_FONTCONFIG
        FcInit();
#endif
        const std::optional<LineToMeasure> line = made.get();
        QFontDatabase::families();
        if (line) {
            // A device of the screen's resolution stands for the widget.
            QImage device(1, 1, QImage::Format_Mono);
            const int dotsPerMeter = static_cast<int>(std::lround(line->dpi / 0.0254));
            device.setDotsPerMeterX(dotsPerMeter);
            device.setDotsPerMeterY(dotsPerMeter);
            g_lineMeasured.set_value(device.logicalDpiY() == line->dpi ? QFontMetrics(line->font, &device).height()
                                                                        : -1);
        }
    });
    // Its first milliseconds fall on the application's start, which would wait for
    // them on a shared processor. (The bus reader mostly waits, and the thread Qt
    // makes for the bus would inherit the restriction for good: it is left alone.)
    KeepOffCallersProcessor(g_readers.back());
}

void ContinueStartupReading(const QFont& lineFont) {
    if (g_applicationAnnounced) return;
    g_applicationAnnounced = true;
    BeginStartupReading();
    std::optional<LineToMeasure> line;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        line = LineToMeasure{lineFont, static_cast<int>(std::lround(screen->logicalDotsPerInchY()))};
    g_lineAsked = line;
    g_applicationMade.set_value(std::move(line));
#if KRVN_HAVE_DBUS
    // The windowing systems whose accessibility bridge talks over the bus.
    const QString system = QGuiApplication::platformName();
    if ((system == "xcb" || system.startsWith("wayland")) && (kForkBesideThreads || SessionBusIsThere()))
        g_readers.emplace_back([] { QDBusConnection::sessionBus(); });
#endif
}

std::optional<int> MeasuredLineHeight(const QWidget& widget) {
    if (!g_lineAsked || widget.font() != g_lineAsked->font || widget.logicalDpiY() != g_lineAsked->dpi)
        return std::nullopt;
    const int height = g_lineHeight.get();
    if (height < 0) return std::nullopt;
    return height;
}

void FinishStartupReading() { JoinReaders(); }

}  // namespace platform::wm
