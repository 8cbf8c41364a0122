// The Qt widgets that stand for windows: the host (frame) of a top-level window,
// the client area with its backing image, and a window's own scroll bars.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include <vector>

#include "platform/types.h"

namespace platform::wm {

// The client area of a window: shows the backing image, turns Qt's mouse and key
// events into window messages, and asks for WM_PAINT when anything is invalid.
class ClientWidget : public QWidget {
public:
    ClientWidget(Hwnd hwnd, QWidget* parent);
    Hwnd hwnd() const { return hwnd_; }
    void Detach() { hwnd_ = 0; }
    bool InPaint() const { return inPaint_; }
    // Whether the paint under way shows rect of the backing as it is now: the program
    // draws while the widget's paint waits for it, and what it draws inside the
    // painted region reaches the screen with that paint.
    bool PaintShows(const QRect& rect) const { return inPaint_ && (QRegion(rect) - painting_).isEmpty(); }
    // A key the window's frame received for it.
    void TakeKey(QKeyEvent* e, bool down) { down ? keyPressEvent(e) : keyReleaseEvent(e); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void enterEvent(QEnterEvent* e) override;

private:
    void SendMouse(Message msg, QMouseEvent* e);
    Hwnd hwnd_;
    bool inPaint_ = false;
    QRegion painting_;   // the region of the paint under way
};

// The frame of a top-level window: holds the menu bar, the client widget and the
// window's scroll bars, and reports moves, resizes and state changes.
class HostWidget : public QWidget {
public:
    HostWidget(Hwnd hwnd, QWidget* ownerWidget, Qt::WindowFlags flags);
    Hwnd hwnd() const { return hwnd_; }
    void Detach() { hwnd_ = 0; }
    // Set while the platform itself changes the window state (no WM_SYSCOMMAND then).
    int applyingState = 0;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // The native window's expose events: the window manager has framed the window.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool KeyForClient(QKeyEvent* e, bool down);
    Hwnd hwnd_;
    QObject* watchedWindow_ = nullptr;
    bool framed_ = false;   // the window manager has framed the window since it was last shown
};

// SB_HORZ / SB_VERT bar of a window, or a scroll-bar control (SB_CTL). It never
// moves its thumb by itself: user actions become WM_HSCROLL / WM_VSCROLL and the
// program places the thumb with SetScrollPos.
class WindowScrollBar : public QScrollBar {
public:
    // target: the window that gets the scroll messages; control: the control's own
    // handle for SB_CTL (0 for a window's own bar).
    WindowScrollBar(Qt::Orientation o, Hwnd target, Hwnd control, QWidget* parent);
    void Detach() { target_ = 0; }
    // The position the program set (the thumb shows it).
    int programPos = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Where the bar's paint from..to is cut into bands; none when it is painted whole.
    std::vector<int> BandCuts(int from, int to) const;
    void OnAction(int action);
    void OnReleased();
    void Send(WParam request, int pos);
    Hwnd target_;
    Hwnd control_;
    bool stepping_ = false;
    bool banding_ = false;   // painting one band of itself
};

}  // namespace platform::wm
