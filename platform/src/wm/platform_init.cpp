// Start and end of the platform: the Qt application, fonts standing in for the
// program's fonts, the standard control classes, and the teardown of everything.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "../internal.h"
#include "click_guard.h"
#include "resource_store.h"
#include "startup_readers.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Deleted by ShutdownPlatform only: a program that ends without it leaves the
// application to the operating system, as tearing Qt down from static destructors
// (after main returned, with windows still open) is not safe.
QApplication* g_app = nullptr;
bool g_ready = false;
QMetaObject::Connection g_focusConnection;

// The window standing for a widget: the nearest tagged widget up its parents.
Hwnd WindowOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const Hwnd h = HwndOfWidget(w)) return h;
    return 0;
}

}  // namespace

bool PlatformReady() { return g_ready; }

}  // namespace platform::wm

namespace platform {

using namespace wm;

Hinstance InitPlatform(int& argc, char** argv) {
    if (g_ready) return 1;
    BeginStartupReading();
    if (!QCoreApplication::instance()) g_app = new QApplication(argc, argv);
    // Metric-compatible stand-ins for the fonts the program's dialogs name.
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Helv", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    // The status line (status_strip.cpp) is a label.
    ContinueStartupReading(QApplication::font("QLabel"));
    if (QStyleFactory::keys().contains("Fusion")) QApplication::setStyle("Fusion");
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterBuiltInClasses();
    InstallClickGuard();
    g_focusConnection = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        if (const Hwnd h = WindowOfWidget(now)) FocusChangedTo(h);
    });
    g_ready = true;
    return 1;
}

void ShutdownPlatform() {
    if (!g_ready) return;
    ResetDocumentWindow();
    DestroyAllWindows();
    DeleteRetiredWidgetsNow();
    // Events the display still holds (a mouse move queued by SetCursorPos) name this
    // application's input devices; handled now, with their windows gone, they go
    // nowhere. Left queued, the next application would take them up as it starts.
    PumpQt(false);
    DeleteRetiredWidgetsNow();
    ResetDialogs();
    ResetMenus();
    ResetTimers();
    ResetQueue();
    ResetInput();
    ResetIconHandles();
    ResetModalSeam();
    ResetClasses();
    detail::ResetDrawingLayer();
    QObject::disconnect(g_focusConnection);
    RemoveClickGuard();
    FinishStartupReading();
    g_ready = false;
    delete g_app;
    g_app = nullptr;
}

}  // namespace platform
