// Device bitmaps: made from packed DIBs, blank for memory surfaces, or from the
// program's bitmap resources. They hold true colour.
#include <cstring>
#include <map>

#include "dib_rows.h"
#include "gdi_state.h"
#include "internal.h"
#include "platform/resources.h"

namespace platform {

namespace {

using namespace gdi;

// Coordinates are 16-bit; beyond that (or a few hundred megabytes) a size is damaged.
constexpr int kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 26;

bool UsableSize(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

std::map<int, std::vector<std::uint8_t>>& bitmapResources() {
    static std::map<int, std::vector<std::uint8_t>> resources;
    return resources;
}

dib::PixelRows RowsOf(QImage& image) {
    return dib::PixelRows{reinterpret_cast<std::uint32_t*>(image.bits()),
                          static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t)};
}

}  // namespace

Hbitmap CreateDIBitmap(Hdc /*hdc: device bitmaps are true colour on every surface*/,
                       std::span<const std::uint8_t> dib) {
    DibInfo info;
    if (!MeasureDib(dib, info)) return 0;
    const int width = info.width;
    const int height = std::abs(info.height);
    if (!UsableSize(width, height)) return 0;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return 0;
    // Decoded straight into the bitmap's rows; every pixel is written.
    dib::DecodeInto(dib, info, RowsOf(image));
    return AddObject(Object{Bitmap{std::move(image)}});
}

Hbitmap CreateStretchedDIBitmap(Hdc /*hdc*/, std::span<const std::uint8_t> dib, int width, int height) {
    DibInfo info;
    if (!MeasureDib(dib, info) || !UsableSize(info.width, std::abs(info.height)) || !UsableSize(width, height)) {
        return 0;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return 0;
    dib::SampleInto(dib, info, width, height, RowsOf(image));
    return AddObject(Object{Bitmap{std::move(image)}});
}

Hbitmap CreateCompatibleBitmap(Hdc /*hdc*/, int width, int height) {
    if (!UsableSize(width, height)) return 0;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return 0;
    image.fill(Qt::black);
    return AddObject(Object{Bitmap{std::move(image)}});
}

bool GetBitmapSize(Hbitmap bitmap, int& width, int& height) {
    const QImage* image = detail::BitmapImage(bitmap);
    if (!image) return false;
    width = image->width();
    height = image->height();
    return true;
}

void RegisterBitmap(int id, std::vector<std::uint8_t> packedDib) { bitmapResources()[id] = std::move(packedDib); }

const std::vector<std::uint8_t>* FindBitmapResource(int id) {
    const auto& resources = bitmapResources();
    const auto it = resources.find(id);
    return it == resources.end() ? nullptr : &it->second;
}

Hbitmap LoadBitmap(Hinstance /*instance*/, int id) {
    const auto* dib = FindBitmapResource(id);
    return dib ? CreateDIBitmap(0, *dib) : 0;
}

}  // namespace platform
