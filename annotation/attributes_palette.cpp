// "Palette" (dialog 58): the 256 entries of the current palette as a grid; a press
// of the left button anywhere in the dialog picks the colour shown under the mouse.
#include <string>

#include "app/shell.h"
#include "annotation/attributes.h"
#include "annotation/attributes_samples.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace annotation {
namespace {

constexpr platform::Point kIconAt{52, 62};
constexpr platform::Rect kSwatchRect{55, 65, 81, 91};

// The grid: 32 columns by 8 rows over 265 x 120 pixels from (154, 32).
constexpr int kGridLeft = 154;
constexpr int kGridTop = 32;
constexpr int kGridWidth = 265;
constexpr int kGridHeight = 120;
constexpr int kColumns = 32;
constexpr int kRows = 8;

struct PaletteDialog {
    platform::ColorRef picked = 0;
    platform::Hicon icon = 0;
    bool capturing = false;
};
PaletteDialog g_dialog;

// The far edge of cell n of count over span pixels, from the grid's origin. The
// extra pixel makes up for the fill that stops short where an outline would be.
int FarEdge(int n, int count, int span) { return span * (n + 1) / count + 1; }

void DrawGrid(platform::Hdc hdc) {
    const platform::Hgdiobj previousPen = platform::SelectObject(hdc, platform::GetStockObject(platform::NULL_PEN));
    int top = 0;
    for (int i = 0; i < kRows; ++i) {
        const int bottom = FarEdge(i, kRows, kGridHeight);
        int left = 0;
        for (int j = 0; j < kColumns; ++j) {
            const int right = FarEdge(j, kColumns, kGridWidth);
            const platform::Hbrush brush =
                platform::CreateSolidBrush(platform::PALETTEINDEX(static_cast<std::uint16_t>(kColumns * i + j)));
            const platform::Hgdiobj previousBrush = platform::SelectObject(hdc, brush);
            platform::Rectangle(hdc, kGridLeft + left, kGridTop + top, kGridLeft + right, kGridTop + bottom);
            platform::SelectObject(hdc, previousBrush);
            platform::DeleteObject(brush);
            left = right;
        }
        top = bottom;
    }
    platform::SelectObject(hdc, previousPen);
}

void DrawIconAndSwatch(platform::Hdc hdc) {
    if (g_dialog.icon) platform::DrawIcon(hdc, kIconAt.x, kIconAt.y, g_dialog.icon);
    samples::FillSwatch(hdc, kSwatchRect, g_dialog.picked);
}

void FreeIcon() {
    if (g_dialog.icon) platform::DestroyIcon(g_dialog.icon);
    g_dialog.icon = 0;
}

void EndCapture() {
    if (!g_dialog.capturing) return;
    platform::ReleaseCapture();
    g_dialog.capturing = false;
}

void Open(platform::Hwnd dialog) {
    platform::ShowWindow(dialog, platform::SW_SHOW);
    FreeIcon();
    g_dialog.icon = platform::LoadIcon(app::State().instance, std::to_string(resources::kColorSampleIcon));
    g_dialog.picked = samples::EditedRow().color;
    g_dialog.capturing = false;
    samples::DialogSurface surface(dialog);
    samples::FillSwatch(surface.hdc(), kSwatchRect, g_dialog.picked);
}

void Paint(platform::Hwnd dialog) {
    platform::PaintStruct paint;
    samples::DialogSurface surface(dialog, paint);
    DrawIconAndSwatch(surface.hdc());
    DrawGrid(surface.hdc());
}

// The colour the display shows under the mouse, wherever in the client area it is.
void Pick(platform::Hwnd dialog, platform::LParam lParam) {
    platform::SetCapture(dialog);
    g_dialog.capturing = true;
    samples::DialogSurface surface(dialog);
    const int x = static_cast<std::int16_t>(platform::LOWORD(lParam));
    const int y = static_cast<std::int16_t>(platform::HIWORD(lParam));
    const platform::ColorRef shown = platform::GetPixel(surface.hdc(), x, y);
    if (shown == platform::CLR_INVALID) return;   // not a point of the client area
    g_dialog.picked = shown;
    samples::FillSwatch(surface.hdc(), kSwatchRect, shown);
}

}  // namespace

platform::LResult PALETTEPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                              platform::LParam lParam) {
    switch (msg) {
    case platform::WM_INITDIALOG:
        Open(dialog);
        return 1;
    case platform::WM_CTLCOLOR:
        return app::LightGreyColours(wParam, lParam);
    case platform::WM_PAINT:
        Paint(dialog);
        return 1;
    case platform::WM_WINDOWPOSCHANGED: {
        samples::DialogSurface surface(dialog);
        DrawIconAndSwatch(surface.hdc());
        return 0;
    }
    case platform::WM_LBUTTONDOWN:
        Pick(dialog, lParam);
        return 1;
    case platform::WM_LBUTTONUP:
        EndCapture();
        return 1;
    case platform::WM_COMMAND:
        if (wParam == platform::IDOK) {
            samples::EditedRow().color = g_dialog.picked;
            FreeIcon();
            EndCapture();
            platform::EndDialog(dialog, 1);
            return 1;
        }
        if (wParam == platform::IDCANCEL) {
            FreeIcon();
            EndCapture();
            platform::EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    case platform::WM_DESTROY:
        FreeIcon();
        EndCapture();
        return 0;
    default:
        return 0;
    }
}

}  // namespace annotation
