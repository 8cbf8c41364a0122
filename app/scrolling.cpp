// Scrolling as desktop programs scroll: the mouse wheel (Shift for sideways), the
// arrow keys, Page Up and Page Down, Home and End. Each becomes the request the
// window's own scroll bar would send, so it moves the slide and reaches the peer
// exactly as a click on the bar does.
#include "app/handlers.h"
#include "platform/window.h"

namespace app {
namespace {

struct KeyScroll {
    platform::WParam key;
    int bar;
    platform::WParam request;
};

// Home and End go to the ends with a thumb position: the bars' own top and bottom
// requests do not move the view.
constexpr KeyScroll kKeyScrolls[] = {
    {platform::VK_UP, platform::SB_VERT, platform::SB_LINEUP},
    {platform::VK_DOWN, platform::SB_VERT, platform::SB_LINEDOWN},
    {platform::VK_LEFT, platform::SB_HORZ, platform::SB_LINELEFT},
    {platform::VK_RIGHT, platform::SB_HORZ, platform::SB_LINERIGHT},
    {platform::VK_PRIOR, platform::SB_VERT, platform::SB_PAGEUP},
    {platform::VK_NEXT, platform::SB_VERT, platform::SB_PAGEDOWN},
    {platform::VK_HOME, platform::SB_VERT, platform::SB_TOP},
    {platform::VK_END, platform::SB_VERT, platform::SB_BOTTOM},
};

// Parts of a notch not yet turned into a line, per direction: a fine wheel or a
// touchpad moves the slide once a whole notch has come together.
int pendingTurn[2] = {0, 0};

void SendScroll(platform::Hwnd window, int bar, platform::WParam request, int position = 0) {
    const platform::Message message = bar == platform::SB_HORZ ? platform::WM_HSCROLL : platform::WM_VSCROLL;
    platform::SendMessage(window, message, request,
                          platform::MAKELONG(static_cast<std::uint16_t>(position), 0));
}

void SendToEnd(platform::Hwnd window, int bar, bool toBottom) {
    int minPos = 0, maxPos = 0;
    platform::GetScrollRange(window, bar, minPos, maxPos);
    if (maxPos <= minPos) return;   // the slide fits: nothing to scroll
    SendScroll(window, bar, platform::SB_THUMBPOSITION, toBottom ? maxPos : minPos);
}

}  // namespace

bool OnScrollKey(platform::Hwnd window, platform::WParam virtualKey) {
    for (const KeyScroll& k : kKeyScrolls) {
        if (k.key != virtualKey) continue;
        if (k.request == platform::SB_TOP || k.request == platform::SB_BOTTOM)
            SendToEnd(window, k.bar, k.request == platform::SB_BOTTOM);
        else
            SendScroll(window, k.bar, k.request);
        return true;
    }
    return false;
}

void OnWheel(platform::Hwnd window, bool sideways, platform::WParam keys, platform::LParam turnParam) {
    const int turn = static_cast<std::int16_t>(platform::LOWORD(turnParam));
    // Shift turns the wheel sideways, as in every desktop program.
    const bool horizontal = sideways != ((keys & platform::MK_SHIFT) != 0);
    // Towards the end of the slide (down, right) counts positive: the wheel turned
    // towards the user, or tilted to the right.
    const int amount = sideways ? turn : -turn;
    int& pending = pendingTurn[horizontal ? 1 : 0];
    if ((pending > 0 && amount < 0) || (pending < 0 && amount > 0)) pending = 0;   // turned back
    pending += amount;
    const int bar = horizontal ? platform::SB_HORZ : platform::SB_VERT;
    while (pending >= platform::WHEEL_DELTA || pending <= -platform::WHEEL_DELTA) {
        const bool towardsEnd = pending > 0;
        pending += towardsEnd ? -platform::WHEEL_DELTA : platform::WHEEL_DELTA;
        SendScroll(window, bar, towardsEnd ? platform::SB_LINEDOWN : platform::SB_LINEUP);
    }
}

}  // namespace app
