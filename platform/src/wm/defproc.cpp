// The default handling of window messages (DefWindowProc).
#include "platform/gdi.h"
#include "widgets.h"
#include "wm.h"

namespace platform {

using namespace wm;

// Supplies the fallback answer for messages a window's own procedure passes on; the dialog
// procedure ends here too. Some messages are turned into others sent back through SendMessage, so
// the window's procedure sees them first: SC_CLOSE becomes WM_CLOSE, and a position change becomes
// WM_MOVE followed by WM_SIZE. An unknown window or an unhandled message yields 0.
LResult DefWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(hwnd, ps);
        EndPaint(hwnd, ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Returning 0 reports that nothing was erased, either for lack of a class brush or of a
        // surface.
        if (!w->background || !wParam) return 0;
        Rect rc;
        GetClientRect(hwnd, rc);
        FillRect(static_cast<Hdc>(wParam), rc, w->background);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing, so 0xF012 counts as 0xF010.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // Moves and resizes become WM_MOVE and WM_SIZE here, as the program expects
        // them from the default handling.
        Rect client;
        GetClientRect(hwnd, client);
        Point origin{0, 0};
        // A child reports its position as given in the WindowPos, a top-level window its client
        // origin on the screen.
        if (w->IsChild()) {
            const auto* wp = reinterpret_cast<const WindowPos*>(lParam);
            if (wp) origin = Point{wp->x, wp->y};
        } else {
            ClientToScreen(hwnd, origin);
        }
        SendMessage(hwnd, WM_MOVE, 0, PointParam(origin.x, origin.y));
        // The WM_MOVE handler may have destroyed the window, so the pointer is looked up again.
        w = FindWindow(hwnd);
        if (!w) return 0;
        const WParam kind = w->state == ShowState::Minimized   ? SIZE_MINIMIZED
                            : w->state == ShowState::Maximized ? SIZE_MAXIMIZED
                                                               : SIZE_RESTORED;
        if (w->client) w->clientSize = ClientSize(*w);
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELONG(static_cast<std::uint16_t>(client.width()), static_cast<std::uint16_t>(client.height())));
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->classCursor) {
            SetCursor(w->classCursor);
            return 1;
        }
        return 0;
    case WM_GETTEXT: {
        // lParam carries a std::string pointer, not a character buffer; wParam still counts the
        // terminating zero, so 6 yields at most 5 characters.
        auto* out = reinterpret_cast<std::string*>(lParam);
        if (!out) return 0;
        *out = w->text.substr(0, wParam > 0 ? wParam - 1u : 0u);
        return static_cast<LResult>(out->size());
    }
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const std::string*>(lParam);
        return SetWindowText(hwnd, text ? *text : std::string()) ? 1 : 0;
    }
    default:
        return 0;
    }
}

}  // namespace platform
