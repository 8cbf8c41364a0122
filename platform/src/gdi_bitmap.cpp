// Device bitmaps: made from packed DIBs, blank for memory surfaces, or from the
// program's bitmap resources. They show true colour; one made from a DIB keeps the
// DIB's own pixel form until something draws into it (gdi_surface.cpp).
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "dib_rows.h"
#include "gdi_state.h"
#include "idle.h"
#include "internal.h"
#include "request_record.h"
#include "platform/resources.h"

namespace platform {

namespace gdi {

namespace {

// A slide change deletes the old slide's bitmap just before it makes the new one:
// a large bitmap's pixels wait for it until the event loop is idle (nothing is held
// between messages), so that the new slide does not take new pages from the system.
constexpr qsizetype kSpareFrom = qsizetype{256} << 10;
QImage g_spareImage;

void DropSpareImage() { g_spareImage = QImage(); }

}  // namespace

Bitmap::~Bitmap() {
    if (image.isNull() || image.sizeInBytes() < kSpareFrom || !image.isDetached()) return;
    const bool waiting = !g_spareImage.isNull();
    g_spareImage = std::move(image);
    if (!waiting) detail::RunWhenIdle(DropSpareImage);
}

QImage NewBitmapImage(int width, int height, QImage::Format format) {
    const int depth = format == QImage::Format_Indexed8 ? 8 : format == QImage::Format_BGR888 ? 24 : 32;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    detail::NoteBitmapRequest(rowBytes * static_cast<std::size_t>(height));
    if (g_spareImage.width() == width && g_spareImage.height() == height && g_spareImage.format() == format) {
        return std::exchange(g_spareImage, QImage());
    }
    return QImage(width, height, format);
}

}  // namespace gdi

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

// Bitmap resources not drawn yet, by id.
std::map<int, std::function<std::vector<std::uint8_t>()>>& bitmapMakers() {
    static std::map<int, std::function<std::vector<std::uint8_t>()>> makers;
    return makers;
}

dib::PixelRows RowsOf(QImage& image) {
    return dib::PixelRows{reinterpret_cast<std::uint32_t*>(image.bits()),
                          static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t)};
}

dib::ByteRows ByteRowsOf(QImage& image) {
    return dib::ByteRows{image.bits(), static_cast<std::size_t>(image.bytesPerLine())};
}

// An index that shows black in the table: one past the DIB's colours, or a black
// colour of a full table; -1 when there is none.
int BlackIndex(const dib::ColorTable& table, std::uint32_t colors) {
    if (colors < table.size()) return static_cast<int>(colors);
    const auto black = std::find(table.begin(), table.end(), dib::kOpaqueBlack);
    return black == table.end() ? -1 : static_cast<int>(black - table.begin());
}

// An image of width x height in the DIB's own form, filled by bgr (24 bits) or by
// indices (colour-table indices up to 8 bits, given the index that shows black);
// indices returns false where the data does not reach every pixel without one.
template <typename FillBgr, typename FillIndices>
QImage InDibForm(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height, FillBgr bgr,
                 FillIndices indices) {
    if (info.bitCount == 24) {
        QImage image = NewBitmapImage(width, height, QImage::Format_BGR888);
        if (!image.isNull()) bgr(ByteRowsOf(image));
        return image;
    }
    dib::ColorTable table;
    dib::ReadColorTable(dib, info, table);
    QImage image = NewBitmapImage(width, height, QImage::Format_Indexed8);
    if (image.isNull()) return {};
    image.setColorTable(QList<QRgb>(table.begin(), table.end()));
    if (!indices(BlackIndex(table, info.colors), ByteRowsOf(image))) return {};
    return image;
}

// The DIB's pixels in a form of their own that draws the same colours and decodes by
// copying rows: colour-table indices up to 8 bits, blue-green-red triplets at 24.
// A null image where there is no such form.
QImage ImageInDibForm(std::span<const std::uint8_t> dib, const DibInfo& info) {
    return InDibForm(
        dib, info, info.width, std::abs(info.height),
        [&](dib::ByteRows rows) { dib::DecodeBgrInto(dib, info, rows); },
        // Without an index for black only data that reaches every pixel keeps this form.
        [&](int black, dib::ByteRows rows) { return dib::DecodeIndicesInto(dib, info, black, rows); });
}

// A stretched copy of the DIB sampled into the same forms as ImageInDibForm: a
// thumbnail of a slide of 8 bits holds a quarter of the bytes of a true-colour one.
QImage SampledInDibForm(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height) {
    return InDibForm(
        dib, info, width, height,
        [&](dib::ByteRows rows) { dib::SampleBgrInto(dib, info, width, height, rows); },
        [&](int black, dib::ByteRows rows) { return dib::SampleIndicesInto(dib, info, black, width, height, rows); });
}

}  // namespace

Hbitmap CreateDIBitmap(Hdc /*hdc: device bitmaps are true colour on every surface*/,
                       std::span<const std::uint8_t> dib) {
    DibInfo info;
    // Refused before the bitmap is made: an image its bytes cannot hold, or one beyond the ceilings.
    if (!MeasureDib(dib, info) || !DibWithinCeilings(dib, dib.size())) return 0;
    const int width = info.width;
    const int height = std::abs(info.height);
    if (!UsableSize(width, height)) return 0;
    QImage image = ImageInDibForm(dib, info);
    if (image.isNull()) {
        // 32-bit pixels, decoded straight into the bitmap's rows.
        image = NewBitmapImage(width, height, QImage::Format_RGB32);
        if (image.isNull()) return 0;
        dib::DecodeInto(dib, info, RowsOf(image));
    }
    return AddObject(Object{Bitmap{std::move(image)}});
}

Hbitmap CreateStretchedDIBitmap(Hdc /*hdc*/, std::span<const std::uint8_t> dib, int width, int height) {
    DibInfo info;
    if (!MeasureDib(dib, info) || !DibWithinCeilings(dib, dib.size()) || !UsableSize(info.width, std::abs(info.height)) ||
        !UsableSize(width, height)) {
        return 0;
    }
    QImage image = SampledInDibForm(dib, info, width, height);
    if (image.isNull()) {
        image = NewBitmapImage(width, height, QImage::Format_RGB32);
        if (image.isNull()) return 0;
        dib::SampleInto(dib, info, width, height, RowsOf(image));
    }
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

void RegisterBitmap(int id, std::vector<std::uint8_t> packedDib) {
    bitmapMakers().erase(id);
    bitmapResources()[id] = std::move(packedDib);
}

void RegisterBitmapMaker(int id, std::function<std::vector<std::uint8_t>()> make) {
    bitmapResources().erase(id);
    bitmapMakers()[id] = std::move(make);
}

const std::vector<std::uint8_t>* FindBitmapResource(int id) {
    auto& resources = bitmapResources();
    if (const auto it = resources.find(id); it != resources.end()) return &it->second;
    auto& makers = bitmapMakers();
    const auto maker = makers.find(id);
    if (maker == makers.end()) return nullptr;
    const auto made = resources.emplace(id, maker->second()).first;
    makers.erase(maker);
    return &made->second;
}

Hbitmap LoadBitmap(Hinstance /*instance*/, int id) {
    const auto* dib = FindBitmapResource(id);
    return dib ? CreateDIBitmap(0, *dib) : 0;
}

}  // namespace platform
