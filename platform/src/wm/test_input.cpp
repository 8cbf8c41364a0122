// The window manager's test seams (testing_wm.h): Qt input events delivered to the
// widgets that stand for windows, so tests go through the same handlers as users.
#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "widgets.h"
#include "platform/document.h"
#include "startup_readers.h"
#include "wm.h"

namespace platform::wm {
// Lets tests drive windows by handle and read back what they show. Input functions find the widget
// behind a handle, build a Qt event and send it synchronously, so its handlers have run by the
// time the call returns. Scroll bars are driven through their slider interface, and the
// WindowManager functions change the host widget as the desktop would. An unknown handle makes the
// input functions do nothing. Scroll-bar access and pixel grabs first apply layouts still pending,
// since those are otherwise put off until Qt next runs.
bool TriggerMenuItem(Hwnd hwnd, std::uint16_t id, bool systemMenu);
std::string ShownMenuItemText(Hwnd hwnd, std::uint16_t id);
}

namespace platform::testing {

using namespace platform::wm;

namespace {

// The client widget is preferred, so mouse coordinates count from the client area's corner; the
// frame serves windows that have no client widget.
QWidget* WidgetOf(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return nullptr;
    if (w->client) return w->client;
    return w->frame;
}

WindowScrollBar* BarOf(Hwnd hwnd, int bar) {
    // A window's own bar takes a new range or position only with the delayed layout, so without
    // this a test would act on old values.
    ApplyPendingLayouts();
    Window* w = FindWindow(hwnd);
    if (!w) return nullptr;
    // A scroll-bar control keeps its state in the first slot, whatever its direction.
    if (bar == SB_CTL) return w->bars[0].bar;
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    // Makes the widget when the bar has never been shown, so a hidden bar can be driven too.
    return BarWidget(*w, bar);
}

}  // namespace

void ResetWindowManager() {
    WatchMessages(nullptr);
    CloseDocumentWindow();
    DestroyAllWindows();
    ResetQueue();
    ResetTimers();
    ResetModalSeam();
    ReleaseCapture();
    SetFocus(0);
    ProcessPendingMessages();
    // Emptied a second time, for whatever the focus change and the message handling above have
    // left behind.
    ResetQueue();
}

std::vector<Hwnd> ExistingWindows() { return AllWindows(); }

void PressKey(Hwnd target, WParam virtualKey, bool down, bool alt) {
    QWidget* widget = WidgetOf(target);
    if (!widget) return;
    const int key = QtKeyFromVirtualKey(virtualKey);
    QString text;
    // Digits, space and letters have virtual key codes equal to their ASCII codes, so the code
    // gives the text directly. Letters come out in lower case, as typed without Shift: 'A' is 65,
    // and 65 + 32 is 'a'. Other keys carry no text.
    if ((virtualKey >= '0' && virtualKey <= '9') || virtualKey == VK_SPACE) text = QChar(virtualKey);
    else if (virtualKey >= 'A' && virtualKey <= 'Z') text = QChar(virtualKey + ('a' - 'A'));
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, alt ? Qt::AltModifier : Qt::NoModifier, text);
    QApplication::sendEvent(widget, &e);
}

// The handle is looked up afresh for the release, so a window that the press has destroyed gets
// none.
void KeyStroke(Hwnd target, WParam virtualKey) {
    PressKey(target, virtualKey, true);
    PressKey(target, virtualKey, false);
}

void DropFiles(Hwnd window, const std::vector<std::string>& addresses) {
    Window* w = FindWindow(window);
    // The drop counts only where the host has the drop filter as a direct child; other windows
    // ignore it.
    if (!w || !w->host || !w->host->findChild<QObject*>("krvn_drop_filter", Qt::FindDirectChildrenOnly)) return;
    QList<QUrl> urls;
    for (const std::string& a : addresses) {
        const QString text = QString::fromLocal8Bit(a.c_str());
        // "/tmp/a.txt" is taken as a local path and becomes a file URL; text without a leading
        // slash is parsed as a URL already.
        urls.push_back(text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text));
    }
    FilesDropped(window, urls);
    ProcessPendingMessages();
}

void WheelInput(Hwnd target, int dx, int dy, bool shift) {
    QWidget* widget = WidgetOf(target);
    if (!widget) return;
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // The empty point is the pixel delta; dx and dy go in as the angle delta, in eighths of a
    // degree, so 120 is one notch of a common wheel. The wheel turns over the middle of the
    // widget.
    QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(dx, dy), Qt::NoButton,
                  shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
}

void KeyStrokeAtKeyboard(WParam virtualKey) {
    // Takes no handle: the key goes where Qt has the keyboard focus, or to the active window when
    // no widget has it. Unlike PressKey, the events carry no text.
    QWidget* widget = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!widget) return;
    const int key = QtKeyFromVirtualKey(virtualKey);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
}

// Held buttons are remembered across calls and across windows, so each press needs its release, or
// later moves count as drags. The state is updated before the event is built: as Qt expects, a
// press lists its own button among those held and a release no longer does.
void MouseInput(Hwnd target, Message kind, int x, int y) {
    QWidget* widget = WidgetOf(target);
    if (!widget) return;
    // The buttons held down by earlier events of the seam (moves while held are drags).
    static Qt::MouseButtons held = Qt::NoButton;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (kind) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; held |= button; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; held |= button; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; held &= ~Qt::MouseButtons(button); break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; held |= button; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; held &= ~Qt::MouseButtons(button); break;
    // Any other message is sent as a plain move, with no button of its own.
    default: break;
    }
    const QPointF local(x, y);
    QMouseEvent e(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

void Click(Hwnd target, int x, int y) {
    MouseInput(target, WM_LBUTTONDOWN, x, y);
    MouseInput(target, WM_LBUTTONUP, x, y);
}

void ClickControl(Hwnd control) {
    QWidget* widget = WidgetOf(control);
    if (!widget) return;
    // Halves are rounded down: a control of 75 by 23 is clicked at 37, 11.
    Click(control, widget->width() / 2, widget->height() / 2);
}

std::vector<ColorRef> ShownPixels(Hwnd window, int& width, int& height) {
    width = height = 0;
    ApplyPendingLayouts();
    QWidget* widget = WidgetOf(window);
    if (!widget) return {};
    // The size returned is that of the grabbed image, which on a scaled display is larger than the
    // widget's logical size. RGB32 leaves no transparency in the colours.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = image.width();
    height = image.height();
    std::vector<ColorRef> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = image.pixel(x, y);
            // Pixels are stored row by row, so (x, y) is at y * width + x: in an image 10 wide,
            // (3, 2) is entry 23.
            pixels.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    return pixels;
}

bool ChooseMenuItem(Hwnd window, std::uint16_t id, bool systemMenu) { return TriggerMenuItem(window, id, systemMenu); }

std::string MenuBarItemText(Hwnd window, std::uint16_t id) { return ShownMenuItemText(window, id); }

std::optional<StatusLineHeights> StatusLineHeightsOf(Hwnd window) {
    const Window* w = FindWindow(window);
    if (!w || !w->statusStrip) return std::nullopt;
    const QMargins margins = w->statusStrip->contentsMargins();
    // First the height the layout gave the strip, then the height its font and margins call for,
    // so a test can compare them. With a font 17 high and margins of 1 above and below, the second
    // is 19.
    return StatusLineHeights{w->statusStrip->height(),
                             w->statusStrip->fontMetrics().height() + margins.top() + margins.bottom()};
}

bool SessionBusLauncherFound(const char* pathVariable, const std::vector<std::string>& ownFolders) {
    return BusLauncherFound(pathVariable, ownFolders);
}

bool StartupReaderKeptOffCaller(std::thread& reader) { return KeepOffCallersProcessor(reader); }

void ScrollBarAction(Hwnd window, int bar, WParam request) {
    WindowScrollBar* sb = BarOf(window, bar);
    if (!sb) return;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (request) {
    case SB_LINEUP: action = QAbstractSlider::SliderSingleStepSub; break;
    case SB_LINEDOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
    case SB_PAGEUP: action = QAbstractSlider::SliderPageStepSub; break;
    case SB_PAGEDOWN: action = QAbstractSlider::SliderPageStepAdd; break;
    case SB_TOP: action = QAbstractSlider::SliderToMinimum; break;
    case SB_BOTTOM: action = QAbstractSlider::SliderToMaximum; break;
    // Thumb requests and unknown ones end here, before any event is sent; DragScrollThumb does the
    // thumb.
    default: return;
    }
    sb->triggerAction(action);
    // Letting go of the arrow or the page area ends the scroll.
    const QPointF outside(-10, -10);
    // Sent straight to the bar at a point outside it, so that no arrow or page area lies under the
    // pointer.
    QMouseEvent release(QEvent::MouseButtonRelease, outside, sb->mapToGlobal(outside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sb, &release);
}

void DragScrollThumb(Hwnd window, int bar, int pos) {
    WindowScrollBar* sb = BarOf(window, bar);
    if (!sb) return;
    // The slider must be down first, as Qt reports a position as a thumb movement only while it
    // is; letting go then ends the drag. Qt keeps pos within the bar's range.
    sb->setSliderDown(true);
    sb->setSliderPosition(pos);
    sb->setSliderDown(false);
}

void WindowManagerSetState(Hwnd window, int showCommand) {
    Window* w = FindWindow(window);
    if (!w || !w->host) return;
    // Commands other than the minimising and maximising ones below restore the normal state.
    Qt::WindowStates state = Qt::WindowNoState;
    if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE) state = Qt::WindowMinimized;
    if (showCommand == SW_SHOWMAXIMIZED) state = Qt::WindowMaximized;
    w->host->setWindowState(state);
}

void WindowManagerMove(Hwnd window, int x, int y, int width, int height) {
    Window* w = FindWindow(window);
    if (!w || !w->host) return;
    // One change as a window manager makes it, reported once.
    ++w->geometryBusy;
    // The size asked for includes the frame, while resize takes the size without it. With a frame
    // adding 8 by 30, a request for 500 by 400 makes the host 492 by 370.
    const QSize margins = w->host->frameGeometry().size() - w->host->geometry().size();
    w->host->move(x, y);
    w->host->resize(width - margins.width(), height - margins.height());
    --w->geometryBusy;
    // The window's record must take over Qt's new geometry before it is reported.
    GeometryFromQt(*w);
    ReportGeometry(window);
}

void WindowManagerClose(Hwnd window) {
    Window* w = FindWindow(window);
    // Qt sends the widget a close event for this, so the window's own close handling decides what
    // follows.
    if (w && w->host) w->host->close();
}

}  // namespace platform::testing
