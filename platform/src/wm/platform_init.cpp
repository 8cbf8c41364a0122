// Start and end of the platform: the Qt application, fonts standing in for the
// program's fonts, the standard control classes, and the teardown of everything.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "../internal.h"
#include "resource_store.h"
#include "wm.h"

namespace platform::wm {

namespace {

std::unique_ptr<QApplication> g_app;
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
    if (!QCoreApplication::instance()) g_app = std::make_unique<QApplication>(argc, argv);
    // Metric-compatible stand-ins for the fonts the program's dialogs name.
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Helv", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    if (QStyleFactory::keys().contains("Fusion")) QApplication::setStyle("Fusion");
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterBuiltInClasses();
    g_focusConnection = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        if (const Hwnd h = WindowOfWidget(now)) FocusChangedTo(h);
    });
    g_ready = true;
    return 1;
}

void ShutdownPlatform() {
    if (!g_ready) return;
    DestroyAllWindows();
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
    g_ready = false;
    g_app.reset();
}

}  // namespace platform
