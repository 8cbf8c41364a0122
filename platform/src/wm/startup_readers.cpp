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
//   bridge finds it made (where there is no bus, finding that out takes a few
//   milliseconds: the bus library tries to start one).
#include "startup_readers.h"

#include <QFontDatabase>
#include <QGuiApplication>

#if KRVN_HAVE_DBUS
#include <QDBusConnection>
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
    if (system == "xcb" || system.startsWith("wayland")) g_readers.emplace_back([] { QDBusConnection::sessionBus(); });
#endif
}

void FinishStartupReading() { JoinReaders(); }

}  // namespace platform::wm
