// Drawing on a surface: lines with the selected pen, rectangles and fills with the
// selected brush, text with the selected font and colours, single pixels.
//
// Pixels follow the classic raster rules rather than Qt's: a thin line leaves out its
// last point, a wide pen is a round-ended stroke of exactly its width, rectangles
// exclude their right and bottom edges, and nothing is antialiased.
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "gdi_state.h"

namespace platform {

namespace gdi {

namespace {

// A painter on the surface's target, clipped to the surface, without antialiasing.
class SurfacePainter {
public:
    explicit SurfacePainter(Surface& s) : painter_(s.target) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        if (!s.clip.isEmpty()) painter_.setClipRegion(s.clip);
    }
    QPainter* operator->() { return &painter_; }
    QPainter& get() { return painter_; }

private:
    QPainter painter_;
};

// A surface to draw on (or read from) with its target in 32-bit pixels.
Surface* Drawable(Hdc hdc) {
    Surface* s = FindSurface(hdc);
    return (s && WritableTarget(*s) && !s->target->isNull()) ? s : nullptr;
}

// The pixels of a one-pixel line from a towards b, b itself left out.
QPolygon ThinLine(QPoint a, QPoint b) {
    QPolygon points;
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        points << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return points;
}

// Fills, row by row, the pixels whose centres lie within width / 2 of the segment
// a-b: a stroke of exactly `width` pixels across with round ends. Odd widths are
// centred on the line's own pixels; even ones have their extra row (or column)
// above (or left of) the line. Only the rows
// and columns inside `bounds` are scanned, so a huge width costs no more than the
// visible area. Returns the rectangle that was filled.
QRect WideLine(QPainter& painter, QPoint a, QPoint b, int width, const QColor& colour, const QRect& bounds) {
    const double offset = (width % 2) ? 0.5 : 0.0;
    const double ax = a.x() + offset, ay = a.y() + offset, bx = b.x() + offset, by = b.y() + offset;
    const double r = width / 2.0;
    const double r2 = r * r + 1e-9;
    const double vx = bx - ax, vy = by - ay;
    const double len2 = vx * vx + vy * vy;
    auto inside = [&](int px, int py) {
        const double cx = px + 0.5 - ax, cy = py + 0.5 - ay;
        double t = len2 > 0 ? (cx * vx + cy * vy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = cx - t * vx, dy = cy - t * vy;
        return dx * dx + dy * dy <= r2;
    };
    const QRect box = QRect(QPoint(static_cast<int>(std::floor(std::min(ax, bx) - r)) - 1,
                                   static_cast<int>(std::floor(std::min(ay, by) - r)) - 1),
                            QPoint(static_cast<int>(std::ceil(std::max(ax, bx) + r)) + 1,
                                   static_cast<int>(std::ceil(std::max(ay, by) + r)) + 1))
                          .intersected(bounds);
    QRect filled;
    for (int py = box.top(); py <= box.bottom(); ++py) {
        int first = box.left();
        while (first <= box.right() && !inside(first, py)) ++first;
        if (first > box.right()) continue;
        int last = first;
        while (last + 1 <= box.right() && inside(last + 1, py)) ++last;   // a convex shape: one run per row
        const QRect run(first, py, last - first + 1, 1);
        painter.fillRect(run, colour);
        filled |= run;
    }
    return filled;
}

QRect Normalised(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));   // QRect's right/bottom are inclusive
}

QString TextOf(const std::string& text) {
    const QString utf8 = QString::fromUtf8(text);
    // Resource and file texts may be in the old single-byte code page.
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(text) : utf8;
}

const Font& FontOf(const Surface& s) {
    static const Font fallback{QString(), kSystemFontPixels, true};
    const Font* f = Find<Font>(s.font);
    return f ? *f : fallback;
}

}  // namespace

}  // namespace gdi

using namespace gdi;

bool LineTo(Hdc hdc, int x, int y) {
    Surface* s = Drawable(hdc);
    if (!s) return false;
    const QPoint from = s->position;
    const QPoint to(x, y);
    s->position = to;
    const Pen* pen = Find<Pen>(s->pen);
    if (!pen || pen->style == PS_NULL) return true;
    const QColor colour = Resolve(*s, pen->color);
    SurfacePainter painter(*s);
    QRect changed;
    if (pen->width <= 1) {
        const QPolygon points = ThinLine(from, to);
        if (points.isEmpty()) return true;
        painter->setPen(QPen(colour, 1));
        painter->drawPoints(points);
        changed = points.boundingRect();
    } else {
        changed = WideLine(painter.get(), from, to, pen->width, colour, DrawableRegion(*s).boundingRect());
    }
    ReportChange(*s, changed);
    return true;
}

bool Rectangle(Hdc hdc, int left, int top, int right, int bottom) {
    Surface* s = Drawable(hdc);
    if (!s) return false;
    const QRect outer = Normalised(left, top, right, bottom);
    const Pen* pen = Find<Pen>(s->pen);
    const Brush* brush = Find<Brush>(s->brush);
    const bool outline = pen && pen->style != PS_NULL;
    SurfacePainter painter(*s);
    QRect changed;
    if (brush && !brush->hollow) {
        // Without an outline the fill stops one pixel short on the right and bottom,
        // where the outline would have been.
        const QRect fill = outline ? outer.adjusted(1, 1, -1, -1) : outer.adjusted(0, 0, -1, -1);
        if (fill.isValid()) {
            painter->fillRect(fill, Resolve(*s, brush->color));
            changed |= fill;
        }
    }
    if (outline && outer.isValid()) {
        const int w = std::max(pen->width, 1);
        // The outline is centred on the rectangle's edge pixels.
        const QRect band = outer.adjusted(-(w / 2), -(w / 2), (w - 1) / 2, (w - 1) / 2);
        const QRect hole = outer.adjusted((w - 1) / 2 + 1, (w - 1) / 2 + 1, -(w / 2) - 1, -(w / 2) - 1);
        QRegion frame(band);
        if (hole.isValid()) frame -= QRegion(hole);
        const QColor colour = Resolve(*s, pen->color);
        for (const QRect& r : frame) painter->fillRect(r, colour);
        changed |= band;
    }
    ReportChange(*s, changed);
    return true;
}

int FillRect(Hdc hdc, const Rect& r, Hbrush brushHandle) {
    Surface* s = Drawable(hdc);
    const Brush* brush = Find<Brush>(brushHandle);
    if (!s || !brush) return 0;
    if (brush->hollow || r.right <= r.left || r.bottom <= r.top) return 1;
    const QRect area(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    SurfacePainter painter(*s);
    painter->fillRect(area, Resolve(*s, brush->color));
    ReportChange(*s, area);
    return 1;
}

bool TextOut(Hdc hdc, int x, int y, const std::string& text) {
    Surface* s = Drawable(hdc);
    if (!s || !TextAvailable()) return false;
    const QFont font = MakeQFont(FontOf(*s));
    const QFontMetrics metrics(font);
    const QString str = TextOf(text);
    const QRect box(x, y, metrics.horizontalAdvance(str), metrics.height());
    SurfacePainter painter(*s);
    if (s->bkMode == OPAQUE && !box.isEmpty()) painter->fillRect(box, Resolve(*s, s->bkColor));
    painter->setFont(font);
    painter->setPen(Resolve(*s, s->textColor));
    painter->drawText(QPoint(x, y + metrics.ascent()), str);
    ReportChange(*s, box);
    return true;
}

bool GetTextMetrics(Hdc hdc, TextMetric& tm) {
    const Surface* s = FindSurface(hdc);
    if (!s || !TextAvailable()) return false;
    const QFontMetrics m(MakeQFont(FontOf(*s)));
    tm.height = m.height();
    tm.ascent = m.ascent();
    tm.descent = m.descent();
    tm.aveCharWidth = std::max(1, m.averageCharWidth());
    tm.maxCharWidth = std::max(tm.aveCharWidth, m.maxWidth());
    tm.externalLeading = std::max(0, m.leading());
    return true;
}

int GetTextExtent(Hdc hdc, const std::string& text) {
    const Surface* s = FindSurface(hdc);
    if (!s || !TextAvailable()) return 0;
    return QFontMetrics(MakeQFont(FontOf(*s))).horizontalAdvance(TextOf(text));
}

ColorRef GetPixel(Hdc hdc, int x, int y) {
    const Surface* s = Drawable(hdc);
    if (!s || !DrawableRegion(*s).contains(QPoint(x, y))) return CLR_INVALID;
    return FromQColor(s->target->pixelColor(x, y));
}

ColorRef SetPixel(Hdc hdc, int x, int y, ColorRef color) {
    Surface* s = Drawable(hdc);
    if (!s || !DrawableRegion(*s).contains(QPoint(x, y))) return CLR_INVALID;
    const QColor shown = Resolve(*s, color);
    s->target->setPixelColor(x, y, shown);
    ReportChange(*s, QRect(x, y, 1, 1));
    return FromQColor(shown);
}

}  // namespace platform
