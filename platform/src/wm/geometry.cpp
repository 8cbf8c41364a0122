// Window geometry and state: outer and client rectangles, moves and resizes,
// minimise / maximise / restore, and the WM_WINDOWPOSCHANGED reports.
//
// A top-level window's outer rectangle is Qt's frame geometry (with no window
// manager the frame is empty and outer = inner). Every change, whoever caused it,
// is reported once: the report remembers what was last told to the program, so a
// handler that sets the same position again changes nothing and hears nothing.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMargins>
#include <QScreen>

#include <algorithm>

#include "startup_readers.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

constexpr int kScrollBarThickness = 17;
constexpr int kCaptionHeight = 20;

QSize MarginsOf(const Window& w) {
    if (!w.host) return QSize(0, 0);
    const QSize outer = w.host->frameGeometry().size();
    const QSize inner = w.host->geometry().size();
    return QSize(std::max(0, outer.width() - inner.width()), std::max(0, outer.height() - inner.height()));
}

WParam SizeKind(const Window& w) {
    return w.state == ShowState::Minimized ? SIZE_MINIMIZED : w.state == ShowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// The frame the window manager draws around the window as Qt sees it now.
QMargins CurrentFrame(const Window& w) {
    const QRect frame = w.host->frameGeometry();
    const QRect inner = w.host->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// A window without a sizing border keeps the size the program gives it: the window
// manager is told so (and then offers no way to resize or maximise it).
void SetHostSize(Window& w, QRect inner) {
    if (!(w.style & WS_THICKFRAME)) w.host->setFixedSize(inner.size());
    w.host->setGeometry(inner);
}

// Places the frame of the window in its normal state at r, the inside shrunk by the
// frame the window manager draws there, and takes what Qt made of it. Qt may still
// see another frame (a restore runs before the window manager has put the normal
// frame back), so the normal frame as last seen counts, when there is one.
void ApplyOuter(Window& w, const Rect& r) {
    if (!w.host) return;
    const QMargins frame = w.normalFrame.isNull() ? CurrentFrame(w) : w.normalFrame;
    ++w.geometryBusy;
    SetHostSize(w, QRect(r.left + frame.left(), r.top + frame.top(), std::max(1, r.width() - frame.left() - frame.right()),
                         std::max(1, r.height() - frame.top() - frame.bottom())));
    --w.geometryBusy;
    w.outer = r;
    if (w.state == ShowState::Normal) w.normalOuter = r;
}

}  // namespace

bool HiddenByWindowManager(const Window& w) {
    return w.host && w.host->isVisible() && w.state != ShowState::Minimized &&
           (w.host->windowState() & Qt::WindowMinimized);
}

QRect OuterRect(const Window& w) {
    if (w.host) return ToQRect(w.outer);
    if (w.frame) return w.frame->geometry();
    return QRect();
}

void GeometryFromQt(Window& w) {
    if (!w.host) return;
    const QSize margins = MarginsOf(w);
    const bool normal = w.state == ShowState::Normal && w.host->windowState() == Qt::WindowNoState;
    // A framed window does not lose its frame while it stays in the normal state:
    // a report without one is Qt's passing view while the window manager re-frames
    // a window shown again (its position is then relative to the new frame, often
    // 0,0). The rectangle known so far stands.
    if (normal && w.frameMargins != QSize(0, 0) && margins == QSize(0, 0)) return;
    if (margins != w.frameMargins) {
        // The window manager drew a frame around a window whose outer size the
        // program chose: the inside shrinks once so that the outside stays.
        if (w.frameMargins == QSize(0, 0) && margins != QSize(0, 0) && !IsDialog(w)) w.frameFixPending = true;
        w.frameMargins = margins;
    }
    if (w.frameFixPending) {
        // Until then the program's rectangle stands.
        if (!normal || w.geometryBusy > 0 || !w.host->isVisible()) return;
        w.frameFixPending = false;
        ApplyOuter(w, w.normalOuter);
        return;
    }
    w.outer = FromQRect(w.host->frameGeometry());
    if (normal) {
        w.normalOuter = w.outer;
        if (margins != QSize(0, 0)) w.normalFrame = CurrentFrame(w);
    }
}

int OwnFrameWidth(const Window& w) {
    return w.host && (w.style & WS_CAPTION) == WS_DLGFRAME ? kDialogFrameWidth : 0;
}

namespace {

std::vector<Hwnd> g_layoutsPending;
const QEvent::Type kApplyLayoutEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The widgets of the client area and of the window's own bars where the layout put them,
// with the ranges and positions the program set.
void ApplyLayout(Window& w) {
    w.layoutPending = false;
    std::erase(g_layoutsPending, w.hwnd);
    if (!w.client) return;
    w.client->setGeometry(w.layout.client);
    for (int bar : {SB_VERT, SB_HORZ}) {
        const ScrollBarState& s = w.bars[bar];
        if (!s.bar) continue;
        s.bar->setGeometry(w.layout.bars[bar]);
        s.bar->setRange(std::min(s.minPos, s.maxPos), std::max(s.minPos, s.maxPos));
        s.bar->setValue(s.pos);
        s.bar->setVisible(s.shown);
    }
}

}  // namespace

void ApplyLayoutLater(Window& w) {
    if (w.layoutPending || !w.host) return;
    w.layoutPending = true;
    g_layoutsPending.push_back(w.hwnd);
    // Posted events come before Qt's paints, in every event loop (a message box's too).
    QCoreApplication::postEvent(w.host, new QEvent(kApplyLayoutEvent));
}

bool IsApplyLayoutEvent(const QEvent* e) { return e->type() == kApplyLayoutEvent; }

void ApplyLayoutNow(Window& w) {
    if (w.layoutPending) ApplyLayout(w);
}

void ApplyPendingLayouts() {
    while (!g_layoutsPending.empty()) {
        const Hwnd h = g_layoutsPending.front();
        Window* w = FindWindow(h);
        if (w && w->layoutPending) ApplyLayout(*w);   // which takes it off the list
        else std::erase(g_layoutsPending, h);
    }
}

QSize ClientSize(const Window& w) {
    if (w.host && w.client) return w.layout.client.size();
    if (w.client) return w.client->size();
    return w.frame ? w.frame->size() : QSize();
}

void LayoutHost(Window& w, bool widgetsNow) {
    if (!w.host || !w.client) return;
    // The frame the window draws itself is the outermost part of it.
    const int frame = OwnFrameWidth(w);
    const int left = frame;
    const int width = std::max(0, w.host->width() - 2 * frame);
    const int height = std::max(0, w.host->height() - 2 * frame);
    int top = frame;
    if (w.menuBar) {
        const int mh = w.menuBar->isVisibleTo(w.host) ? w.menuBar->sizeHint().height() : 0;
        w.menuBar->setGeometry(left, top, width, mh);
        top += mh;
    }
    if (w.statusStrip) {
        // One line of the strip's font within its margins, which is what the label
        // asks for, taken without laying its text out: that waits for the first
        // paint, after the window shows. The font reader has measured the line
        // beside the start (startup_readers.cpp), so the font is not loaded here.
        const QMargins margins = w.statusStrip->contentsMargins();
        const std::optional<int> measured = MeasuredLineHeight(*w.statusStrip);
        const int line = measured ? *measured : w.statusStrip->fontMetrics().height();
        const int sh = line + margins.top() + margins.bottom();
        w.statusStrip->setGeometry(0, top, width, sh);
        top += sh;
    }
    const bool hShown = w.bars[SB_HORZ].shown && w.bars[SB_HORZ].bar;
    const bool vShown = w.bars[SB_VERT].shown && w.bars[SB_VERT].bar;
    const int vw = vShown ? kScrollBarThickness : 0;
    const int hh = hShown ? kScrollBarThickness : 0;
    const int cw = std::max(0, width - vw);
    const int ch = std::max(0, height - (top - frame) - hh);
    w.layout.client = QRect(left, top, cw, ch);
    w.layout.bars[SB_VERT] = QRect(left + width - vw, top, vw, ch);
    w.layout.bars[SB_HORZ] = QRect(left, top + ch, cw, hh);
    ResizeBacking(w, QSize(cw, ch));
    if (widgetsNow) ApplyLayout(w);
    else ApplyLayoutLater(w);
}

void ReportGeometry(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || w->destroying || !w->frame || w->geometryBusy > 0) return;
    const QRect outer = OuterRect(*w);
    const Rect r = FromQRect(outer);
    const bool visible = w->frame->isVisible();
    if (!w->reportedOnce || r != w->reported || visible != w->reportedVisible) {
        WindowPos wp;
        wp.hwnd = hwnd;
        wp.x = r.left;
        wp.y = r.top;
        wp.cx = static_cast<std::int16_t>(r.width());
        wp.cy = static_cast<std::int16_t>(r.height());
        wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (w->reportedOnce && r.left == w->reported.left && r.top == w->reported.top) wp.flags |= SWP_NOMOVE;
        if (w->reportedOnce && r.width() == w->reported.width() && r.height() == w->reported.height()) wp.flags |= SWP_NOSIZE;
        if (visible && !w->reportedVisible) wp.flags |= SWP_SHOWWINDOW;
        if (!visible && w->reportedVisible) wp.flags |= SWP_HIDEWINDOW;
        w->reported = r;
        w->reportedVisible = visible;
        w->reportedOnce = true;
        SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
        return;
    }
    if (w->client && ClientSize(*w) != w->clientSize) {
        w->clientSize = ClientSize(*w);
        SendMessage(hwnd, WM_SIZE, SizeKind(*w),
                    MAKELONG(static_cast<std::uint16_t>(w->clientSize.width()), static_cast<std::uint16_t>(w->clientSize.height())));
    }
}

void ApplyShowState(Window& w, ShowState state) {
    if (!w.host) return;
    const ShowState before = w.state;
    w.state = state;
    ++w.host->applyingState;
    switch (state) {
    case ShowState::Minimized: w.host->showMinimized(); break;
    case ShowState::Maximized: {
        const Rect was = FromQRect(w.host->frameGeometry());
        w.host->showMaximized();
        const Rect now = FromQRect(w.host->frameGeometry());
        // The window system confirms the new size later; until then the platform
        // counts on the work area, so the change is reported at once.
        if (now != was) w.outer = now;
        else if (const QScreen* screen = w.host->screen()) w.outer = FromQRect(screen->availableGeometry());
        break;
    }
    case ShowState::Normal:
        w.host->showNormal();
        if (before != ShowState::Normal) ApplyOuter(w, w.normalOuter);
        break;
    }
    if (w.host) --w.host->applyingState;
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

bool ShowWindow(Hwnd hwnd, int showCommand) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return false;
    const bool wasVisible = IsWindowVisible(hwnd);
    const bool show = showCommand != SW_HIDE;
    if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    w = FindWindow(hwnd);
    if (!w || !w->frame) return wasVisible;
    if (!show) {
        w->frame->hide();
    } else if (!w->host) {
        w->frame->show();
    } else {
        switch (showCommand) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: ApplyShowState(*w, ShowState::Minimized); break;
        case SW_SHOWMAXIMIZED: ApplyShowState(*w, ShowState::Maximized); break;
        case SW_SHOWNORMAL:
        case SW_RESTORE: ApplyShowState(*w, ShowState::Normal); break;
        default:
            // A window the window manager hid along with its minimised owner comes
            // back with the owner.
            if (!wasVisible && !(HiddenByWindowManager(*w) && IsIconic(w->owner))) ApplyShowState(*w, w->state);
            break;
        }
    }
    // A window that comes into view is painted afresh.
    if (show && !wasVisible) InvalidateRect(hwnd, nullptr, true);
    ReportGeometry(hwnd);
    return wasVisible;
}

bool IsIconic(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w && w->host && w->state == ShowState::Minimized;
}

bool IsZoomed(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w && w->host && w->state == ShowState::Maximized;
}

bool GetWindowRect(Hwnd hwnd, Rect& r) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return false;
    if (w->host) {
        r = w->outer;
    } else {
        const QPoint topLeft = w->frame->mapToGlobal(QPoint(0, 0));
        r = FromQRect(QRect(topLeft, w->frame->size()));
    }
    return true;
}

bool GetClientRect(Hwnd hwnd, Rect& r) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    if (!w->client && !w->frame) return false;
    const QSize size = ClientSize(*w);
    r = Rect{0, 0, static_cast<std::int16_t>(size.width()), static_cast<std::int16_t>(size.height())};
    return true;
}

bool SetWindowPos(Hwnd hwnd, Hwnd, int x, int y, int cx, int cy, std::uint16_t flags) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return false;
    if (w->host) {
        const QRect outer = OuterRect(*w);
        QRect target = outer;
        if (!(flags & SWP_NOMOVE)) target.moveTo(x, y);
        if (!(flags & SWP_NOSIZE)) target.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
        if (target != outer) {
            w->state = ShowState::Normal;
            ++w->host->applyingState;
            if (w->host->windowState() != Qt::WindowNoState) w->host->showNormal();
            ApplyOuter(*w, FromQRect(target));
            if (w->host) --w->host->applyingState;
        }
    } else {
        QRect g = w->frame->geometry();
        if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
        if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
        if (g != w->frame->geometry()) {
            w->frame->setGeometry(g);
            if (w->client) ResizeBacking(*w, g.size());
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    ReportGeometry(hwnd);
    return true;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
    if (!SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return false;
    if (repaint) InvalidateRect(hwnd, nullptr, true);
    return true;
}

bool ClientToScreen(Hwnd hwnd, Point& p) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    const QWidget* area = w->client ? static_cast<QWidget*>(w->client) : w->frame.data();
    if (!area) return false;
    const QPoint g = area->mapToGlobal(QPoint(p.x, p.y));
    p = Point{static_cast<std::int16_t>(g.x()), static_cast<std::int16_t>(g.y())};
    return true;
}

bool ScreenToClient(Hwnd hwnd, Point& p) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    const QWidget* area = w->client ? static_cast<QWidget*>(w->client) : w->frame.data();
    if (!area) return false;
    const QPoint c = area->mapFromGlobal(QPoint(p.x, p.y));
    p = Point{static_cast<std::int16_t>(c.x()), static_cast<std::int16_t>(c.y())};
    return true;
}

int GetSystemMetrics(int index) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 640;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 480;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CYVSCROLL: return kScrollBarThickness;
    case SM_CYCAPTION: return kCaptionHeight;
    default: return 0;
    }
}

}  // namespace platform
