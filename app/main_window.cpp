// MAINWNDPROC: which message of the main window is handled where, the painting
// model (all drawing in the erase-background handling) and the control colours.
#include "app/main_window.h"

#include "annotation/tools.h"
#include "app/handlers.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "protocol/receive.h"

namespace app {
namespace {

constexpr platform::ColorRef kLightGrey = platform::RGB(192, 192, 192);

// The default handling runs first because it fills the background with the class brush; in the
// other order that fill would cover the slide just drawn.
platform::LResult OnEraseBackground(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam) {
    platform::DefWindowProc(window, platform::WM_ERASEBKGND, wParam, lParam);
    presentation::RepaintView(window);
    return 0;
}

// The high word of lParam tells the kind of control and wParam carries its device context. Only
// message boxes are coloured here; the rest keep the default colours.
platform::LResult OnControlColor(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam) {
    if (platform::HIWORD(lParam) != platform::CTLCOLOR_MSGBOX)
        return platform::DefWindowProc(window, platform::WM_CTLCOLOR, wParam, lParam);
    // Text is drawn on the same grey as the brush returned below, or each line would stand on a
    // patch of another colour. The brush is a stock object, so nobody has to delete it.
    platform::SetBkColor(static_cast<platform::Hdc>(wParam), kLightGrey);
    return platform::GetStockObject(platform::LTGRAY_BRUSH);
}

}  // namespace

void TakeFocus(platform::Hwnd window) {
    if (platform::IsWindowEnabled(window)) platform::SetFocus(window);
}

// Each case either returns its handler's result, which ends the message, or passes the message on
// to the default procedure afterwards. Where lParam carries a pointer, it is checked for zero
// before it is dereferenced.
platform::LResult MAINWNDPROC(platform::Hwnd window, platform::Message message, platform::WParam wParam,
                              platform::LParam lParam) {
    using namespace platform;
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, wParam, lParam);
    // OnClose finishes with the default handling, which destroys the window; that brings
    // WM_DESTROY, where OnDestroy posts the quit message that ends the loop.
    case WM_CLOSE:
        return OnClose(window, wParam, lParam);
    case WM_DESTROY:
        return OnDestroy(window, wParam, lParam);
    case WM_ERASEBKGND:
        return OnEraseBackground(window, wParam, lParam);
    case WM_CTLCOLOR:
        return OnControlColor(window, wParam, lParam);
    case WM_QUERYNEWPALETTE:
        presentation::RepaintView(window);
        return 0;
    case WM_PALETTECHANGED:
        // A change the main window caused itself needs no repaint.
        if (wParam == window) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_COMMAND:
        return OnCommand(window, wParam, lParam);
    case WM_KEYUP:
        OnKeyUp(window, wParam);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DROPFILES:
        // Here lParam points to a vector of paths, not to a drop handle.
        if (lParam != 0) OnDropFiles(window, *reinterpret_cast<const std::vector<std::string>*>(lParam));
        return 0;
    case WM_KEYDOWN:
        // A key that scrolls stops here; any other key still gets its default handling.
        if (OnScrollKey(window, wParam)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Both wheel messages share one handler, and the flag tells it whether the wheel itself
        // was the sideways one.
        OnWheel(window, message == WM_MOUSEHWHEEL, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(window, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        if (lParam == 0) return 0;
        return OnWindowPosChanged(window, *reinterpret_cast<const WindowPos*>(lParam));
    case WM_HSCROLL:
        OnScroll(window, SB_HORZ, wParam, lParam);
        return 0;
    case WM_VSCROLL:
        OnScroll(window, SB_VERT, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // The test is whether there is a result, not what it is: a result of 0 still ends the
        // message, and only an empty one lets the default procedure see the mouse event.
        if (const auto result = annotation::OnMouse(window, message, lParam)) return *result;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_COMMNOTIFY:
        protocol::OnCommNotify(window, wParam, lParam);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_USER:
        // The bytes are read through lParam, with wParam handed on beside it.
        if (lParam != 0) protocol::ReceivePeerBytes(window, wParam, reinterpret_cast<const std::uint8_t*>(lParam));
        return DefWindowProc(window, message, wParam, lParam);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace app
