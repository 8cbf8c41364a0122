// Block copies between surfaces: BitBlt one to one, StretchBlt by nearest pixel
// (pixels are dropped or repeated, never blended).
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "gdi_state.h"

namespace platform {

namespace {

using namespace gdi;

Surface* Drawable(Hdc hdc) {
    Surface* s = FindSurface(hdc);
    return (s && s->target && !s->target->isNull()) ? s : nullptr;
}

// Copies 24-bit triplets (a bitmap in its DIB's form) into 32-bit pixels row by row,
// inside the drawable part of the destination: Qt would convert the part into a
// temporary image of its own first.
void CopyTriplets(Surface& dst, const QPoint& at, const QImage& pixels, const QRect& from) {
    QImage& target = *WritableTarget(dst);
    const QPoint shift = from.topLeft() - at;
    for (const QRect& r : DrawableRegion(dst).intersected(QRect(at, from.size()))) {
        const int width = r.width();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::uint8_t* in = pixels.constScanLine(y + shift.y()) + 3 * (r.left() + shift.x());
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + r.left();
            for (int x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
        }
    }
}

// Looks up width indices into out: eight indices are read as one word and looked up
// in a row, so that the loop reads memory once a pixel (the table) rather than twice
// and spends nothing on counting between the stores.
void LookUpRow(const std::uint8_t* in, QRgb* out, int width, const QRgb (&table)[256]) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, in + x, 8);
            out[x] = table[eight & 0xFF];
            out[x + 1] = table[(eight >> 8) & 0xFF];
            out[x + 2] = table[(eight >> 16) & 0xFF];
            out[x + 3] = table[(eight >> 24) & 0xFF];
            out[x + 4] = table[(eight >> 32) & 0xFF];
            out[x + 5] = table[(eight >> 40) & 0xFF];
            out[x + 6] = table[(eight >> 48) & 0xFF];
            out[x + 7] = table[eight >> 56];
        }
    }
    for (; x < width; ++x) out[x] = table[in[x]];
}

// Looks colour-table indices (a bitmap of up to 8 bits in its DIB's form) up row by
// row, inside the drawable part of the destination: Qt would fetch and blend them
// through its generic span functions. Only for a table of opaque colours, which a
// DIB's always is: drawn over anything, each pixel becomes its colour.
bool CopyIndices(Surface& dst, const QPoint& at, const QImage& pixels, const QRect& from) {
    const QList<QRgb> colors = pixels.colorTable();
    QRgb table[256];
    std::fill(std::begin(table), std::end(table), qRgb(0, 0, 0));
    for (qsizetype i = 0; i < colors.size() && i < 256; ++i) {
        if (qAlpha(colors[i]) != 255) return false;
        table[i] = colors[i];
    }
    if (colors.size() < 256) return false;   // an index beyond the table: Qt's own answer
    QImage& target = *WritableTarget(dst);
    const QPoint shift = from.topLeft() - at;
    for (const QRect& r : DrawableRegion(dst).intersected(QRect(at, from.size()))) {
        const int width = r.width();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::uint8_t* in = pixels.constScanLine(y + shift.y()) + r.left() + shift.x();
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + r.left();
            LookUpRow(in, out, width, table);
        }
    }
    return true;
}

// Draws the part `from` of pixels at `at` of the destination.
void Paint(Surface& dst, const QPoint& at, const QImage& pixels, const QRect& from) {
    if (pixels.format() == QImage::Format_BGR888) {
        CopyTriplets(dst, at, pixels, from);
        ReportChange(dst, QRect(at, from.size()));
        return;
    }
    if (pixels.format() == QImage::Format_Indexed8 && CopyIndices(dst, at, pixels, from)) {
        ReportChange(dst, QRect(at, from.size()));
        return;
    }
    QPainter painter(WritableTarget(dst));
    if (!dst.clip.isEmpty()) painter.setClipRegion(dst.clip);
    painter.drawImage(at, pixels, from);
    painter.end();
    ReportChange(dst, QRect(at, from.size()));
}

}  // namespace

bool BitBlt(Hdc dstHdc, int x, int y, int width, int height, Hdc srcHdc, int sx, int sy, std::uint32_t rop) {
    Surface* dst = Drawable(dstHdc);
    Surface* src = Drawable(srcHdc);
    if (!dst || !src || rop != SRCCOPY || width < 0 || height < 0) return false;
    // Only the part of the source that exists is copied; the rest of the destination stays.
    const QRect wanted(sx, sy, width, height);
    const QRect available = wanted.intersected(src->target->rect());
    if (available.isEmpty()) return true;
    const QPoint at(x + (available.x() - sx), y + (available.y() - sy));
    if (src->target == dst->target) {
        // Within one image the part is copied first, so that it is read before it is overwritten.
        const QImage pixels = src->target->copy(available);
        Paint(*dst, at, pixels, pixels.rect());
    } else {
        Paint(*dst, at, *src->target, available);
    }
    return true;
}

bool StretchBlt(Hdc dstHdc, int x, int y, int width, int height, Hdc srcHdc, int sx, int sy, int sw, int sh,
                std::uint32_t rop) {
    Surface* dst = Drawable(dstHdc);
    Surface* src = Drawable(srcHdc);
    if (!dst || !src || rop != SRCCOPY) return false;
    if (width == 0 || height == 0 || sw == 0 || sh == 0) return true;
    // A negative extent on one side only mirrors the image along that axis.
    const bool flipX = (width < 0) != (sw < 0);
    const bool flipY = (height < 0) != (sh < 0);
    const QRect dstRect(width > 0 ? x : x + width + 1, height > 0 ? y : y + height + 1, std::abs(width),
                        std::abs(height));
    const int srcLeft = sw > 0 ? sx : sx + sw + 1;
    const int srcTop = sh > 0 ? sy : sy + sh + 1;
    const long long srcW = std::abs(sw), srcH = std::abs(sh);

    // Work only on the destination pixels that can be seen.
    const QRect visible = dstRect.intersected(DrawableRegion(*dst).boundingRect());
    if (visible.isEmpty()) return true;
    const QImage source = src->target->convertToFormat(QImage::Format_RGB32);
    // Pixels whose source lies outside the source image stay transparent, leaving
    // the destination as it was.
    QImage result(visible.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int row = 0; row < visible.height(); ++row) {
        const long long j = visible.y() - dstRect.y() + row;
        long long v = (2 * j + 1) * srcH / (2LL * dstRect.height());
        if (flipY) v = srcH - 1 - v;
        const long long syPixel = srcTop + v;
        if (syPixel < 0 || syPixel >= source.height()) continue;
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(static_cast<int>(syPixel)));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int col = 0; col < visible.width(); ++col) {
            const long long i = visible.x() - dstRect.x() + col;
            long long u = (2 * i + 1) * srcW / (2LL * dstRect.width());
            if (flipX) u = srcW - 1 - u;
            const long long sxPixel = srcLeft + u;
            if (sxPixel < 0 || sxPixel >= source.width()) continue;
            out[col] = in[sxPixel] | 0xFF000000u;
        }
    }
    Paint(*dst, visible.topLeft(), result, result.rect());
    return true;
}

}  // namespace platform
