// Surfaces, swatches and line samples of the tool attribute dialogs.
#include "annotation/attributes_samples.h"

#include "annotation/tools.h"

namespace annotation::samples {

// Gives the tool dialogs the row they edit, a drawing surface and two small painters. EditedRow
// looks the row up anew on each call, and any tool but Draw gets the Pointer's. A DialogSurface
// holds its device context for its own scope, so drawing has to happen while it lives.
app::ToolSettings& EditedRow() {
    app::AppState& s = app::State();
    return s.toolTable[s.currentTool == kDrawTool ? kDrawTool : kPointerTool];
}

DialogSurface::DialogSurface(platform::Hwnd dialog) : dialog_(dialog), hdc_(platform::GetDC(dialog)) {
    SelectCurrentPalette();
}

DialogSurface::DialogSurface(platform::Hwnd dialog, platform::PaintStruct& paint)
    : dialog_(dialog), paint_(&paint), hdc_(platform::BeginPaint(dialog, paint)) {
    SelectCurrentPalette();
}

void DialogSurface::SelectCurrentPalette() {
    const platform::Hpalette palette = app::State().currentPalette;
    // Without a surface or a palette paletteSelected_ stays false, and the destructor puts no
    // palette back.
    if (!hdc_ || !palette) return;
    previousPalette_ = platform::SelectPalette(hdc_, palette, false);
    platform::RealizePalette(hdc_);
    paletteSelected_ = true;
}

DialogSurface::~DialogSurface() {
    if (!hdc_) return;
    // The old palette returns before the context is given up, while hdc_ is still valid.
    if (paletteSelected_) platform::SelectPalette(hdc_, previousPalette_, false);
    if (paint_)
        platform::EndPaint(dialog_, *paint_);
    else
        platform::ReleaseDC(dialog_, hdc_);
}

void FillSwatch(platform::Hdc hdc, const platform::Rect& r, platform::ColorRef colour) {
    const platform::Hbrush brush = platform::CreateSolidBrush(colour);
    if (!brush) return;
    platform::FillRect(hdc, r, brush);
    platform::DeleteObject(brush);
}

void DrawLineSample(platform::Hdc hdc, int x1, int x2, int y, int width, platform::ColorRef colour) {
    const platform::Hpen pen = platform::CreatePen(platform::PS_SOLID, width, colour);
    if (!pen) return;
    const platform::Hgdiobj previous = platform::SelectObject(hdc, pen);
    platform::MoveTo(hdc, x1, y);
    // LineTo leaves out the end point: from 210 to 220 a pen of width 1 covers 210 to 219.
    platform::LineTo(hdc, x2, y);
    platform::SelectObject(hdc, previous);
    platform::DeleteObject(pen);
}

}  // namespace annotation::samples
