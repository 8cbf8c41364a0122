// Measuring and decoding packed device-independent bitmaps: both header forms,
// 1, 4, 8 and 24 bits, uncompressed, RLE8 and RLE4, bottom-up and top-down rows;
// and the ceilings a picture must keep before anything of its size is made.
//
// Everything here reads only inside the span it is given: a damaged run, a row
// past the end of the data or a delta past the image stops decoding, and the
// pixels not reached stay black.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "internal.h"
#include "platform/gdi.h"

namespace platform {

namespace {

constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;
// The later Windows headers (V2, V3, V4, V5) begin with the 40-byte one.
constexpr std::size_t kLaterInfoHeaders[] = {52, 56, 108, 124};
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool IsWindowsHeaderSize(std::size_t size) {
    return size == kInfoHeaderBytes ||
           std::find(std::begin(kLaterInfoHeaders), std::end(kLaterInfoHeaders), size) !=
               std::end(kLaterInfoHeaders);
}

std::uint32_t DefaultColors(std::uint16_t bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

std::size_t RowStride(std::int32_t width, std::uint16_t bitCount) {
    return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
}

// The colour table as opaque 0xAARRGGBB values; indices past it draw black.
std::vector<std::uint32_t> ReadColorTable(std::span<const std::uint8_t> dib, const DibInfo& info) {
    const std::size_t entryBytes = info.os2 ? 3 : 4;
    std::vector<std::uint32_t> table(256, kOpaqueBlack);
    const std::size_t usable = std::min<std::size_t>(info.colors, table.size());
    for (std::size_t i = 0; i < usable; ++i) {
        const std::size_t at = info.headerSize + i * entryBytes;
        table[i] = kOpaqueBlack | (static_cast<std::uint32_t>(dib[at + 2]) << 16) |
                   (static_cast<std::uint32_t>(dib[at + 1]) << 8) | dib[at];
    }
    return table;
}

// Maps a row as stored (0 = first in the data) to the output row.
class RowMap {
public:
    RowMap(int height, bool topDown) : height_(height), topDown_(topDown) {}
    int operator()(int storedRow) const { return topDown_ ? storedRow : height_ - 1 - storedRow; }
private:
    int height_;
    bool topDown_;
};

void DecodeUncompressed(std::span<const std::uint8_t> pixels, const DibInfo& info,
                        const std::vector<std::uint32_t>& table, int width, int height, const RowMap& rowOf,
                        std::uint32_t* out) {
    const std::size_t stride = RowStride(info.width, info.bitCount);
    const std::size_t bytesPerRowUsed = (static_cast<std::size_t>(width) * info.bitCount + 7) / 8;
    for (int r = 0; r < height; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        // A row cut short by the end of the data is not drawn; nor is any after it.
        if (at + bytesPerRowUsed > pixels.size()) return;
        const std::uint8_t* src = pixels.data() + at;
        std::uint32_t* dst = out + static_cast<std::size_t>(rowOf(r)) * static_cast<std::size_t>(width);
        switch (info.bitCount) {
            case 1:
                for (int x = 0; x < width; ++x) dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (int x = 0; x < width; ++x) dst[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                for (int x = 0; x < width; ++x) dst[x] = table[src[x]];
                break;
            case 24:
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = src + 3 * x;
                    dst[x] = kOpaqueBlack | (static_cast<std::uint32_t>(p[2]) << 16) |
                             (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                }
                break;
            default:
                return;
        }
    }
}

// Run-length data of 8 or 4 bits (always stored bottom-up). Escapes after a zero
// count: 0 end of line, 1 end of bitmap, 2 delta (right, up), 3..255 an absolute
// run of that many pixels padded to a 16-bit boundary.
void DecodeRunLength(std::span<const std::uint8_t> data, bool fourBit, const std::vector<std::uint32_t>& table,
                     int width, int height, const RowMap& rowOf, std::uint32_t* out) {
    std::size_t at = 0;
    int x = 0;
    int row = 0;   // as stored: 0 is the bottom row
    auto put = [&](std::uint8_t index) {
        // Pixels of a run that reach past the right edge are dropped. The position stops
        // just past the edge, so that no number of runs can carry it round to the left.
        if (x < width) out[static_cast<std::size_t>(rowOf(row)) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = table[index];
        if (x <= width) ++x;
    };
    while (row < height && at + 2 <= data.size()) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x <= width; ++i) {
                if (fourBit) put((i & 1) ? (value & 0x0F) : (value >> 4));
                else put(value);
            }
            continue;
        }
        switch (value) {
            case 0:   // end of line
                x = 0;
                ++row;
                break;
            case 1:   // end of bitmap
                return;
            case 2: { // delta
                if (at + 2 > data.size()) return;
                const int dx = data[at];
                const int dy = data[at + 1];
                at += 2;
                x += dx;
                row += dy;
                if (x > width || row > height) return;
                break;
            }
            default: {   // absolute run of `value` pixels
                const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t{1};
                if (at + bytes > data.size()) return;
                for (int i = 0; i < value && x <= width; ++i) {
                    if (fourBit) {
                        const std::uint8_t b = data[at + static_cast<std::size_t>(i / 2)];
                        put((i & 1) ? (b & 0x0F) : (b >> 4));
                    } else {
                        put(data[at + static_cast<std::size_t>(i)]);
                    }
                }
                at += std::min(padded, data.size() - at);
                break;
            }
        }
    }
}

enum class HeaderVerdict { Damaged, TooLarge, Usable };

// Reads and checks a header: Damaged when it is of no form the program draws,
// TooLarge when it announces an image beyond the ceilings (the colour table and the
// pixels need not be there yet).
HeaderVerdict JudgeHeader(std::span<const std::uint8_t> dib, DibInfo& info) {
    info = DibInfo{};
    if (dib.size() < 4) return HeaderVerdict::Damaged;
    const std::size_t headerSize = Read32(dib, 0);
    if (headerSize == kCoreHeaderBytes) {
        if (dib.size() < kCoreHeaderBytes) return HeaderVerdict::Damaged;
        info.os2 = true;
        info.width = static_cast<std::int16_t>(Read16(dib, 4));
        info.height = static_cast<std::int16_t>(Read16(dib, 6));
        info.planes = Read16(dib, 8);
        info.bitCount = Read16(dib, 10);
        if (info.height <= 0) return HeaderVerdict::Damaged;   // the core form has no top-down rows
    } else if (IsWindowsHeaderSize(headerSize)) {
        if (dib.size() < headerSize) return HeaderVerdict::Damaged;
        info.width = static_cast<std::int32_t>(Read32(dib, 4));
        info.height = static_cast<std::int32_t>(Read32(dib, 8));
        info.planes = Read16(dib, 12);
        info.bitCount = Read16(dib, 14);
        info.compression = Read32(dib, 16);
        info.imageSize = Read32(dib, 20);
        info.colorsUsed = Read32(dib, 32);
        if (info.height == 0) return HeaderVerdict::Damaged;
        // Run-length data is always bottom-up.
        if (info.height < 0 && info.compression != BI_RGB) return HeaderVerdict::Damaged;
    } else {
        return HeaderVerdict::Damaged;
    }
    info.headerSize = headerSize;

    if (info.width <= 0) return HeaderVerdict::Damaged;
    const std::int64_t rows = std::llabs(static_cast<std::int64_t>(info.height));
    if (info.width > kMaxPictureSide || rows > kMaxPictureSide || info.width * rows > kMaxPicturePixels) {
        return HeaderVerdict::TooLarge;
    }
    if (info.planes != 1) return HeaderVerdict::Damaged;
    switch (info.bitCount) {
        case 1: case 4: case 8: case 24: break;
        default: return HeaderVerdict::Damaged;
    }
    const bool compressionFits = info.compression == BI_RGB || (info.compression == BI_RLE8 && info.bitCount == 8) ||
                                 (info.compression == BI_RLE4 && info.bitCount == 4);
    if (!compressionFits) return HeaderVerdict::Damaged;

    info.colors = info.colorsUsed != 0 ? info.colorsUsed : DefaultColors(info.bitCount);
    if (info.colors > 256) return HeaderVerdict::Damaged;
    info.colorTableSize = static_cast<std::size_t>(info.colors) * (info.os2 ? 3 : 4);
    info.pixelOffset = info.headerSize + info.colorTableSize;
    return HeaderVerdict::Usable;
}

// How much of the available bytes is run-length data: the stored image size bounds
// it when it is given and fits.
std::uint64_t RunBytes(std::uint64_t available, const DibInfo& info) {
    return info.imageSize != 0 && info.imageSize < available ? info.imageSize : available;
}
std::span<const std::uint8_t> RunData(std::span<const std::uint8_t> pixels, const DibInfo& info) {
    return pixels.first(static_cast<std::size_t>(RunBytes(pixels.size(), info)));
}

// Whether pixelBytes bytes after the colour table can hold the image of info.
bool PixelsBacked(const DibInfo& info, std::uint64_t pixelBytes) {
    const auto rows = static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(info.height)));
    const auto pixels = static_cast<std::uint64_t>(info.width) * rows;
    if (info.compression == BI_RGB) {
        const std::uint64_t lastRow = (static_cast<std::uint64_t>(info.width) * info.bitCount + 7) / 8;
        return (rows - 1) * RowStride(info.width, info.bitCount) + lastRow <= pixelBytes;
    }
    return pixels <= RunBytes(pixelBytes, info) * static_cast<std::uint64_t>(kMaxRunLengthPixelsPerByte);
}

}  // namespace

bool MeasureDib(std::span<const std::uint8_t> dib, DibInfo& info) {
    return JudgeHeader(dib, info) == HeaderVerdict::Usable && info.pixelOffset <= dib.size();
}

bool DibWithinCeilings(std::span<const std::uint8_t> header, std::uint64_t totalBytes) {
    DibInfo info;
    switch (JudgeHeader(header, info)) {
        case HeaderVerdict::TooLarge: return false;
        case HeaderVerdict::Damaged: return true;   // refused by MeasureDib, at no cost
        case HeaderVerdict::Usable: break;
    }
    if (totalBytes > kMaxPictureBytes) return false;
    // Without its whole colour table it is damaged, and holds nothing costly.
    if (info.pixelOffset > totalBytes) return true;
    return PixelsBacked(info, totalBytes - info.pixelOffset);
}

bool DecodeDib(std::span<const std::uint8_t> dib, int& width, int& height, std::vector<std::uint32_t>& argb) {
    DibInfo info;
    if (!MeasureDib(dib, info)) return false;
    width = info.width;
    height = info.height < 0 ? -info.height : info.height;
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kOpaqueBlack);
    detail::DecodeDibInto(dib, info, argb.data());
    return true;
}

namespace detail {

void DecodeDibInto(std::span<const std::uint8_t> dib, const DibInfo& info, std::uint32_t* out) {
    const int width = info.width;
    const bool topDown = info.height < 0;
    const int height = topDown ? -info.height : info.height;
    const std::vector<std::uint32_t> table = ReadColorTable(dib, info);
    const std::span<const std::uint8_t> pixels = dib.subspan(info.pixelOffset);
    const RowMap rowOf(height, topDown);
    if (info.compression == BI_RGB) {
        DecodeUncompressed(pixels, info, table, width, height, rowOf, out);
    } else {
        DecodeRunLength(RunData(pixels, info), info.compression == BI_RLE4, table, width, height, rowOf, out);
    }
}

}  // namespace detail

}  // namespace platform
