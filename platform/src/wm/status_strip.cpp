// The status line of a top-level window: one line of text under its menu bar, laid
// out by the host like the menu bar, so the client area keeps to what lies below.
#include <QLabel>

#include "text.h"
#include "widgets.h"
#include "wm.h"

namespace platform {

using namespace wm;

bool SetWindowStatusText(Hwnd hwnd, const std::string& text) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->host || w->IsChild()) return false;
    auto* label = static_cast<QLabel*>(w->statusStrip);
    if (!label) {
        label = new QLabel(w->host);
        label->setObjectName("krvn_status_strip");
        label->setContentsMargins(6, 1, 6, 1);
        label->setAutoFillBackground(true);
        w->statusStrip = label;
        label->setText(ToQt(text));
        label->show();
        LayoutHost(*w);
        ReportGeometry(hwnd);
        return true;
    }
    if (label->text() != ToQt(text)) label->setText(ToQt(text));
    return true;
}

std::string GetWindowStatusText(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->statusStrip) return std::string();
    return FromQt(static_cast<QLabel*>(w->statusStrip)->text());
}

}  // namespace platform
