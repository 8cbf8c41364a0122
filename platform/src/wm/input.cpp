// Keyboard focus, activation, mouse capture, cursors and the mapping of Qt keys to
// virtual keys.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <map>

#include "platform/resources.h"
#include "resource_store.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Keeps one shared record of which window has the focus, is active, holds the mouse and lies under
// it, next to the table of loaded cursors. Windows are held as handles and looked up at each use,
// because a message handler may destroy one in between. Focus and activation changes store the new
// handle first and send messages after, so a handler that asks sees the new state. SetCursor and
// ShowCursor both end in RefreshCursor, which picks between an override for the whole application
// and the cursor of a single widget.
Hwnd g_focus = 0;
Hwnd g_active = 0;
Hwnd g_capture = 0;
Hwnd g_mouseOver = 0;

// A standard cursor is shared by everyone who loads its id, so DestroyCursor refuses it; otherwise
// g_standardCursors would hand out a dead handle.
struct CursorRecord {
    QCursor cursor;
    bool standard = false;
};
HandleTable<CursorRecord> g_cursors;
std::map<int, Hcursor> g_standardCursors;   // IDC_ value -> handle
Hcursor g_current = 0;
int g_showCount = 0;
// True while our single entry lies on Qt's stack of override cursors. A second push would need a
// second restore.
bool g_overrideActive = false;
Qt::CursorShape g_overrideShape = Qt::ArrowCursor;   // while g_overrideActive

const std::map<int, Qt::CursorShape>& StandardShapes() {
    static const std::map<int, Qt::CursorShape> shapes = {
        {IDC_ARROW, Qt::ArrowCursor}, {32513, Qt::IBeamCursor}, {IDC_WAIT, Qt::WaitCursor},
        {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor}, {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},
    };
    return shapes;
}

QWidget* InputWidget(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return nullptr;
    if (w->client) return w->client;
    return w->frame;
}

// Compares handles, not shapes. Until IDC_WAIT has been loaded once there is no handle to match,
// and the answer is false.
bool IsWaitCursor(Hcursor c) {
    auto it = g_standardCursors.find(IDC_WAIT);
    return it != g_standardCursors.end() && it->second == c;
}

// The shape shown: hidden (count below zero), the hourglass everywhere (as the
// original platform shows it while the program is busy), or the current cursor on
// the window under the mouse.
void RefreshCursor() {
    // Without a GUI application nothing can be shown, but the callers have stored their state by
    // now.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const bool hidden = g_showCount < 0;
    std::optional<QCursor> global;
    // Hiding outranks the hourglass: with the count at -1 even the wait cursor stays blank.
    if (hidden) global = QCursor(Qt::BlankCursor);
    else if (IsWaitCursor(g_current)) global = QCursor(Qt::WaitCursor);
    if (global) {
        // Qt sets an override on every window again, also when it does not change
        // (the busy cursor's ShowCursor right after its SetCursor).
        if (g_overrideActive && g_overrideShape == global->shape()) return;
        // Changing replaces the top entry and setting pushes one, so the stack never holds more
        // than one entry of ours.
        if (g_overrideActive) QGuiApplication::changeOverrideCursor(*global);
        else QGuiApplication::setOverrideCursor(*global);
        g_overrideActive = true;
        g_overrideShape = global->shape();
        return;
    }
    if (g_overrideActive) {
        QGuiApplication::restoreOverrideCursor();
        g_overrideActive = false;
    }
    // The override covered the widget's own cursor, which may be out of date by now. With no
    // current cursor the widget keeps the one it has.
    if (QWidget* widget = InputWidget(g_mouseOver)) ApplyCursorTo(widget);
}

}  // namespace

// Letters, digits and function keys are consecutive on both sides, so an offset is enough: Key_C
// is 2 past Key_A and gives 'C'. Keys without a counterpart give 0.
WParam VirtualKeyFromQt(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WParam>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WParam>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WParam>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// The way back is not exact where several Qt keys share a virtual key: Key_Enter becomes
// VK_RETURN, which comes back as Key_Return. The same holds for Backtab and AltGr.
int QtKeyFromVirtualKey(WParam vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

// Calling this again for the window that has the focus does nothing, so a change that arrives
// twice is told once.
void FocusChangedTo(Hwnd hwnd) {
    if (hwnd == g_focus || !IsWindow(hwnd)) return;
    const Hwnd old = g_focus;
    g_focus = hwnd;
    if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus on; then this
    // message would be untrue.
    if (IsWindow(hwnd) && g_focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
}

Hwnd FocusWindow() { return g_focus; }

void ForgetWindowInput(Hwnd hwnd) {
    if (g_focus == hwnd) g_focus = 0;
    // Goes through ReleaseCapture so that Qt's mouse grab ends too. That finds the widget by
    // handle, so the window must still be known here.
    if (g_capture == hwnd) ReleaseCapture();
    if (g_active == hwnd) g_active = 0;
    if (g_mouseOver == hwnd) g_mouseOver = 0;
}

void ResetInput() {
    if (g_overrideActive && QCoreApplication::instance()) QGuiApplication::restoreOverrideCursor();
    g_overrideActive = false;
    g_focus = g_active = g_capture = g_mouseOver = 0;
    // Both tables go together, since g_standardCursors holds handles into g_cursors. The handle
    // counter is not reset, so cursors loaded later get new numbers.
    g_cursors.Clear();
    g_standardCursors.clear();
    g_current = 0;
    g_showCount = 0;
}

void NoteMouseOver(Hwnd hwnd) { g_mouseOver = hwnd; }

// A widget without a cursor of its own reports its parent's, so equality alone proves nothing;
// WA_SetCursor tells whether the cursor is really set here.
void ApplyCursorTo(QWidget* widget) {
    if (!widget) return;
    const CursorRecord* c = g_cursors.Find(g_current);
    // Setting the cursor a widget has already goes to the window system all the same.
    if (c && !(widget->testAttribute(Qt::WA_SetCursor) && widget->cursor() == c->cursor)) widget->setCursor(c->cursor);
}

void AskCursor(Hwnd hwnd, Message mouseMessage) {
    SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELONG(HTCLIENT, mouseMessage));
}

// Only records the change and tells both windows, without asking Qt to raise or activate anything;
// SetActiveWindow does that beforehand.
void SetActiveWindowQuiet(Hwnd hwnd) {
    if (hwnd == g_active) return;
    const Hwnd old = g_active;
    g_active = hwnd;
    if (IsWindow(old)) SendMessage(old, WM_ACTIVATE, 0, hwnd);
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ACTIVATE, 1, old);
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

Hwnd SetFocus(Hwnd hwnd) {
    const Hwnd old = g_focus;
    if (hwnd != 0 && !IsWindow(hwnd)) return 0;
    // Zero takes the focus from the program's windows: only the old one is told, and Qt's focus
    // widget stays as it is.
    if (hwnd == 0) {
        g_focus = 0;
        if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    if (QWidget* widget = InputWidget(hwnd)) {
        // Qt hands the focus on to the proxy, so the proxy's policy is the one to adjust.
        // ClickFocus keeps the widget out of the Tab order.
        QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
        if (target->focusPolicy() == Qt::NoFocus) target->setFocusPolicy(Qt::ClickFocus);
        target->setFocus(Qt::OtherFocusReason);
    }
    // Qt delays its focus event while the window is inactive, so the change is recorded here at
    // once. If the event has come through already, this does nothing.
    FocusChangedTo(hwnd);
    return old;
}

Hwnd GetFocus() { return g_focus; }

Hwnd SetActiveWindow(Hwnd hwnd) {
    const Hwnd old = g_active;
    // A child stands for the top-level window above it, which is the one activated.
    Window* w = FindWindow(hwnd);
    while (w && w->IsChild()) w = FindWindow(w->parent);
    if (!w) return 0;
    // The window that is active already stays as it is (no messages either): asking
    // the window manager again to raise and activate it only costs its round trips.
    const bool alreadyActive = w->hwnd == g_active && w->host && w->host->isActiveWindow();
    if (w->host && !alreadyActive) {
        w->host->raise();
        w->host->activateWindow();
    }
    SetActiveWindowQuiet(w->hwnd);
    return old;
}

Hwnd GetActiveWindow() { return g_active; }

Hwnd SetCapture(Hwnd hwnd) {
    const Hwnd old = g_capture;
    QWidget* widget = InputWidget(hwnd);
    // A window without a widget cannot grab the mouse, so the present capture stays.
    if (!widget) return old;
    if (QWidget* previous = InputWidget(old)) previous->releaseMouse();
    widget->grabMouse();
    g_capture = hwnd;
    return old;
}

void ReleaseCapture() {
    if (QWidget* widget = InputWidget(g_capture)) widget->releaseMouse();
    g_capture = 0;
}

Hwnd GetCapture() { return g_capture; }

// With instance 0 the same id gives the same handle each time. Otherwise each call makes a new
// entry, which lives until DestroyCursor or ResetInput. An unknown id gives 0.
Hcursor LoadCursor(Hinstance instance, int id) {
    if (instance == 0) {
        auto it = g_standardCursors.find(id);
        if (it != g_standardCursors.end()) return it->second;
        auto shape = StandardShapes().find(id);
        if (shape == StandardShapes().end()) return 0;
        const Hcursor h = g_cursors.Add(std::make_unique<CursorRecord>(CursorRecord{QCursor(shape->second), true}));
        g_standardCursors[id] = h;
        return h;
    }
    const ImageResource* image = FindCursorResource(id);
    if (!image) return 0;
    const QImage pixels = ImageFromResource(*image);
    if (pixels.isNull()) return 0;
    return g_cursors.Add(std::make_unique<CursorRecord>(
        CursorRecord{QCursor(QPixmap::fromImage(pixels), image->hotX, image->hotY), false}));
}

Hcursor SetCursor(Hcursor cursor) {
    const Hcursor old = g_current;
    // An unknown handle changes nothing, while 0 is accepted: it clears the choice and so also
    // ends a wait override.
    if (cursor && !g_cursors.Find(cursor)) return old;
    g_current = cursor;
    RefreshCursor();
    return old;
}

// Calls are counted: two hides from 0 give -2, one show gives -1 and the cursor is still hidden,
// and the next gives 0 and shows it.
int ShowCursor(bool show) {
    g_showCount += show ? 1 : -1;
    RefreshCursor();
    return g_showCount;
}

bool DestroyCursor(Hcursor cursor) {
    CursorRecord* c = g_cursors.Find(cursor);
    if (!c || c->standard) return false;
    // No refresh is needed: an override is only ever blank or the standard wait cursor, which
    // cannot get here, and widgets hold their own QCursor.
    if (g_current == cursor) g_current = 0;
    g_cursors.Take(cursor);
    return true;
}

bool GetCursorPos(Point& p) {
    const QPoint pos = QCursor::pos();
    p = Point{static_cast<std::int16_t>(pos.x()), static_cast<std::int16_t>(pos.y())};
    return true;
}

bool SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return true;
}

}  // namespace platform
