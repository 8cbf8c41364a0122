// Decoding packed DIBs straight into rows that someone else owns (a device bitmap's
// image), and the pixel conversions the decoders share. Internal to the drawing
// layer; DecodeDib (gdi.h) is the same decoding into a vector of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi.h"

namespace platform::dib {

inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// The colour table as opaque 0xAARRGGBB values; indices past it draw black.
using ColorTable = std::array<std::uint32_t, 256>;
void ReadColorTable(std::span<const std::uint8_t> dib, const DibInfo& info, ColorTable& table);

// Output rows of 32-bit pixels, top row first; row y starts stride pixels after row y - 1.
struct PixelRows {
    std::uint32_t* top = nullptr;
    std::size_t stride = 0;
    std::uint32_t* row(int y) const { return top + static_cast<std::size_t>(y) * stride; }
};

// Output rows of bytes (indices, or blue-green-red triplets), top row first.
struct ByteRows {
    std::uint8_t* top = nullptr;
    std::size_t stride = 0;   // bytes
    std::uint8_t* row(int y) const { return top + static_cast<std::size_t>(y) * stride; }
};

// Bytes of one stored row, padded to 32 bits.
std::size_t RowStride(std::int32_t width, std::uint16_t bitCount);

// One uncompressed stored row (1, 4, 8 or 24 bits) as width opaque pixels.
inline void DecodeRow(const std::uint8_t* src, int bitCount, const ColorTable& table, int width,
                      std::uint32_t* dst) {
    switch (bitCount) {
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
            for (int x = 0; x < width; ++x, src += 3) {
                dst[x] = kOpaqueBlack | (static_cast<std::uint32_t>(src[2]) << 16) |
                         (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
            }
            break;
        default:
            break;
    }
}

// Decodes a measured DIB of info.width x |info.height| into rows, top row first,
// with the same pixels DecodeDib gives. The rows need not be cleared beforehand:
// every pixel is written, black where the data does not reach.
void DecodeInto(std::span<const std::uint8_t> dib, const DibInfo& info, const PixelRows& out);

// Decodes a measured DIB of 1, 4 or 8 bits into colour-table indices, one byte a
// pixel; blackIndex (an index that shows black) fills what the data does not reach.
// Without one (blackIndex < 0) false when the data leaves a pixel unreached.
bool DecodeIndicesInto(std::span<const std::uint8_t> dib, const DibInfo& info, int blackIndex,
                       const ByteRows& out);
// Decodes a measured uncompressed 24-bit DIB into rows of blue, green, red bytes.
void DecodeBgrInto(std::span<const std::uint8_t> dib, const DibInfo& info, const ByteRows& out);

// Samples the DIB to width x height by nearest pixel into rows (top row first), as a
// stretched copy of the whole image would: output pixel (i, j) takes source pixel
// ((2i + 1) W / 2width, (2j + 1) H / 2height). Only the source pixels sampled are
// decoded: run-length data is run through one row at a time, and a row no output
// row samples is walked without being written.
void SampleInto(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height,
                const PixelRows& out);
// The same sampling of a DIB of 1, 4 or 8 bits into colour-table indices, one byte a
// pixel; blackIndex (an index that shows black) fills what the data does not reach.
// Without one (blackIndex < 0) false, the rows left unfinished, when the data may
// leave a sampled pixel unreached (run-length data, rows missing).
bool SampleIndicesInto(std::span<const std::uint8_t> dib, const DibInfo& info, int blackIndex, int width, int height,
                       const ByteRows& out);
// The same sampling of an uncompressed 24-bit DIB into rows of blue, green, red bytes.
void SampleBgrInto(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height,
                   const ByteRows& out);

}  // namespace platform::dib
