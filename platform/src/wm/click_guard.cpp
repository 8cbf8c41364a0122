// A click aimed at a dialog that has just gone is the dialog's. When a dialog closes
// by itself (a transfer that ends, a message that times out) just as the user
// clicks on it, or closes on the first click of a double click, the window system
// gives the press to the window that was under the dialog: over a slide with the
// Draw tool that press draws a dot, on both sides of the link. So for the system's
// double-click time after a dialog goes, a press inside its last frame is dropped
// with the rest of its click (the moves while its button is held, its release).
// Only input from the window system is judged; the test seams' events pass.
#include "click_guard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include "wm.h"

namespace platform::wm {

namespace {

bool IsDialogWindow(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    if (qobject_cast<const QDialog*>(widget)) return true;   // message boxes, file dialogs
    const Window* w = FindWindow(HwndOfWidget(widget));
    return w && IsDialog(*w);
}

class ClickGuard : public QObject {
public:
    ClickGuard() { clock_.start(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Hide:
            if (receiver->isWidgetType() && IsDialogWindow(static_cast<QWidget*>(receiver))) {
                goneFrame_ = static_cast<QWidget*>(receiver)->frameGeometry();
                goneAt_ = clock_.elapsed();
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Judged once, where the window system hands the event to a window.
            if (!receiver->isWindowType() || !event->spontaneous()) return false;
            return Drops(*static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool AimedAtGoneDialog(const QPoint& global) const {
        const qint64 since = clock_.elapsed() - goneAt_;
        return goneAt_ >= 0 && since <= QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
               goneFrame_.contains(global);
    }

    bool Drops(const QMouseEvent& e) {
        // A release the guard did not see (its window went) does not hold it for good.
        dropped_ &= e.buttons() | e.button();
        switch (e.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!dropped_ && !AimedAtGoneDialog(e.globalPosition().toPoint())) return false;
            dropped_ |= e.button();
            return true;
        case QEvent::MouseButtonRelease:
            if (!(dropped_ & e.button())) return false;
            dropped_ &= ~Qt::MouseButtons(e.button());
            return true;
        default:
            return dropped_ != Qt::NoButton;
        }
    }

    QElapsedTimer clock_;
    QRect goneFrame_;
    qint64 goneAt_ = -1;
    Qt::MouseButtons dropped_ = Qt::NoButton;
};

ClickGuard* g_guard = nullptr;

}  // namespace

void InstallClickGuard() {
    if (g_guard || !qApp) return;
    g_guard = new ClickGuard;
    qApp->installEventFilter(g_guard);
}

void RemoveClickGuard() {
    if (!g_guard) return;
    if (qApp) qApp->removeEventFilter(g_guard);
    delete g_guard;
    g_guard = nullptr;
}

}  // namespace platform::wm
