// Qt event handling of the window widgets: paint, mouse, keys, frame changes.
#include "widgets.h"

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWindow>

#include "wm.h"

namespace platform::wm {

namespace {

WParam MouseKeys(const QMouseEvent* e) {
    WParam keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

ShowState StateOf(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized) return ShowState::Minimized;
    if (s & Qt::WindowMaximized) return ShowState::Maximized;
    return ShowState::Normal;
}

// Keys that go to a window procedure: WM_KEYDOWN / WM_KEYUP, WM_CHAR for text.
bool SendKey(Hwnd hwnd, QKeyEvent* e, bool down) {
    const WParam vk = VirtualKeyFromQt(e->key());
    if (vk == 0) return false;
    const std::uint16_t repeat = 1;
    const LParam flags = down ? MAKELONG(repeat, e->isAutoRepeat() ? 0x4000 : 0) : MAKELONG(repeat, 0xC000);
    SendMessage(hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, flags);
    if (down && IsWindow(hwnd)) {
        const QString text = e->text();
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x100 && text[0].unicode() != 0x7F)
            SendMessage(hwnd, WM_CHAR, text[0].unicode(), flags);
    }
    return true;
}

bool IsSystemMenuKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Space && (e->modifiers() & Qt::AltModifier);
}

}  // namespace

// ---- ClientWidget -------------------------------------------------------------

ClientWidget::ClientWidget(Hwnd hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    TagWidget(this, hwnd);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
    if (Window* w = FindWindow(hwnd_)) {
        inPaint_ = true;
        painting_ = e->region();
        PaintRequested(*w);
        inPaint_ = false;
        painting_ = QRegion();
    }
    Window* w = FindWindow(hwnd_);
    if (!w || !w->backing) return;
    QPainter p(this);
    p.drawImage(e->rect(), *w->backing, e->rect());
}

void ClientWidget::resizeEvent(QResizeEvent*) {
    // A top-level window's layout sized the backing already, maybe to a size the
    // widget gets only later.
    if (Window* w = FindWindow(hwnd_); w && !w->host) ResizeBacking(*w, size());
}

void ClientWidget::SendMouse(Message msg, QMouseEvent* e) {
    const Hwnd target = hwnd_;
    if (!IsWindow(target)) return;
    const QPoint p = e->position().toPoint();
    NoteMouseOver(target);
    AskCursor(target, msg);
    SendMessage(target, msg, MouseKeys(e), PointParam(p.x(), p.y()));
}

void ClientWidget::mousePressEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled) return;
    if (e->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONDOWN, e);
    } else if (e->button() == Qt::RightButton) {
        SendMouse(WM_RBUTTONDOWN, e);
        // A right click on the client area of a top-level window opens its system menu.
        w = FindWindow(hwnd_);
        if (w && !w->IsChild() && !IsDialog(*w) && w->systemMenu) ShowSystemMenu(*w, e->globalPosition().toPoint());
    }
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled) return;
    if (e->button() == Qt::LeftButton) SendMouse(WM_LBUTTONUP, e);
    else if (e->button() == Qt::RightButton) SendMouse(WM_RBUTTONUP, e);
}

void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled || e->button() != Qt::LeftButton) return;
    // Only classes that ask for double clicks get them; others see a second press.
    SendMouse((w->classStyle & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, e);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled) return;
    SendMouse(WM_MOUSEMOVE, e);
}

void ClientWidget::wheelEvent(QWheelEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled || IsDialog(*w)) {
        e->ignore();
        return;
    }
    WParam keys = 0;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    const QPoint turn = e->angleDelta();
    const auto turnParam = [](int t) {
        return MAKELONG(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(t, -32768, 32767))), 0);
    };
    const Hwnd target = hwnd_;
    // Qt counts a horizontal turn to the left as positive; the message, to the right.
    if (turn.y() != 0) SendMessage(target, WM_MOUSEWHEEL, keys, turnParam(turn.y()));
    if (turn.x() != 0 && IsWindow(target)) SendMessage(target, WM_MOUSEHWHEEL, keys, turnParam(-turn.x()));
    e->accept();
}

void ClientWidget::keyPressEvent(QKeyEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w) return;
    if (IsSystemMenuKey(e) && !w->IsChild() && w->systemMenu) {
        ShowSystemMenu(*w, mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (IsDialog(*w)) {
        if (!DialogKey(hwnd_, e->key())) e->ignore();
        return;
    }
    if (!SendKey(hwnd_, e, true)) e->ignore();
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (!w || IsDialog(*w)) {
        e->ignore();
        return;
    }
    if (IsSystemMenuKey(e)) return;
    if (!SendKey(hwnd_, e, false)) e->ignore();
}

void ClientWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    FocusChangedTo(hwnd_);
}

bool ClientWidget::focusNextPrevChild(bool next) {
    Window* w = FindWindow(hwnd_);
    // Tab moves between a dialog's controls; elsewhere it is a key like any other.
    if (w && IsDialog(*w)) return QWidget::focusNextPrevChild(next);
    return false;
}

void ClientWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    NoteMouseOver(hwnd_);
}

// ---- HostWidget ---------------------------------------------------------------

HostWidget::HostWidget(Hwnd hwnd, QWidget* ownerWidget, Qt::WindowFlags flags)
    : QWidget(ownerWidget, flags), hwnd_(hwnd) {
    TagWidget(this, hwnd);
}

void HostWidget::closeEvent(QCloseEvent* e) {
    // The program decides: the close box is a system command like any other.
    e->ignore();
    Window* w = FindWindow(hwnd_);
    if (!w || !w->enabled) return;
    // A window without a system menu has no Close (the toolbox): a window manager that
    // closes it anyway only takes it off the screen, and the program's next show of it
    // brings it back. The program hears of it as of any hide by the window manager.
    if (!(w->style & WS_SYSMENU) && !IsDialog(*w)) {
        hide();
        return;
    }
    // A program in a busy wait handles no messages: the close waits for its loop.
    if (InBusyWait()) {
        PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    SendMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The dialog frame of a window that draws its own: a dark outline around a band of
// the active caption's colour, as the dialog frames of the program's platform look.
void HostWidget::paintEvent(QPaintEvent*) {
    Window* w = FindWindow(hwnd_);
    if (!w || OwnFrameWidth(*w) == 0) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 128));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool HostWidget::event(QEvent* e) {
    if (IsApplyLayoutEvent(e)) {
        if (Window* w = FindWindow(hwnd_)) ApplyLayoutNow(*w);
        return true;
    }
    return QWidget::event(e);
}

void HostWidget::moveEvent(QMoveEvent*) {
    if (Window* w = FindWindow(hwnd_)) GeometryFromQt(*w);
    ReportGeometry(hwnd_);
}

void HostWidget::resizeEvent(QResizeEvent*) {
    if (Window* w = FindWindow(hwnd_)) {
        LayoutHost(*w);
        GeometryFromQt(*w);
    }
    ReportGeometry(hwnd_);
}

void HostWidget::showEvent(QShowEvent*) {
    // A window manager that keeps the inside where it was asked to be (static
    // gravity) moves nothing when it adds its frame, so no move event tells of the
    // frame: the native window's first expose after the mapping does.
    if (QWindow* native = windowHandle(); native && native != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        native->installEventFilter(this);
        watchedWindow_ = native;
    }
    if (Window* w = FindWindow(hwnd_)) GeometryFromQt(*w);
    ReportGeometry(hwnd_);
}

namespace {

// The windows a window owns that are on the screen.
std::vector<Window*> ShownOwnedWindows(Hwnd owner) {
    std::vector<Window*> out;
    for (Hwnd h : AllWindows()) {
        Window* w = FindWindow(h);
        if (w && w->owner == owner && w->host && w->host->isVisible()) out.push_back(w);
    }
    return out;
}

// Windows a window owns stay above it (a toolbox over the main window). Not every
// window manager keeps a transient window above its parent, so an owner that comes to
// the front brings the windows it owns along.
void RaiseOwnedWindows(Hwnd owner) {
    for (Window* w : ShownOwnedWindows(owner)) w->host->raise();
}

// A window manager ties a window to its owner (keeps it above, minimises it along)
// only if the owner is on the screen when the window comes: the toolbox, made while
// the main window is being created, comes first. Once the owner is framed, the
// windows it owns are taken off the screen and put back at once, unseen by the
// program and without taking the focus.
void TieOwnedWindows(Hwnd owner) {
    for (Window* w : ShownOwnedWindows(owner)) {
        QPointer<HostWidget> host = w->host;
        const bool quiet = host->testAttribute(Qt::WA_ShowWithoutActivating);
        ++w->geometryBusy;
        host->setAttribute(Qt::WA_ShowWithoutActivating, true);
        host->hide();
        host->show();
        if (host) host->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        if (host && FindWindow(host->hwnd()) == w) --w->geometryBusy;
    }
}

}  // namespace

bool HostWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedWindow_ && e->type() == QEvent::Expose && isVisible()) {
        if (Window* w = FindWindow(hwnd_)) GeometryFromQt(*w);
        ReportGeometry(hwnd_);
        if (!framed_ && FindWindow(hwnd_)) {
            framed_ = true;
            TieOwnedWindows(hwnd_);
        }
    }
    return QWidget::eventFilter(watched, e);
}

void HostWidget::hideEvent(QHideEvent*) {
    framed_ = false;
    ReportGeometry(hwnd_);
}

void HostWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow() && FindWindow(hwnd_)) {
            SetActiveWindowQuiet(hwnd_);
            RaiseOwnedWindows(hwnd_);
        }
        return;
    }
    if (e->type() != QEvent::WindowStateChange || applyingState) return;
    Window* w = FindWindow(hwnd_);
    if (!w) return;
    const ShowState now = StateOf(windowState());
    if (now == w->state) return;
    // A window without a minimise box is never minimised: one the window manager
    // iconifies anyway (along with its owner, or alone) is only hidden by it, and the
    // program's next show of it brings it back.
    if (now == ShowState::Minimized && !(w->style & WS_MINIMIZEBOX)) return;
    // Nor is a window without a maximise box ever maximised: it is put back.
    if (now == ShowState::Maximized && !(w->style & WS_MAXIMIZEBOX)) {
        ApplyShowState(*w, w->state);
        return;
    }
    // The window manager changed the state: tell the program as its system menu would,
    // so it can mirror it; the default handling then finds the state already applied.
    const WParam sc = now == ShowState::Minimized ? SC_MINIMIZE : now == ShowState::Maximized ? SC_MAXIMIZE : SC_RESTORE;
    SendMessage(hwnd_, WM_SYSCOMMAND, sc, 0);
    if (Window* again = FindWindow(hwnd_)) again->state = StateOf(windowState());
}

// Keys typed into a window that is active with nothing focused in it (the main
// window brought to the front by the window manager) are the window's own. Keys
// that only pass by, from a focused window inside it that left them, are not.
bool HostWidget::KeyForClient(QKeyEvent* e, bool down) {
    Window* w = FindWindow(hwnd_);
    if (!w || !w->client || focusWidget()) return false;
    w->client->TakeKey(e, down);
    return true;
}

void HostWidget::keyPressEvent(QKeyEvent* e) {
    Window* w = FindWindow(hwnd_);
    if (w && IsSystemMenuKey(e) && w->systemMenu) {
        ShowSystemMenu(*w, mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (!KeyForClient(e, true)) e->ignore();
}

void HostWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!KeyForClient(e, false)) e->ignore();
}

// ---- WindowScrollBar ----------------------------------------------------------

WindowScrollBar::WindowScrollBar(Qt::Orientation o, Hwnd target, Hwnd control, QWidget* parent)
    : QScrollBar(o, parent), target_(target), control_(control) {
    setTracking(false);
    setPageStep(1);
    setSingleStep(1);
    if (control == 0) setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int pos) { Send(SB_THUMBTRACK, pos); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { OnReleased(); });
}

void WindowScrollBar::Send(WParam request, int pos) {
    if (!IsWindow(target_)) return;
    const Message msg = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(target_, msg, request, MAKELONG(static_cast<std::uint16_t>(pos), control_));
}

void WindowScrollBar::OnAction(int action) {
    WParam request = 0xFFFF;
    switch (action) {
    case SliderSingleStepAdd: request = SB_LINEDOWN; break;
    case SliderSingleStepSub: request = SB_LINEUP; break;
    case SliderPageStepAdd: request = SB_PAGEDOWN; break;
    case SliderPageStepSub: request = SB_PAGEUP; break;
    case SliderToMinimum: request = SB_TOP; break;
    case SliderToMaximum: request = SB_BOTTOM; break;
    default: break;   // SliderMove: the drag's end, reported by OnReleased
    }
    if (request != 0xFFFF) {
        stepping_ = true;
        Send(request, programPos);
    }
    // The thumb stays where the program put it.
    setSliderPosition(programPos);
}

void WindowScrollBar::OnReleased() {
    Send(SB_THUMBPOSITION, sliderPosition());
    Send(SB_ENDSCROLL, programPos);
    setValue(programPos);
}

// Qt's drawing hands a fill or a line of more than about a hundred rows or pixels to
// its pool of threads, whose start and hand-over cost far more than the drawing of a
// bar a few pixels wide. A long bar is painted in bands across it, each the style's
// drawing of the whole bar clipped to the band. A band ends only where a cut leaves
// the pixels as they are: across the rows of a tall bar, or along a wide bar where
// its groove or the middle of its thumb lies, away from the arrows and the thumb's
// rounded ends.
std::vector<int> WindowScrollBar::BandCuts(int from, int to) const {
    constexpr int kLongest = 95;    // Qt draws fewer spans than this on the calling thread
    constexpr int kBeside = 4;      // kept clear beside the arrows and the thumb
    constexpr int kThumbEnd = 20;   // the thumb's ends, rounded and shaded
    std::vector<std::pair<int, int>> kept;
    if (orientation() == Qt::Horizontal) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const auto part = [&](QStyle::SubControl control) {
            return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
        };
        for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect r = part(arrow);
            kept.emplace_back(r.left() - kBeside, r.right() + kBeside);
        }
        const QRect thumb = part(QStyle::SC_ScrollBarSlider);
        kept.emplace_back(thumb.left() - kBeside, thumb.left() + kThumbEnd);
        kept.emplace_back(thumb.right() - kThumbEnd, thumb.right() + kBeside);
    }
    const auto free = [&](int at) {
        return std::none_of(kept.begin(), kept.end(), [at](const auto& k) { return at >= k.first && at <= k.second; });
    };
    std::vector<int> cuts{from};
    while (to - cuts.back() > kLongest) {
        int cut = cuts.back() + kLongest;
        while (cut > cuts.back() && !free(cut)) --cut;
        if (cut == cuts.back()) return {};
        cuts.push_back(cut);
    }
    cuts.push_back(to);
    return cuts;
}

void WindowScrollBar::paintEvent(QPaintEvent* e) {
    const bool across = orientation() == Qt::Horizontal;
    const QRect area = e->rect();
    const std::vector<int> cuts = banding_ ? std::vector<int>{}
                                  : across   ? BandCuts(area.left(), area.right() + 1)
                                             : BandCuts(area.top(), area.bottom() + 1);
    if (cuts.size() <= 2) {
        QScrollBar::paintEvent(e);
        return;
    }
    banding_ = true;
    // Each band is a paint of its own, not one nested in this paint.
    setAttribute(Qt::WA_WState_InPaintEvent, false);
    QPainter p(this);
    QImage band(size(), QImage::Format_ARGB32_Premultiplied);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const QRect part = across ? QRect(cuts[i], 0, cuts[i + 1] - cuts[i], height())
                                  : QRect(0, cuts[i], width(), cuts[i + 1] - cuts[i]);
        band.fill(Qt::transparent);
        render(&band, part.topLeft(), QRegion(part), {});
        p.drawImage(part.topLeft(), band, QRect(part.topLeft(), part.size()));
    }
    setAttribute(Qt::WA_WState_InPaintEvent, true);
    banding_ = false;
}

void WindowScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    QScrollBar::mouseReleaseEvent(e);
    if (stepping_) {
        stepping_ = false;
        Send(SB_ENDSCROLL, programPos);
    }
}

}  // namespace platform::wm
