// What the three tool attribute dialogs share: the row they edit, surfaces with
// the current palette, and the colour swatch and line sample they paint into the
// black interior of the sample icons.
#pragma once

#include "app/state.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace annotation::samples {

inline constexpr platform::ColorRef kLightGrey = platform::RGB(192, 192, 192);
inline constexpr platform::ColorRef kBlack = platform::RGB(0, 0, 0);

// The row of the tool table the dialogs edit: the current tool's.
app::ToolSettings& EditedRow();

// A surface of the dialog with the current palette selected and realised; the
// palette is put back and the surface given back when it goes. With a paint
// structure it is the paint's surface (BeginPaint and EndPaint).
class DialogSurface {
public:
    explicit DialogSurface(platform::Hwnd dialog);
    DialogSurface(platform::Hwnd dialog, platform::PaintStruct& paint);
    ~DialogSurface();
    DialogSurface(const DialogSurface&) = delete;
    DialogSurface& operator=(const DialogSurface&) = delete;
    platform::Hdc hdc() const { return hdc_; }

private:
    void SelectCurrentPalette();

    platform::Hwnd dialog_;
    platform::PaintStruct* paint_ = nullptr;
    platform::Hdc hdc_ = 0;
    platform::Hpalette previousPalette_ = 0;
    bool paletteSelected_ = false;
};

// Fills rectangle r with a solid brush of colour.
void FillSwatch(platform::Hdc hdc, const platform::Rect& r, platform::ColorRef colour);
// A straight line from (x1, y) to (x2, y) with a solid pen of width and colour; the
// previous pen is put back and the pen deleted.
void DrawLineSample(platform::Hdc hdc, int x1, int x2, int y, int width, platform::ColorRef colour);

}  // namespace annotation::samples
