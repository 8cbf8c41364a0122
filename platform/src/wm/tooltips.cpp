// Tool tips: the name a window (a picture button) shows while the mouse rests on it.
#include "text.h"
#include "wm.h"

namespace platform {

using namespace wm;

bool SetToolTip(Hwnd hwnd, const std::string& text) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return false;
    w->frame->setToolTip(ToQt(text));
    // A toolbox is seldom the active window: its tips show all the same.
    w->frame->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    return true;
}

std::string GetToolTip(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return std::string();
    return FromQt(w->frame->toolTip());
}

}  // namespace platform
