// Device bitmaps: made from packed DIBs, blank for memory surfaces, or from the
// program's bitmap resources. They hold true colour.
#include <cstring>
#include <map>

#include "gdi_state.h"
#include "internal.h"
#include "request_record.h"
#include "platform/resources.h"

namespace platform {

namespace {

using namespace gdi;

bool UsableSize(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// A blank true-colour image for a device bitmap, or a null image when there is no memory.
QImage MakeBitmapImage(int width, int height) {
    detail::NoteBitmapRequest(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return QImage(width, height, QImage::Format_RGB32);
}

std::map<int, std::vector<std::uint8_t>>& bitmapResources() {
    static std::map<int, std::vector<std::uint8_t>> resources;
    return resources;
}

}  // namespace

Hbitmap CreateDIBitmap(Hdc /*hdc: device bitmaps are true colour on every surface*/,
                       std::span<const std::uint8_t> dib) {
    DibInfo info;
    // Refused before the bitmap is made: an image its bytes cannot hold, or one beyond the ceilings.
    if (!MeasureDib(dib, info) || !DibWithinCeilings(dib, dib.size())) return 0;
    const int width = info.width;
    const int height = info.height < 0 ? -info.height : info.height;
    if (!UsableSize(width, height)) return 0;
    QImage image = MakeBitmapImage(width, height);
    if (image.isNull()) return 0;
    // Rows of 32-bit pixels are never padded, so the image is one array of them.
    image.fill(QColor(Qt::black));
    detail::DecodeDibInto(dib, info, reinterpret_cast<std::uint32_t*>(image.bits()));
    return AddObject(Object{Bitmap{std::move(image)}});
}

Hbitmap CreateCompatibleBitmap(Hdc /*hdc*/, int width, int height) {
    if (!UsableSize(width, height)) return 0;
    QImage image = MakeBitmapImage(width, height);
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
