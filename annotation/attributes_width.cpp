// "Line Width" (dialog 57): the pen width set between 1 and 10 with a scroll bar,
// shown as a number and as a line in the current tool's colour.
#include <algorithm>

#include "app/shell.h"
#include "annotation/attributes.h"
#include "annotation/attributes_samples.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace annotation {
namespace {

constexpr int kSampleLeft = 60;
constexpr int kSampleRight = 200;

struct LineWidthDialog {
    int width = kMinLineWidth;
    platform::Rect client;
};
LineWidthDialog g_dialog;

// Half the client height, raised by 30 and by half the width. For small client
// heights the line may fall outside the client area; it is then simply not seen.
int SampleY() { return g_dialog.client.height() / 2 - 30 - g_dialog.width / 2; }

void DrawSample(platform::Hdc hdc) {
    samples::DrawLineSample(hdc, kSampleLeft, kSampleRight, SampleY(), g_dialog.width, samples::EditedRow().color);
}

platform::Hwnd Bar(platform::Hwnd dialog) { return platform::GetDlgItem(dialog, kWidthScrollBar); }

void Open(platform::Hwnd dialog, platform::LParam width) {
    platform::ShowWindow(dialog, platform::SW_SHOW);
    g_dialog.width = static_cast<std::int16_t>(width);
    platform::GetClientRect(dialog, g_dialog.client);
    platform::SetScrollRange(Bar(dialog), platform::SB_CTL, kMinLineWidth, kMaxLineWidth, false);
    platform::SetScrollPos(Bar(dialog), platform::SB_CTL, g_dialog.width, true);
    platform::SetDlgItemInt(dialog, kWidthNumber, g_dialog.width, true);
    samples::DialogSurface surface(dialog);
    DrawSample(surface.hdc());
}

void Scroll(platform::Hwnd dialog, platform::WParam request, platform::LParam lParam) {
    switch (request) {
    case platform::SB_LINELEFT:
        if (g_dialog.width <= kMinLineWidth) return;
        --g_dialog.width;
        break;
    case platform::SB_LINERIGHT:
        if (g_dialog.width >= kMaxLineWidth) return;
        ++g_dialog.width;
        break;
    case platform::SB_THUMBPOSITION:
    case platform::SB_THUMBTRACK:
        // The bar's range is 1..10; a position from elsewhere is kept within it.
        g_dialog.width =
            std::clamp<int>(static_cast<std::int16_t>(platform::LOWORD(lParam)), kMinLineWidth, kMaxLineWidth);
        break;
    default:
        break;   // page steps and the end of scrolling leave the width
    }
    platform::InvalidateRect(dialog, nullptr, true);
    platform::SetScrollPos(Bar(dialog), platform::SB_CTL, g_dialog.width, true);
    platform::SetDlgItemInt(dialog, kWidthNumber, g_dialog.width, true);
    samples::DialogSurface surface(dialog);
    DrawSample(surface.hdc());
}

void Paint(platform::Hwnd dialog) {
    platform::PaintStruct paint;
    samples::DialogSurface surface(dialog, paint);
    DrawSample(surface.hdc());
}

}  // namespace

platform::LResult LINEWIDTHPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                platform::LParam lParam) {
    switch (msg) {
    case platform::WM_INITDIALOG:
        Open(dialog, lParam);
        return 1;
    case platform::WM_CTLCOLOR:
        return app::LightGreyColours(wParam, lParam);
    case platform::WM_HSCROLL:
        Scroll(dialog, wParam, lParam);
        return 1;
    case platform::WM_PAINT:
        Paint(dialog);
        return 1;
    case platform::WM_COMMAND:
        if (wParam == platform::IDOK) {
            platform::EndDialog(dialog, g_dialog.width);
            return 1;
        }
        if (wParam == platform::IDCANCEL) {
            platform::EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace annotation
