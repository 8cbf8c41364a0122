// The toolbox and the preview toolbox: their creation from a layout, their
// window procedures, and the fitting of the frame around the cells.
#include <map>
#include <optional>
#include <string>

#include "app/settings.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "toolbox/layout.h"
#include "toolbox/toolbox.h"

namespace toolbox {
namespace {

constexpr std::size_t kNameChars = 40;
constexpr std::uint32_t kToolboxStyle = platform::WS_POPUP | platform::WS_CAPTION;
constexpr std::uint32_t kButtonStyle = platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_OWNERDRAW;

// What a preview shows, handed to its creation.
struct PreviewSource {
    std::vector<std::uint16_t> ids;
    std::uint16_t orientation = 0;
};

struct Cells {
    int width = 0;
    int height = 0;
};
// The cell grid of every toolbox window, so its frame can be fitted around it
// whatever frame the window manager draws.
std::map<platform::Hwnd, Cells> g_cells;
bool g_fitting = false;

// The layout the toolbox shows now; nothing when a user-defined list cannot be
// read (the layout then falls back to horizontal for the next creation).
std::optional<ToolboxLayout> CurrentLayout() {
    app::AppState& s = app::State();
    if (s.toolBoxConf == 1) return FixedLayout(true);
    if (s.toolBoxConf != 2) return FixedLayout(false);
    const auto ids = app::ReadUserToolboxList(s.userToolboxList);
    if (!ids) {
        s.toolBoxConf = 0;
        return std::nullopt;
    }
    const bool vertical = s.userToolConfig != 0;
    return UserLayout(*ids, vertical, vertical, vertical ? resources::kVerticalCaption : resources::kToolboxCaption);
}

ToolboxLayout PreviewLayout(const PreviewSource& source) {
    const bool vertical = source.orientation == 1;
    return UserLayout(source.ids, vertical, source.orientation != 0,
                      vertical ? resources::kVerticalCaption : resources::kPreviewCaption);
}

void MakeButtons(platform::Hwnd window, const ToolboxLayout& layout) {
    for (const ButtonCell& b : layout.buttons) {
        platform::CreateWindow("button", "", kButtonStyle, b.x, b.y, kCell, kCell, window, b.id, app::State().instance);
        NameButton(window, b.id);
    }
    g_cells[window] = {layout.cellsWidth, layout.cellsHeight};
}

// The client area becomes exactly the cell grid: the outer size is the grid plus
// the frame this window really has.
void FitFrameToCells(platform::Hwnd window) {
    const auto it = g_cells.find(window);
    if (it == g_cells.end() || g_fitting) return;
    platform::Rect client, outer;
    platform::GetClientRect(window, client);
    platform::GetWindowRect(window, outer);
    if (client.width() == it->second.width && client.height() == it->second.height) return;
    const int frameWidth = outer.width() - client.width();
    const int frameHeight = outer.height() - client.height();
    g_fitting = true;
    platform::SetWindowPos(window, 0, 0, 0, it->second.width + frameWidth, it->second.height + frameHeight,
                           platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    g_fitting = false;
}

platform::Hwnd MakeWindow(int classString, const ToolboxLayout& layout, platform::Hwnd owner, int x, int y,
                          platform::LParam createParam) {
    const platform::Hinstance instance = app::State().instance;
    std::string className, caption;
    if (platform::LoadString(instance, classString, className, kNameChars) == 0) return 0;
    if (platform::LoadString(instance, layout.captionString, caption, kNameChars) == 0) return 0;
    const platform::Hwnd window = platform::CreateWindow(className, caption, kToolboxStyle, x, y, layout.designWidth,
                                                         layout.designHeight, owner, 0, instance, createParam);
    if (!window) return 0;
    platform::ShowWindow(window, platform::SW_SHOWNORMAL);
    // The frame is known once the window is shown.
    FitFrameToCells(window);
    platform::UpdateWindow(window);
    return window;
}

void Paint(platform::Hwnd window) {
    platform::PaintStruct ps;
    platform::BeginPaint(window, ps);
    platform::EndPaint(window, ps);
}

// What the function keys do in the main window, done from the toolbox.
void ForwardKey(platform::WParam key, platform::LParam lParam) {
    app::AppState& s = app::State();
    const platform::Hwnd main = s.mainWindow;
    switch (key) {
    case platform::VK_F1: platform::SendMessage(main, platform::WM_KEYUP, key, lParam); break;
    case platform::VK_F2: platform::SendMessage(main, platform::WM_COMMAND, 32, 0); break;
    case platform::VK_F3: platform::SendMessage(main, platform::WM_COMMAND, 10, 0); break;
    case platform::VK_F4: platform::SendMessage(main, platform::WM_COMMAND, 12, 0); break;
    case platform::VK_F6:
        if (s.presentation.isOpen()) {
            s.presentation.currentSlide = 0;
            platform::SendMessage(main, platform::WM_COMMAND, 30, 0);
            platform::SendMessage(main, platform::WM_COMMAND, 16, 0);
        }
        break;
    default: break;
    }
}

// The toolbox's position is kept for the next one, also across runs.
void StorePosition(platform::Hwnd window) {
    app::AppState& s = app::State();
    platform::Rect r;
    platform::GetWindowRect(window, r);
    platform::WritePrivateProfileInt(app::kWindowSection, "ToolsX", r.left, s.settingsPath);
    platform::WritePrivateProfileInt(app::kWindowSection, "ToolsY", r.top, s.settingsPath);
    s.toolsX = r.left;
    s.toolsY = r.top;
}

}  // namespace

void RegisterToolboxClasses(platform::Hinstance instance) {
    for (const auto& [nameString, proc] : {std::pair{resources::kToolClassName, &TOOLWNDPROC},
                                           std::pair{resources::kPreviewClassName, &PREWNDPROC}}) {
        platform::WndClass wc;
        if (platform::LoadString(instance, nameString, wc.className, kNameChars) == 0) continue;
        wc.proc = proc;
        wc.instance = instance;
        wc.cursor = platform::LoadCursor(0, platform::IDC_ARROW);
        wc.background = platform::GetStockObject(platform::LTGRAY_BRUSH);
        platform::RegisterClass(wc);   // a toolbox class that cannot be had only costs its toolbox
    }
}

platform::Hwnd CreateToolbox(platform::Hwnd owner, platform::Hinstance, int x, int y) {
    app::AppState& s = app::State();
    const std::optional<ToolboxLayout> layout = CurrentLayout();
    if (!layout) return 0;
    const platform::Hwnd window = MakeWindow(resources::kToolClassName, *layout, owner, x, y, 0);
    if (!window && s.toolBoxConf == 2) s.toolBoxConf = 0;
    return window;
}

platform::Hwnd CreatePreviewToolbox(platform::Hwnd ownerDialog, int x, int y, platform::Hglobal workingList,
                                    std::uint16_t workingOrientation) {
    const auto ids = app::ReadUserToolboxList(workingList);
    if (!ids) return 0;
    PreviewSource source{*ids, workingOrientation};
    return MakeWindow(resources::kPreviewClassName, PreviewLayout(source), ownerDialog, x, y,
                      reinterpret_cast<platform::LParam>(&source));
}

platform::LResult TOOLWNDPROC(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                              platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
    case WM_CREATE: {
        const std::optional<ToolboxLayout> layout = CurrentLayout();
        if (!layout) return -1;
        MakeButtons(window, *layout);
        return 0;
    }
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // A frame drawn later by the window manager must not cut the cells.
        if (msg == WM_WINDOWPOSCHANGED || wParam == SIZE_RESTORED) FitFrameToCells(window);
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_CLOSE:
        StorePosition(window);
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_DESTROY:
        g_cells.erase(window);
        if (app::State().toolboxWindow == window) app::State().toolboxWindow = 0;
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_DRAWITEM:
        if (lParam) PaintPictureButton(window, *reinterpret_cast<const DrawItemStruct*>(lParam));
        return 1;
    case WM_KEYUP:
        ForwardKey(wParam, lParam);
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_COMMAND:
        // Every notification of a button forwards its command (a double click twice).
        if (IsToolboxCommand(wParam)) return SendMessage(app::State().mainWindow, WM_COMMAND, wParam, 0);
        return DefWindowProc(window, msg, wParam, lParam);
    default:
        return DefWindowProc(window, msg, wParam, lParam);
    }
}

platform::LResult PREWNDPROC(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
    case WM_CREATE:
        if (!lParam) return -1;
        MakeButtons(window, PreviewLayout(*reinterpret_cast<const PreviewSource*>(lParam)));
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // A frame drawn later by the window manager must not cut the cells.
        if (msg == WM_WINDOWPOSCHANGED || wParam == SIZE_RESTORED) FitFrameToCells(window);
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_DESTROY:
        g_cells.erase(window);
        return DefWindowProc(window, msg, wParam, lParam);
    case WM_DRAWITEM:
        if (lParam) PaintPictureButton(window, *reinterpret_cast<const DrawItemStruct*>(lParam));
        return 1;
    default:
        return DefWindowProc(window, msg, wParam, lParam);
    }
}

}  // namespace toolbox
