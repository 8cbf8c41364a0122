// Drawing surfaces: the surface table, image and memory surfaces, selecting objects,
// the surface's colours and modes, device capabilities (and the test seam that
// makes the display one without a palette).
#include <QGuiApplication>
#include <QScreen>

#include <utility>

#include "gdi_state.h"
#include "internal.h"
#include "platform/testing.h"

namespace platform {

namespace gdi {

namespace {

// Off only in tests (testing::SetPaletteDevice): a 16-colour display without a palette.
bool g_paletteDevice = true;

// Built on first use; the table owns the surfaces. Its handles run from 1 to 0xFFFF and skip 0, so
// 0 can report failure. A pointer from FindSurface stays good until that surface is removed, even
// as others are added.
HandleTable<Surface>& surfaces() {
    static HandleTable<Surface> table;
    return table;
}

Hdc AddSurface(Surface s) {
    s.pen = Stock(BLACK_PEN);
    s.brush = Stock(WHITE_BRUSH);
    s.font = Stock(SYSTEM_FONT);
    s.palette = Stock(DEFAULT_PALETTE);
    if (s.memory) {
        s.bitmap = DefaultBitmap();
        s.target = detail::BitmapImage(s.bitmap);
    }
    // Counted once here and dropped once in RemoveSurface: both lists must name the same slots, or
    // the selection counts drift and a pending deletion comes too early or never.
    for (Hgdiobj h : {s.pen, s.brush, s.font, s.palette, s.bitmap}) Retain(h);
    return surfaces().add(std::make_unique<Surface>(std::move(s)));
}

// Swaps the object in one slot of the surface, keeping the selection counts right.
Hgdiobj Swap(Hgdiobj& slot, Hgdiobj next) {
    const Hgdiobj previous = slot;
    // Retain comes before Release so that selecting the object already in the slot takes its count
    // from 1 to 2 and back to 1. The other order would pass through 0 and could delete an object
    // that is still selected.
    Retain(next);
    slot = next;
    Release(previous);
    return previous;
}

}  // namespace

Surface* FindSurface(Hdc hdc) { return surfaces().find(hdc); }

void RemoveSurface(Hdc hdc) {
    Surface* s = FindSurface(hdc);
    if (!s) return;
    for (Hgdiobj h : {s->pen, s->brush, s->font, s->palette, s->bitmap}) Release(h);
    surfaces().remove(hdc);
}

QImage* WritableTarget(Surface& s) {
    // The converted pixels replace the image in place, so the target pointer stays the same and
    // the next call finds RGB32 and converts nothing.
    if (s.target && !s.target->isNull() && s.target->format() != QImage::Format_RGB32) {
        *s.target = s.target->convertToFormat(QImage::Format_RGB32);
    }
    return s.target;
}

QRegion DrawableRegion(const Surface& s) {
    if (!s.target) return {};
    const QRegion whole(s.target->rect());
    // An empty clip sets no limit, but a clip wholly outside the target leaves nothing to draw in.
    // On a 100 x 80 target, a 20 x 20 clip at (90, 70) leaves 10 x 10.
    return s.clip.isEmpty() ? whole : s.clip.intersected(whole);
}

void ReportChange(const Surface& s, const QRect& changed) {
    if (s.hwnd == 0) return;
    // Works on the bounding rectangle, so the gap in a clip of two pieces counts as changed too:
    // pieces at x 0-9 and 90-99 can report all 100 columns.
    const QRect r = DrawableRegion(s).boundingRect().intersected(changed);
    if (!r.isEmpty()) detail::BackingChanged(s.hwnd, r);
}

}  // namespace gdi

using namespace gdi;

namespace detail {

Hdc CreateImageSurface(QImage* image, Hwnd hwnd, const QRegion& clip) {
    if (!image) return 0;
    Surface s;
    s.target = image;
    s.hwnd = hwnd;
    s.clip = clip;
    return AddSurface(std::move(s));
}

void DestroyImageSurface(Hdc hdc) {
    const Surface* s = FindSurface(hdc);
    if (s && !s->memory) RemoveSurface(hdc);
}

QColor BrushColor(Hdc hdc, Hbrush brush) {
    const Brush* b = Find<Brush>(brush);
    if (!b || b->hollow) return {};
    const Surface* s = FindSurface(hdc);
    // Without a surface there is no palette to look in, so the high byte is dropped: 0x01000005 is
    // taken as 0x000005.
    return s ? Resolve(*s, b->color) : ToQColor(b->color & 0x00FFFFFF);
}

QColor ResolveColor(Hdc hdc, ColorRef color) {
    const Surface* s = FindSurface(hdc);
    if (s) return Resolve(*s, color);
    Surface none;
    return Resolve(none, color);
}

void ResetDrawingLayer() {
    g_paletteDevice = true;
    // Surfaces go first, without releasing their selections one by one, since ResetObjects then
    // drops the objects themselves. No surface is left with a target inside a deleted bitmap.
    surfaces().clear();
    ResetObjects();
    ResetSystemPalette();
}

}  // namespace detail

Hdc CreateCompatibleDC(Hdc /*hdc: every surface is true colour here*/) {
    Surface s;
    s.memory = true;
    return AddSurface(std::move(s));
}

bool DeleteDC(Hdc hdc) {
    const Surface* s = FindSurface(hdc);
    if (!s || !s->memory) return false;   // window surfaces are given back with ReleaseDC / EndPaint
    RemoveSurface(hdc);
    return true;
}

int GetDeviceCaps(Hdc /*hdc*/, int index) {
    constexpr int RC_BITBLT = 0x0001;
    constexpr int RC_STRETCHBLT = 0x0800;
    constexpr int RC_DI_BITMAP = 0x0080;
    constexpr int kPlainDisplayColours = 16;
    switch (index) {
        case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | (g_paletteDevice ? RC_PALETTE : 0);
        case SIZEPALETTE: return g_paletteDevice ? kSystemPaletteSize : 0;
        case NUMRESERVED: return g_paletteDevice ? kStaticColours : 0;
        case BITSPIXEL: return g_paletteDevice ? 8 : 4;
        case PLANES: return 1;
        case NUMCOLORS: return g_paletteDevice ? kStaticColours : kPlainDisplayColours;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case HORZRES:
        case VERTRES: {
            // Stays 640 x 480 when there is no application, when it is not a GUI one (the cast
            // gives nullptr), or when it has no primary screen.
            QSize size(640, 480);
            if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
                if (const QScreen* screen = app->primaryScreen()) size = screen->size();
            }
            return index == HORZRES ? size.width() : size.height();
        }
        default: return 0;
    }
}

Hgdiobj SelectObject(Hdc hdc, Hgdiobj handle) {
    Surface* s = FindSurface(hdc);
    Object* o = FindObject(handle);
    if (!s || !o) return 0;
    if (std::holds_alternative<Pen>(o->data)) return Swap(s->pen, handle);
    if (std::holds_alternative<Brush>(o->data)) return Swap(s->brush, handle);
    if (std::holds_alternative<Font>(o->data)) return Swap(s->font, handle);
    if (std::holds_alternative<Bitmap>(o->data)) {
        // A bitmap lives in one memory surface at a time (the shared 1 x 1 start bitmap excepted).
        if (!s->memory || (o->selections > 0 && handle != DefaultBitmap() && handle != s->bitmap)) return 0;
        const Hgdiobj previous = Swap(s->bitmap, handle);
        // The target must follow the bitmap at once: Swap may have deleted the previous bitmap if
        // its deletion was pending, and the old pointer would then lead into a destroyed image.
        s->target = detail::BitmapImage(handle);
        return previous;
    }
    return 0;   // palettes go through SelectPalette
}

ColorRef SetBkColor(Hdc hdc, ColorRef color) {
    Surface* s = FindSurface(hdc);
    if (!s) return 0;
    return std::exchange(s->bkColor, color);
}

ColorRef SetTextColor(Hdc hdc, ColorRef color) {
    Surface* s = FindSurface(hdc);
    if (!s) return 0;
    return std::exchange(s->textColor, color);
}

ColorRef GetBkColor(Hdc hdc) {
    const Surface* s = FindSurface(hdc);
    return s ? s->bkColor : 0;
}

ColorRef GetTextColor(Hdc hdc) {
    const Surface* s = FindSurface(hdc);
    return s ? s->textColor : 0;
}

int SetBkMode(Hdc hdc, int mode) {
    Surface* s = FindSurface(hdc);
    if (!s || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(s->bkMode, mode);
}

bool MoveTo(Hdc hdc, int x, int y) {
    Surface* s = FindSurface(hdc);
    if (!s) return false;
    s->position = QPoint(x, y);
    return true;
}

Point GetCurrentPosition(Hdc hdc) {
    const Surface* s = FindSurface(hdc);
    if (!s) return {};
    // MoveTo keeps full ints, and only this result is narrowed to 16 bits: an x of 40000 comes
    // back as -25536.
    return Point{static_cast<std::int16_t>(s->position.x()), static_cast<std::int16_t>(s->position.y())};
}

namespace testing {

// Changes only what GetDeviceCaps reports, and holds until the next call or ResetDrawingLayer.
void SetPaletteDevice(bool palette) { g_paletteDevice = palette; }

}  // namespace testing

}  // namespace platform
