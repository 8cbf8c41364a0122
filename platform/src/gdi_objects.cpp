// Drawing objects: the object table, stock objects, pens, brushes and fonts, and
// deleting objects (deferred while an object is still selected somewhere).
#include <QGuiApplication>

#include "gdi_state.h"
#include "internal.h"

namespace platform {

namespace gdi {

namespace {

// Stock objects live in the same table as created ones, so one lookup serves both; the map only
// remembers their handles by index.
struct Objects {
    HandleTable<Object> table;
    std::map<int, Hgdiobj> stock;   // GetStockObject index -> handle
    Hbitmap defaultBitmap = 0;
    bool ready = false;
};

Objects& objects() {
    static Objects o;
    return o;
}

Hgdiobj AddStock(Object object) {
    // This flag is what makes DeleteObject refuse the object.
    object.stock = true;
    return objects().table.add(std::make_unique<Object>(std::move(object)));
}

// Runs from ready() on first use. AddStock goes to objects() directly, so filling the table never
// asks for the stock objects it is still making.
void MakeStockObjects() {
    auto& o = objects();
    o.ready = true;
    auto brush = [](ColorRef c, bool hollow = false) { return Object{Brush{c, hollow}}; };
    o.stock[WHITE_BRUSH] = AddStock(brush(RGB(255, 255, 255)));
    o.stock[LTGRAY_BRUSH] = AddStock(brush(RGB(192, 192, 192)));
    o.stock[GRAY_BRUSH] = AddStock(brush(RGB(128, 128, 128)));
    o.stock[DKGRAY_BRUSH] = AddStock(brush(RGB(64, 64, 64)));
    o.stock[BLACK_BRUSH] = AddStock(brush(RGB(0, 0, 0)));
    o.stock[NULL_BRUSH] = AddStock(brush(0, true));
    o.stock[WHITE_PEN] = AddStock(Object{Pen{PS_SOLID, 1, RGB(255, 255, 255)}});
    o.stock[BLACK_PEN] = AddStock(Object{Pen{PS_SOLID, 1, RGB(0, 0, 0)}});
    o.stock[NULL_PEN] = AddStock(Object{Pen{PS_NULL, 1, 0}});
    o.stock[SYSTEM_FONT] = AddStock(Object{Font{QString(), kSystemFontPixels, true}});
    Palette defaults;
    // Its systemSlots stay empty until the palette is realised, and until then Resolve shows the
    // entries' own colours.
    defaults.entries.assign(StaticColours().begin(), StaticColours().end());
    o.stock[DEFAULT_PALETTE] = AddStock(Object{std::move(defaults)});
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    o.defaultBitmap = AddStock(Object{Bitmap{std::move(one)}});
}

// Lookups and additions come through here, so the stock objects exist before any other and are
// made again after ResetObjects.
Objects& ready() {
    auto& o = objects();
    if (!o.ready) MakeStockObjects();
    return o;
}

}  // namespace

Object* FindObject(Hgdiobj handle) { return ready().table.find(handle); }

Hgdiobj AddObject(Object object) { return ready().table.add(std::make_unique<Object>(std::move(object))); }

void Retain(Hgdiobj handle) {
    if (Object* o = FindObject(handle)) ++o->selections;
}

// Undoes one Retain. With two selections and a delete pending, the first call lowers the count to
// 1 and keeps the object; the second reaches 0 and removes it.
void Release(Hgdiobj handle) {
    Object* o = FindObject(handle);
    if (!o || o->selections == 0) return;
    if (--o->selections == 0 && o->deletePending) objects().table.remove(handle);
}

Hgdiobj Stock(int index) {
    auto& o = ready();
    const auto it = o.stock.find(index);
    return it == o.stock.end() ? 0 : it->second;
}

Hbitmap DefaultBitmap() { return ready().defaultBitmap; }

// Drops objects even while they are selected, so no earlier handle may be used afterwards. The
// next ready() call also replaces defaultBitmap.
void ResetObjects() {
    auto& o = objects();
    o.table.clear();
    o.stock.clear();
    o.ready = false;
}

// The cast gives null both without an application and with a plain QCoreApplication, and fonts
// need the GUI one.
bool TextAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont MakeQFont(const Font& font) {
    QFont q;
    if (font.face.isEmpty()) {
        q.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        q.setStyleHint(QFont::SansSerif);
    } else {
        q.setFamily(font.face);
    }
    // Qt rejects pixel sizes of zero or less.
    q.setPixelSize(std::max(1, font.pixelSize));
    q.setBold(font.bold);
    q.setStyleStrategy(QFont::NoAntialias);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

}  // namespace gdi

using namespace gdi;

Hpen CreatePen(int style, int width, ColorRef color) {
    if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID;   // other dash styles draw solid here
    // A negative width becomes 0, which LineTo and Rectangle draw one pixel wide.
    return AddObject(Object{Pen{style, std::max(width, 0), color}});
}

Hbrush CreateSolidBrush(ColorRef color) { return AddObject(Object{Brush{color, false}}); }

// Adding 36, half of 72, rounds to the nearest pixel: 11 points give 1092 / 72 = 15. Sizes of zero
// or less take the system font's height.
Hfont CreateFont(const std::string& face, int pointSize, bool bold) {
    // Points at the 96 pixels per inch the program's layouts were made for.
    const int pixels = pointSize > 0 ? (pointSize * 96 + 36) / 72 : kSystemFontPixels;
    return AddObject(Object{Font{QString::fromStdString(face), pixels, bold}});
}

Hgdiobj GetStockObject(int index) { return Stock(index); }

// False can also mean deferred: a selected object stays usable until its last Release removes it.
bool DeleteObject(Hgdiobj handle) {
    Object* o = FindObject(handle);
    if (!o || o->stock) return false;
    if (o->selections > 0) {
        o->deletePending = true;
        return false;
    }
    ready().table.remove(handle);
    return true;
}

namespace detail {

// The pointer leads into the object itself, so it must not outlive the bitmap.
QImage* BitmapImage(Hbitmap bitmap) {
    auto* b = Find<Bitmap>(bitmap);
    return b ? &b->image : nullptr;
}

}  // namespace detail

}  // namespace platform
