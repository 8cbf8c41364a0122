// .BMP files into packed DIBs: the forms the program draws are passed through
// with a plain header; the others are decoded here into 24 bits.
#include "components/imgread/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "components/imgread/dib_builder.h"
#include "platform/gdi.h"

namespace imgread {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// What the information header says, whatever its form.
struct Header {
    bool core = false;          // 12-byte OS/2 1.x header, 3-byte colours
    std::size_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;    // negative: top-down
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 4> masks{};   // red, green, blue, alpha
};

bool ReadHeader(std::span<const std::uint8_t> dib, Header& h) {
    if (dib.size() < 4) return false;
    h.size = Get32(dib, 0);
    if (h.size == kCoreHeaderBytes) {
        if (dib.size() < kCoreHeaderBytes) return false;
        h.core = true;
        h.width = Get16(dib, 4);
        h.height = Get16(dib, 6);
        h.bitCount = Get16(dib, 10);
        return true;
    }
    // 16 to 64 bytes: the 40-byte Windows header, cut or extended (OS/2 2.x, V2, V3);
    // 108 and 124: V4 and V5.
    const bool known = (h.size >= 16 && h.size <= 64) || h.size == 108 || h.size == 124;
    if (!known || dib.size() < h.size) return false;
    std::array<std::uint8_t, 64> padded{};
    std::copy_n(dib.begin(), std::min<std::size_t>(h.size, padded.size()), padded.begin());
    const std::span<const std::uint8_t> p(padded);
    h.width = static_cast<std::int32_t>(Get32(p, 4));
    h.height = static_cast<std::int32_t>(Get32(p, 8));
    h.bitCount = Get16(p, 14);
    h.compression = Get32(p, 16);
    h.imageSize = Get32(p, 20);
    h.colorsUsed = Get32(p, 32);
    // OS/2 2.x (any size but the Windows ones) uses 3 for Huffman coding and 4 for
    // 24-bit run lengths: neither is read here.
    const bool os2Extended = h.size != kInfoHeaderBytes && h.size != 52 && h.size != 56 && h.size <= 64;
    if (os2Extended && h.compression >= 3) return false;
    if (h.size >= 52) {
        for (std::size_t i = 0; i < 3; ++i) h.masks[i] = Get32(dib, 40 + 4 * i);
    }
    if (h.size >= 56) h.masks[3] = Get32(dib, 52);
    return true;
}

std::uint32_t DefaultColors(std::uint16_t bitCount) {
    return bitCount <= 8 ? (1u << bitCount) : 0u;
}

bool IsDrawnAsIs(const Header& h) {
    switch (h.bitCount) {
        case 1: case 4: case 8: case 24: break;
        default: return false;
    }
    return h.compression == 0 || (h.compression == 1 && h.bitCount == 8) || (h.compression == 2 && h.bitCount == 4);
}

// Where the colour table ends in the file and the pixels begin.
struct Layout {
    std::size_t tableStart = 0;   // in the file
    std::size_t colours = 0;      // entries kept
    std::size_t entryBytes = 4;
    std::size_t pixelsStart = 0;  // in the file
};

// A plain 40-byte (or the 12-byte core) header followed by the colour table and
// the pixels, in the form the program measures.
std::optional<std::vector<std::uint8_t>> PassThrough(std::span<const std::uint8_t> file, const Header& h,
                                                      const Layout& l, std::size_t pixelBytes) {
    const std::size_t headerBytes = h.core ? kCoreHeaderBytes : kInfoHeaderBytes;
    const std::size_t keptBytes = l.colours * l.entryBytes;
    // The core header cannot say how many colours there are: its table is always full.
    const std::size_t tableBytes = h.core ? DefaultColors(h.bitCount) * l.entryBytes : keptBytes;
    std::vector<std::uint8_t> dib(headerBytes + tableBytes + pixelBytes, 0);
    if (h.core) {
        std::copy_n(file.begin() + kFileHeaderBytes, kCoreHeaderBytes, dib.begin());
    } else {
        Put32(dib, 0, kInfoHeaderBytes);
        Put32(dib, 4, static_cast<std::uint32_t>(h.width));
        Put32(dib, 8, static_cast<std::uint32_t>(h.height));
        dib[12] = 1;
        dib[14] = static_cast<std::uint8_t>(h.bitCount);
        Put32(dib, 16, h.compression);
        Put32(dib, 20, h.compression == 0 ? 0 : static_cast<std::uint32_t>(pixelBytes));
        Put32(dib, 32, static_cast<std::uint32_t>(l.colours == DefaultColors(h.bitCount) ? 0 : l.colours));
    }
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(l.tableStart), keptBytes, dib.begin() + headerBytes);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(l.pixelsStart), pixelBytes,
                dib.begin() + static_cast<std::ptrdiff_t>(headerBytes + tableBytes));
    // Run-length data too short for its image is damaged, and never drawn.
    platform::DibInfo info;
    if (!platform::MeasureDib(dib, info) || !platform::DibWithinCeilings(dib, dib.size())) return std::nullopt;
    return dib;
}

// One channel of a masked pixel scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = (pixel & mask) >> shift;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
}

// 2, 16 and 32 bits and masked pixels, decoded here into a 24-bit DIB.
std::optional<std::vector<std::uint8_t>> ConvertTo24(std::span<const std::uint8_t> file, const Header& h,
                                                      const Layout& l) {
    const int width = h.width;
    const bool topDown = h.height < 0;
    const int height = topDown ? -h.height : h.height;
    const std::size_t stride = DibRowBytes(width, h.bitCount);
    if (l.pixelsStart + stride * static_cast<std::size_t>(height) > file.size()) return std::nullopt;

    std::array<std::uint32_t, 4> masks = h.masks;
    if (h.compression == 0) {
        if (h.bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
        if (h.bitCount == 32) masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    std::vector<Rgb> palette(4);
    for (std::size_t i = 0; i < std::min<std::size_t>(l.colours, 4); ++i) {
        const std::size_t at = l.tableStart + i * l.entryBytes;
        palette[i] = {file[at + 2], file[at + 1], file[at]};
    }
    DibBuilder out(width, height, 24, {});
    for (int r = 0; r < height; ++r) {
        const std::size_t at = l.pixelsStart + static_cast<std::size_t>(r) * stride;
        const int y = topDown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            Rgb c;
            if (h.bitCount == 2) {
                c = palette[(file[at + ux / 4] >> (6 - 2 * (ux % 4))) & 3];
            } else {
                const std::uint32_t pixel = h.bitCount == 16 ? Get16(file, at + 2 * ux) : Get32(file, at + 4 * ux);
                c = {Channel(pixel, masks[0]), Channel(pixel, masks[1]), Channel(pixel, masks[2])};
            }
            out.setRgb(x, y, c);
        }
    }
    return out.take();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BmpFileToDib(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeaderBytes + 4 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const std::span<const std::uint8_t> dib = file.subspan(kFileHeaderBytes);
    Header h;
    if (!ReadHeader(dib, h)) return std::nullopt;

    const std::int64_t rows = std::llabs(static_cast<std::int64_t>(h.height));
    if (h.width <= 0 || h.width > platform::kMaxPictureSide || rows == 0 || rows > platform::kMaxPictureSide ||
        h.width * rows > platform::kMaxPicturePixels) {
        return std::nullopt;
    }
    if (h.height < 0 && h.compression != 0 && h.compression != kBitFields && h.compression != kAlphaBitFields) {
        return std::nullopt;
    }

    Layout l;
    l.entryBytes = h.core ? 3 : 4;
    l.tableStart = kFileHeaderBytes + h.size;
    // Masks of a 40-byte header follow it, before any colour table.
    if (h.size == kInfoHeaderBytes && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        const std::size_t maskCount = h.compression == kBitFields ? 3 : 4;
        if (file.size() < l.tableStart + 4 * maskCount) return std::nullopt;
        for (std::size_t i = 0; i < maskCount; ++i) h.masks[i] = Get32(file, l.tableStart + 4 * i);
        l.tableStart += 4 * maskCount;
    }
    switch (h.bitCount) {
        case 1: case 2: case 4: case 8:
            l.colours = h.colorsUsed != 0 ? std::min<std::uint32_t>(h.colorsUsed, DefaultColors(h.bitCount))
                                          : DefaultColors(h.bitCount);
            break;
        case 16: case 24: case 32:
            l.colours = 0;   // a colour table beside true colour is only a hint
            break;
        default:
            return std::nullopt;
    }
    const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (masked && h.bitCount != 16 && h.bitCount != 32) return std::nullopt;
    if (!masked && h.compression > 2) return std::nullopt;
    // Runs are 8-bit pixels (1) or 4-bit pixels (2) only; read as plain rows of
    // another depth they would be taken for more bytes than the file holds.
    if (!masked && h.compression != 0 && !IsDrawnAsIs(h)) return std::nullopt;

    // The stored pixel offset says where the pixels are: some writers leave a gap
    // after the colour table, some write a shorter table than the header announces.
    // An offset inside the headers is taken as unset: the pixels follow the table.
    const std::uint32_t offBits = Get32(file, 10);
    if (offBits >= l.tableStart && offBits < l.tableStart + l.colours * l.entryBytes) {
        l.colours = (offBits - l.tableStart) / l.entryBytes;
    }
    const std::size_t afterTable = l.tableStart + l.colours * l.entryBytes;
    if (afterTable > file.size()) return std::nullopt;
    l.pixelsStart = (offBits >= afterTable && offBits <= file.size()) ? offBits : afterTable;
    if (h.bitCount <= 8 && l.colours == 0) return std::nullopt;

    if (!IsDrawnAsIs(h)) return ConvertTo24(file, h, l);

    const std::size_t available = file.size() - l.pixelsStart;
    std::size_t pixelBytes;
    if (h.compression == 0) {
        pixelBytes = DibRowBytes(h.width, h.bitCount) * static_cast<std::size_t>(rows);
        if (pixelBytes > available) return std::nullopt;   // rows missing: a damaged file
    } else {
        pixelBytes = (h.imageSize != 0) ? h.imageSize : available;
        if (pixelBytes > available || pixelBytes < 2) return std::nullopt;
    }
    return PassThrough(file, h, l, pixelBytes);
}

}  // namespace imgread
