// The drawing layer's own state: the tables of drawing objects and surfaces, the
// emulated system palette, and the helpers the drawing files share. Internal to
// the drawing layer (gdi_*.cpp).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <array>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/gdi.h"

namespace platform::gdi {

// ---- handle tables -------------------------------------------------------------

// Objects known by 16-bit handles, handed out round-robin so that a stale handle
// rarely names a new object.
template <class T>
class HandleTable {
public:
    std::uint16_t add(std::unique_ptr<T> item) {
        if (items_.size() >= 0xFFFF) return 0;
        for (int tries = 0; tries < 0x10000; ++tries) {
            next_ = static_cast<std::uint16_t>(next_ == 0xFFFF ? 1 : next_ + 1);
            if (!items_.contains(next_)) {
                items_.emplace(next_, std::move(item));
                return next_;
            }
        }
        return 0;
    }
    T* find(std::uint16_t handle) const {
        const auto it = items_.find(handle);
        return it == items_.end() ? nullptr : it->second.get();
    }
    void remove(std::uint16_t handle) { items_.erase(handle); }
    void clear() {
        items_.clear();
        next_ = 0;
    }
    template <class F>
    void forEach(F&& f) {
        for (auto& [handle, item] : items_) f(handle, *item);
    }

private:
    std::map<std::uint16_t, std::unique_ptr<T>> items_;
    std::uint16_t next_ = 0;
};

// ---- drawing objects -------------------------------------------------------------

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    ColorRef color = 0;
};

struct Brush {
    ColorRef color = 0;
    bool hollow = false;   // NULL_BRUSH: paints nothing
};

struct Font {
    QString face;        // empty: the system font's family
    int pixelSize = 0;
    bool bold = false;
};

struct Bitmap {
    QImage image;   // RGB32, or Indexed8 / BGR888 as made from a DIB until drawn into
    explicit Bitmap(QImage pixels) : image(std::move(pixels)) {}
    Bitmap(Bitmap&&) = default;
    Bitmap& operator=(Bitmap&&) = default;
    // A large image's pixels are kept for the next bitmap of its size (gdi_bitmap.cpp).
    ~Bitmap();
};
// A new image for a bitmap: the pixels of the last large bitmap deleted when they
// have this size and form and the event loop has not been idle since; not cleared.
QImage NewBitmapImage(int width, int height, QImage::Format format);

struct Palette {
    std::vector<PaletteEntry> entries;
    // System palette slot of each entry as of the palette's last realisation; empty
    // until it has been realised.
    std::vector<std::uint8_t> systemSlots;
};

struct Object {
    std::variant<Pen, Brush, Font, Bitmap, Palette> data;
    bool stock = false;
    int selections = 0;            // surfaces it is selected into
    bool deletePending = false;    // DeleteObject while selected: goes when the last surface lets go
};

Object* FindObject(Hgdiobj handle);
template <class T>
T* Find(Hgdiobj handle) {
    Object* o = FindObject(handle);
    return o ? std::get_if<T>(&o->data) : nullptr;
}
Hgdiobj AddObject(Object object);
// Counts a selection; Release drops one and deletes the object if that was pending.
void Retain(Hgdiobj handle);
void Release(Hgdiobj handle);

// The stock object of a GetStockObject index, plus the 1 x 1 bitmap every memory
// surface starts with.
Hgdiobj Stock(int index);
Hbitmap DefaultBitmap();
void ResetObjects();

// ---- surfaces ------------------------------------------------------------------

struct Surface {
    QImage* target = nullptr;     // window backing image, or the selected bitmap's image
    Hwnd hwnd = 0;                // the window whose pixels these are (0: none)
    QRegion clip;                 // empty: the whole target
    bool memory = false;
    Hpen pen = 0;
    Hbrush brush = 0;
    Hfont font = 0;
    Hbitmap bitmap = 0;           // memory surfaces only
    Hpalette palette = 0;
    bool paletteBackground = false;
    ColorRef textColor = RGB(0, 0, 0);
    ColorRef bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    QPoint position;
};

Surface* FindSurface(Hdc hdc);
// Lets go of every object selected into the surface, then drops it.
void RemoveSurface(Hdc hdc);

// The surface's target for drawing into it: a bitmap still in its DIB's own pixel
// form (indices, 24-bit triplets) becomes 32-bit first, once.
QImage* WritableTarget(Surface& s);

// The part of the target the surface may draw in, and reporting what changed.
QRegion DrawableRegion(const Surface& s);
void ReportChange(const Surface& s, const QRect& changed);

// ---- palettes and colours ------------------------------------------------------

inline constexpr int kSystemPaletteSize = 256;
inline constexpr int kStaticColours = 20;

// The 20 static colours in DEFAULT_PALETTE order (system systemSlots 0-9, then 246-255).
const std::array<PaletteEntry, kStaticColours>& StaticColours();
int StaticSlot(int staticIndex);
PaletteEntry SystemEntry(int slot);
void ResetSystemPalette();

QColor ToQColor(ColorRef color);
ColorRef FromQColor(QColor color);
QColor Resolve(const Surface& s, ColorRef color);

// ---- fonts ---------------------------------------------------------------------

// The system font: a bold sans face 16 pixels high, as the old system font was.
inline constexpr int kSystemFontPixels = 14;
// The Qt font a font object stands for (no antialiasing).
QFont MakeQFont(const Font& font);
// False when no GUI application exists to measure and draw text with.
bool TextAvailable();

}  // namespace platform::gdi
