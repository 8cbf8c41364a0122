// A window's own scroll bars (SB_HORZ, SB_VERT) and scroll-bar controls (SB_CTL):
// ranges and positions set by the program. A bar of range 0..0 is hidden and the
// client area takes its room.
#include <algorithm>

#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

// The state of the bar addressed by (hwnd, bar): a window's own bar, or the
// control's state for SB_CTL.
ScrollBarState* BarState(Hwnd hwnd, int bar) {
    Window* w = FindWindow(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) return w->bars[0].bar ? &w->bars[0] : nullptr;
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &w->bars[bar];
}

void ShowBar(Window& w, int bar, bool shown) {
    if (w.bars[bar].shown == shown) return;
    w.bars[bar].shown = shown;
    if (shown) BarWidget(w, bar);
    LayoutHost(w, false);
    ReportGeometry(w.hwnd);
}

// The bar's widget shows the state: a control's at once, a window's own bars when Qt
// next runs (a slide change hides them and shows them again, which the screen need
// not see).
void ShowBarState(Hwnd hwnd, int bar, ScrollBarState& s) {
    if (!s.bar) return;
    s.bar->programPos = s.pos;
    if (bar != SB_CTL) {
        if (Window* w = FindWindow(hwnd)) ApplyLayoutLater(*w);
        return;
    }
    s.bar->setRange(std::min(s.minPos, s.maxPos), std::max(s.minPos, s.maxPos));
    s.bar->setValue(s.pos);
}

}  // namespace

// A window's own bar gets its widget when it is first shown (or pressed by a test):
// most windows never show one, and the first scroll bar made costs the style's
// set-up for it, which would otherwise come before the main window shows.
WindowScrollBar* BarWidget(Window& w, int bar) {
    ScrollBarState& s = w.bars[bar];
    if (s.bar || !w.host) return s.bar;
    s.bar = new WindowScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w.hwnd, 0, w.host);
    s.bar->setRange(std::min(s.minPos, s.maxPos), std::max(s.minPos, s.maxPos));
    s.bar->programPos = s.pos;
    s.bar->setValue(s.pos);
    s.bar->setVisible(false);   // LayoutHost places it and shows it when it is shown
    return s.bar;
}

void CreateWindowScrollBars(Window& w) {
    if (!w.host) return;
    for (int bar : {SB_HORZ, SB_VERT}) {
        // A window made with a bar starts with the range 0..100, as on the original platform.
        const bool wanted = (w.style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
        w.bars[bar].minPos = 0;
        w.bars[bar].maxPos = wanted ? 100 : 0;
        w.bars[bar].shown = wanted;
        if (wanted) BarWidget(w, bar);
    }
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

int SetScrollPos(Hwnd hwnd, int bar, int pos, bool) {
    ScrollBarState* s = BarState(hwnd, bar);
    if (!s) return 0;
    const int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->minPos, s->maxPos), std::max(s->minPos, s->maxPos));
    ShowBarState(hwnd, bar, *s);
    return old;
}

int GetScrollPos(Hwnd hwnd, int bar) {
    ScrollBarState* s = BarState(hwnd, bar);
    return s ? s->pos : 0;
}

void SetScrollRange(Hwnd hwnd, int bar, int minPos, int maxPos, bool) {
    ScrollBarState* s = BarState(hwnd, bar);
    if (!s) return;
    s->minPos = minPos;
    s->maxPos = maxPos;
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    ShowBarState(hwnd, bar, *s);
    if (bar != SB_CTL) {
        Window* w = FindWindow(hwnd);
        if (w) ShowBar(*w, bar, minPos != maxPos);
    }
}

void GetScrollRange(Hwnd hwnd, int bar, int& minPos, int& maxPos) {
    ScrollBarState* s = BarState(hwnd, bar);
    minPos = s ? s->minPos : 0;
    maxPos = s ? s->maxPos : 0;
}

}  // namespace platform
