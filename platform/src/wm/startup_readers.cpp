// The start-up readers. The first text laid out before the main window shows (its
// status line) needs the font database, and the first text given to a widget makes
// Qt's accessibility bridge connect to the session bus; done on the main thread,
// both would lie between the start and the main window:
// - fontconfig's configuration files and caches (some 5 ms) need no application,
//   and are read while the application connects to the display;
// - Qt's list of the fonts follows once the application exists: Qt guards its font
//   database with a lock of its own, and fontconfig sets its configuration up once
//   however many threads ask. (Nothing more: a font engine is loaded for the
//   thread that asks, under that lock, so loading one here only holds up the main
//   thread's own.)
// - the session bus connection is shared by every thread of the program, so the
//   bridge finds it made. Where there is no bus, the bus library tries to start
//   one (a few milliseconds), forking the program to run its launcher while the
//   main thread goes on. That is safe with the C library's allocator, which holds
//   its locks across a fork, but not with the sanitizers' allocator: a child
//   forked while another thread held its lock waits for ever. So a build under
//   the sanitizers connects here only to a bus that is there, and otherwise leaves
//   it to Qt on the main thread, as before.
#include "startup_readers.h"

#include <QFontDatabase>
#include <QGuiApplication>

#if KRVN_HAVE_DBUS
#include <QDBusConnection>
#include <QFile>
#include <sys/stat.h>
#endif
#if KRVN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace platform::wm {

namespace {

std::vector<std::thread> g_readers;
std::promise<void> g_applicationMade;   // set once: the font reader may go on to Qt's list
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
#endif

}  // namespace

void BeginStartupReading() {
    if (g_fontReaderStarted) return;
    g_fontReaderStarted = true;
    JoinAtExit();
    g_readers.emplace_back([made = g_applicationMade.get_future()] {
#if KRVN_HAVE_FONTCONFIG
        FcInit();
#endif
        made.wait();
        QFontDatabase::families();
    });
}

void ContinueStartupReading() {
    if (g_applicationAnnounced) return;
    g_applicationAnnounced = true;
    BeginStartupReading();
    g_applicationMade.set_value();
#if KRVN_HAVE_DBUS
    // The windowing systems whose accessibility bridge talks over the bus.
    const QString system = QGuiApplication::platformName();
    if ((system == "xcb" || system.startsWith("wayland")) && (kForkBesideThreads || SessionBusIsThere()))
        g_readers.emplace_back([] { QDBusConnection::sessionBus(); });
#endif
}

void FinishStartupReading() { JoinReaders(); }

}  // namespace platform::wm
