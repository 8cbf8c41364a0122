// Internal contract between the platform's window manager (windows, dialogs,
// controls) and its drawing layer (surfaces, objects, palettes). Not for use
// outside platform/.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <span>

#include "platform/gdi.h"
#include "platform/types.h"

class QWidget;

namespace platform::detail {

// ---- provided by the window manager ----

// The image that holds what a window (or an owner-drawn control) shows in its
// client area; nullptr for an unknown window. Its size is the client size.
QImage* BackingImage(Hwnd hwnd);
// Tells the window manager that pixels of hwnd's backing image changed, so the
// screen shows them (this is not an invalidation: no WM_PAINT follows).
void BackingChanged(Hwnd hwnd, const QRect& rect);
// The Qt widget that shows hwnd (its client area), or nullptr.
QWidget* ClientWidget(Hwnd hwnd);
// Sends WM_PALETTECHANGED (word parameter = realizer) to every top-level window.
void BroadcastPaletteChanged(Hwnd realizer);
// The window that owns the foreground (active top-level window, or 0).
Hwnd ForegroundWindow();

// ---- provided by the drawing layer ----

// A surface that draws into image (clipped to clip, in image coordinates) on behalf
// of window hwnd (0 for none). Drawing reports changed pixels with BackingChanged
// when hwnd is nonzero. The image must outlive the surface.
Hdc CreateImageSurface(QImage* image, Hwnd hwnd, const QRegion& clip);
// Releases a surface made by CreateImageSurface (the objects selected into it stay).
void DestroyImageSurface(Hdc hdc);
// The colour a brush paints with on hdc (palette-index colours resolved through the
// palette selected into hdc), for the window manager's own fills.
QColor BrushColor(Hdc hdc, Hbrush brush);
// The colour a ColorRef stands for on hdc.
QColor ResolveColor(Hdc hdc, ColorRef color);
// A device bitmap's pixels (nullptr for an unknown handle).
QImage* BitmapImage(Hbitmap bitmap);
// Drops every drawing object and surface (ShutdownPlatform).
void ResetDrawingLayer();

}  // namespace platform::detail
