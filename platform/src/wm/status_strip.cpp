// The status line of a top-level window: one line of text under its menu bar, laid
// out by the host like the menu bar, so the client area keeps to what lies below.
#include <QLabel>

#include "text.h"
#include "widgets.h"
#include "wm.h"

namespace platform {

namespace wm {

void MakeStatusStrip(Window& w, const std::string& text) {
    auto* label = new QLabel(w.host);
    label->setObjectName("krvn_status_strip");
    label->setTextFormat(Qt::PlainText);   // a file name is never markup
    label->setContentsMargins(6, 1, 6, 1);
    label->setAutoFillBackground(true);
    w.statusStrip = label;
    // Placed (one line of its font high, which the start-up readers measure) and
    // shown before it has its text: the first text given to a widget may wait for
    // the session bus that the start-up readers are connecting (startup_readers.cpp).
    LayoutHost(w);
    label->show();
    label->setText(ToQt(text));
}

}  // namespace wm

using namespace wm;

bool SetWindowStatusText(Hwnd hwnd, const std::string& text) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->host || w->IsChild()) return false;
    auto* label = static_cast<QLabel*>(w->statusStrip);
    if (!label && w->creating) {
        w->statusTextOnCreate = text;
        return true;
    }
    if (!label) {
        MakeStatusStrip(*w, text);
        ReportGeometry(hwnd);
        return true;
    }
    if (label->text() != ToQt(text)) label->setText(ToQt(text));
    return true;
}

std::string GetWindowStatusText(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (w && w->statusTextOnCreate) return *w->statusTextOnCreate;
    if (!w || !w->statusStrip) return std::string();
    return FromQt(static_cast<QLabel*>(w->statusStrip)->text());
}

}  // namespace platform
