// The picture-button painter and the bitmap drawer: bitmap resources copied
// unscaled through a memory surface, loaded for each paint and freed right after.
#include "annotation/tools.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "toolbox/layout.h"
#include "toolbox/toolbox.h"

namespace toolbox {
namespace {

constexpr std::uint16_t kToolButton = 26;
constexpr int kPointerPicture = 212;
constexpr int kDrawPicture = 214;

// Copies bitmap unscaled from its top left corner to (x, y, width, height) of hdc.
bool CopyBitmap(platform::Hdc hdc, platform::Hbitmap bitmap, int x, int y, int width, int height) {
    const platform::Hdc memory = platform::CreateCompatibleDC(hdc);
    if (!memory) return false;
    const platform::Hgdiobj previous = platform::SelectObject(memory, bitmap);
    const bool copied = platform::BitBlt(hdc, x, y, width, height, memory, 0, 0, platform::SRCCOPY);
    platform::SelectObject(memory, previous);
    platform::DeleteDC(memory);
    return copied;
}

}  // namespace

void PaintPictureButton(platform::Hwnd, const platform::DrawItemStruct& item) {
    if (item.ctlType != platform::ODT_BUTTON) return;
    int picture = 0;
    if (item.ctlId == kToolButton) {
        const bool drawing = app::State().currentTool == annotation::kDrawTool;
        // Released after a click, before the click's command has toggled the tool:
        // the button already shows the tool the click selects.
        const bool releasing = item.itemState == platform::ODS_FOCUS && item.itemAction == platform::ODA_SELECT;
        picture = drawing != releasing ? kDrawPicture : kPointerPicture;
    } else if (const auto up = UpPictureOf(item.ctlId)) {
        picture = *up;
    } else {
        return;
    }
    if (item.itemState & platform::ODS_SELECTED) ++picture;

    const platform::Hbitmap bitmap = platform::LoadBitmap(app::State().instance, picture);
    if (!bitmap) return;
    // A change of focus alone paints nothing.
    if (item.itemAction & (platform::ODA_DRAWENTIRE | platform::ODA_SELECT))
        CopyBitmap(item.hdc, bitmap, item.rcItem.left, item.rcItem.top, item.rcItem.width(), item.rcItem.height());
    platform::DeleteObject(bitmap);
}

void DrawBitmapResource(platform::Hwnd window, platform::Hinstance instance, int id, int left, int top, int right,
                        int bottom) {
    const platform::Hbitmap bitmap = platform::LoadBitmap(instance, id);
    if (!bitmap) return;
    const platform::Hdc hdc = platform::GetDC(window);
    CopyBitmap(hdc, bitmap, left, top, right - left, bottom - top);
    platform::DeleteObject(bitmap);
    platform::ReleaseDC(window, hdc);
}

}  // namespace toolbox
