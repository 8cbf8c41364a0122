// Measuring and decoding packed device-independent bitmaps: both header forms,
// 1, 4, 8 and 24 bits, uncompressed, RLE8 and RLE4, bottom-up and top-down rows;
// and the ceilings a picture must keep before anything of its size is made.
//
// Everything here reads only inside the span it is given: a damaged run, a row
// past the end of the data or a delta past the image stops decoding, and the
// pixels not reached stay black.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "dib_rows.h"
#include "internal.h"
#include "platform/gdi.h"
#include "platform/testing.h"

namespace platform {

namespace {

constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;
// The later Windows headers (V2, V3, V4, V5) begin with the 40-byte one.
constexpr std::size_t kLaterInfoHeaders[] = {52, 56, 108, 124};
using dib::kOpaqueBlack;
using dib::RowStride;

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

// Maps a row as stored (0 = first in the data) to the output row.
class RowMap {
public:
    RowMap(int height, bool topDown) : height_(height), topDown_(topDown) {}
    int operator()(int storedRow) const { return topDown_ ? storedRow : height_ - 1 - storedRow; }
private:
    int height_;
    bool topDown_;
};

// Decodes the stored rows it can into the output rows and returns how many it
// reached: a row cut short by the end of the data is not drawn, nor any after it.
int DecodeUncompressed(std::span<const std::uint8_t> pixels, const DibInfo& info, const dib::ColorTable& table,
                       int width, int height, const RowMap& rowOf, const dib::PixelRows& out) {
    const std::size_t stride = RowStride(info.width, info.bitCount);
    const std::size_t bytesPerRowUsed = (static_cast<std::size_t>(width) * info.bitCount + 7) / 8;
    for (int r = 0; r < height; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        if (at + bytesPerRowUsed > pixels.size()) return r;
        dib::DecodeRow(pixels.data() + at, info.bitCount, table, width, out.row(rowOf(r)));
    }
    return height;
}

// Walks run-length data of 8 or 4 bits (always stored bottom-up). Escapes after a
// zero count: 0 end of line, 1 end of bitmap, 2 delta (right, up), 3..255 an
// absolute run of that many pixels padded to a 16-bit boundary. Pixels of a run that
// reach past the right edge are dropped; the position stops just past the edge, so
// that no number of runs can carry it round to the left. The sink is told each
// stored row as it is reached (row(n)) and the pixels that land in it: fill(first, n,
// value) for an encoded run (4 bits: the two halves of value in turn, high first) and
// copy(first, n, source) for an absolute run (4 bits: two pixels a byte, high first).
template <class Sink>
void WalkRunLength(std::span<const std::uint8_t> data, bool fourBit, int width, int height, Sink& sink) {
    std::size_t at = 0;
    int x = 0;
    int row = 0;   // as stored: 0 is the bottom row
    sink.row(row);
    // Takes n pixels at the position: how many of them land inside the row (from `first`).
    auto take = [&](int n, int& first) {
        first = x;
        const int landed = std::max(std::min(x + n, width) - x, 0);
        x = std::min(x + n, width + 1);
        return landed;
    };
    auto moveTo = [&](int nextRow) {
        if (nextRow != row && nextRow < height) sink.row(nextRow);
        row = nextRow;
    };
    while (row < height && at + 2 <= data.size()) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            int first = 0;
            const int n = take(count, first);
            if (n > 0) sink.fill(first, n, value);
            continue;
        }
        switch (value) {
            case 0:   // end of line
                x = 0;
                moveTo(row + 1);
                break;
            case 1:   // end of bitmap
                return;
            case 2: { // delta
                if (at + 2 > data.size()) return;
                const int dx = data[at];
                const int dy = data[at + 1];
                at += 2;
                x += dx;
                if (x > width || row + dy > height) return;
                moveTo(row + dy);
                break;
            }
            default: {   // absolute run of `value` pixels
                const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
                const std::size_t padded = (bytes + 1) & ~std::size_t{1};
                if (at + bytes > data.size()) return;
                int first = 0;
                const int n = take(value, first);
                if (n > 0) sink.copy(first, n, data.data() + at);
                at += std::min(padded, data.size() - at);
                break;
            }
        }
    }
}

// Run-length data into rows that start black, a pixel at a time. Rows gives each
// stored row's pixels (stored; null for a row that is not wanted, which is walked
// without being written) and what an index becomes there (pixel).
template <class Rows>
void DecodeRunLength(std::span<const std::uint8_t> data, bool fourBit, int width, int height, Rows& rows) {
    struct Sink {
        Rows& rows;
        bool fourBit;
        decltype(rows.stored(0)) line = nullptr;
        void row(int stored) { line = rows.stored(stored); }
        void fill(int first, int n, std::uint8_t value) {
            if (!line) return;
            for (int i = 0; i < n; ++i)
                line[first + i] = rows.pixel(!fourBit ? value : (i & 1) ? (value & 0x0F) : (value >> 4));
        }
        void copy(int first, int n, const std::uint8_t* src) {
            if (!line) return;
            for (int i = 0; i < n; ++i)
                line[first + i] = rows.pixel(!fourBit ? src[i] : (i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4));
        }
    } sink{rows, fourBit};
    WalkRunLength(data, fourBit, width, height, sink);
}

// The same run-length decoding into rows of colour-table indices, a run at a time: a
// run is one fill, an absolute run of 8 bits one copy. written counts the pixels
// written (each at most once: the position only moves forward).
void DecodeRunLengthIndices(std::span<const std::uint8_t> data, bool fourBit, int width, int height,
                            const dib::ByteRows& out, const RowMap& rowOf, std::size_t& written) {
    struct Sink {
        const dib::ByteRows& out;
        const RowMap& rowOf;
        bool fourBit;
        std::size_t& written;
        std::uint8_t* line = nullptr;
        void row(int stored) { line = out.row(rowOf(stored)); }
        void fill(int first, int n, std::uint8_t value) {
            written += static_cast<std::size_t>(n);
            std::uint8_t* dst = line + first;
            if (!fourBit || (value >> 4) == (value & 0x0F)) {
                std::memset(dst, fourBit ? value & 0x0F : value, static_cast<std::size_t>(n));
            } else {
                const auto high = static_cast<std::uint8_t>(value >> 4);
                const auto low = static_cast<std::uint8_t>(value & 0x0F);
                for (int i = 0; i < n; ++i) dst[i] = (i & 1) ? low : high;
            }
        }
        void copy(int first, int n, const std::uint8_t* src) {
            written += static_cast<std::size_t>(n);
            std::uint8_t* dst = line + first;
            if (!fourBit) {
                std::memcpy(dst, src, static_cast<std::size_t>(n));
            } else {
                for (int i = 0; i < n; ++i) dst[i] = (i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4);
            }
        }
    } sink{out, rowOf, fourBit, written};
    WalkRunLength(data, fourBit, width, height, sink);
}

// Whole output rows, as a device bitmap or a decoded image holds them.
struct WholeRows {
    const dib::PixelRows& out;
    const RowMap& rowOf;
    const dib::ColorTable& table;
    std::uint32_t* stored(int storedRow) const { return out.row(rowOf(storedRow)); }
    std::uint32_t pixel(std::uint8_t index) const { return table[index]; }
};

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

namespace dib {

std::size_t RowStride(std::int32_t width, std::uint16_t bitCount) {
    return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
}

void ReadColorTable(std::span<const std::uint8_t> dib, const DibInfo& info, ColorTable& table) {
    const std::size_t entryBytes = info.os2 ? 3 : 4;
    table.fill(kOpaqueBlack);
    const std::size_t usable = std::min<std::size_t>(info.colors, table.size());
    for (std::size_t i = 0; i < usable; ++i) {
        const std::size_t at = info.headerSize + i * entryBytes;
        table[i] = kOpaqueBlack | (static_cast<std::uint32_t>(dib[at + 2]) << 16) |
                   (static_cast<std::uint32_t>(dib[at + 1]) << 8) | dib[at];
    }
}

// The run data of a compressed DIB, by the same rule as the ceilings judge it.
std::span<const std::uint8_t> RunData(std::span<const std::uint8_t> dib, const DibInfo& info) {
    const std::span<const std::uint8_t> runs = dib.subspan(info.pixelOffset);
    return runs.first(static_cast<std::size_t>(RunBytes(runs.size(), info)));
}

void DecodeInto(std::span<const std::uint8_t> dib, const DibInfo& info, const PixelRows& out) {
    const int width = info.width;
    const bool topDown = info.height < 0;
    const int height = topDown ? -info.height : info.height;
    ColorTable table;
    ReadColorTable(dib, info, table);
    const RowMap rowOf(height, topDown);
    auto blacken = [&](int outRow) { std::fill_n(out.row(outRow), width, kOpaqueBlack); };
    if (info.compression == BI_RGB) {
        // Only the rows the data does not reach need clearing.
        const int reached = DecodeUncompressed(dib.subspan(info.pixelOffset), info, table, width, height, rowOf, out);
        for (int r = reached; r < height; ++r) blacken(rowOf(r));
        return;
    }
    // Runs may skip pixels anywhere (deltas, early ends of line): start black.
    for (int y = 0; y < height; ++y) blacken(y);
    WholeRows rows{out, rowOf, table};
    DecodeRunLength(RunData(dib, info), info.compression == BI_RLE4, width, height, rows);
}

namespace {

// The indices of a packed byte, leftmost pixel first, for every byte value: whole
// bytes are unpacked by copying, the pixels of a last partial byte one by one.
struct UnpackTables {
    std::uint8_t bits[256][8];
    std::uint8_t nibbles[256][2];
    UnpackTables() {
        for (int v = 0; v < 256; ++v) {
            for (int i = 0; i < 8; ++i) bits[v][i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1);
            nibbles[v][0] = static_cast<std::uint8_t>(v >> 4);
            nibbles[v][1] = static_cast<std::uint8_t>(v & 0x0F);
        }
    }
};
const UnpackTables& Unpack() {
    static const UnpackTables tables;
    return tables;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define KRVN_UNPACK_AVX2 1
// Unpacks the first of the whole bytes of a row, four at a time, with AVX2: the four
// bytes spread over the four quarters of a register, each quarter's lane k keeping
// bit 7 - k. Returns how many bytes it unpacked.
__attribute__((target("avx2"))) int UnpackBitsAvx2(const std::uint8_t* src, std::uint8_t* dst, int whole) {
    const __m256i bit = _mm256_set1_epi64x(0x0102040810204080LL);
    const __m256i one = _mm256_set1_epi8(1);
    // Within each 128-bit half the shuffle reads that half's copy of the four bytes.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    int i = 0;
    for (; i + 4 <= whole; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, src + i, 4);
        const __m256i repeated = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(four)), spread);
        const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(repeated, bit), bit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8 * i), _mm256_and_si256(set, one));
    }
    return i;
}

bool g_wideVectors = true;   // off only in tests (testing::UseWideVectorInstructions)

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_wideVectors;
}
#endif

void UnpackBits(const std::uint8_t* src, std::uint8_t* dst, int width) {
    const int whole = width / 8;
    int i = 0;
#if defined(KRVN_UNPACK_AVX2)
    if (HasAvx2()) i = UnpackBitsAvx2(src, dst, whole);
#endif
#if defined(__SSE2__)
    // Sixteen bytes at a time: each byte repeated over eight lanes, lane k keeping
    // bit 7 - k, which becomes 0 or 1.
    const __m128i bit = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i one = _mm_set1_epi8(1);
    auto put = [&](std::uint8_t* at, __m128i twoBytes) {
        const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(twoBytes, bit), bit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_and_si128(set, one));
    };
    // Four bytes, each repeated four times, into the 32 pixels of those bytes.
    auto putFour = [&](std::uint8_t* at, __m128i four) {
        put(at, _mm_unpacklo_epi32(four, four));
        put(at + 16, _mm_unpackhi_epi32(four, four));
    };
    for (; i + 16 <= whole; i += 16) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i low = _mm_unpacklo_epi8(packed, packed);
        const __m128i high = _mm_unpackhi_epi8(packed, packed);
        std::uint8_t* out = dst + 8 * i;
        putFour(out, _mm_unpacklo_epi16(low, low));
        putFour(out + 32, _mm_unpackhi_epi16(low, low));
        putFour(out + 64, _mm_unpacklo_epi16(high, high));
        putFour(out + 96, _mm_unpackhi_epi16(high, high));
    }
#endif
    const auto& bits = Unpack().bits;
    for (; i < whole; ++i) std::memcpy(dst + 8 * i, bits[src[i]], 8);
    for (int x = 8 * whole; x < width; ++x) dst[x] = bits[src[x >> 3]][x & 7];
}

// Eight packed bytes at a time, each spread into two bytes: a store of two bytes a
// byte costs far more than the arithmetic.
void UnpackNibbles(const std::uint8_t* src, std::uint8_t* dst, int width) {
    const int whole = width / 2;
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(0x0F);
    for (; i + 16 <= whole; i += 16) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i left = _mm_and_si128(_mm_srli_epi16(packed, 4), low);
        const __m128i right = _mm_and_si128(packed, low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi8(left, right));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), _mm_unpackhi_epi8(left, right));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= whole; i += 4) {
            // Four bytes into the low bytes of four 16-bit lanes, then each lane's high
            // nibble to its first byte and its low nibble to its second.
            std::uint32_t four;
            std::memcpy(&four, src + i, 4);
            std::uint64_t lanes = four;
            lanes = (lanes | (lanes << 16)) & 0x0000FFFF0000FFFFull;
            lanes = (lanes | (lanes << 8)) & 0x00FF00FF00FF00FFull;
            const std::uint64_t pixels = ((lanes >> 4) & 0x000F000F000F000Full) | ((lanes & 0x000F000F000F000Full) << 8);
            std::memcpy(dst + 2 * i, &pixels, 8);
        }
    }
    const auto& nibbles = Unpack().nibbles;
    for (; i < whole; ++i) std::memcpy(dst + 2 * i, nibbles[src[i]], 2);
    if (width & 1) dst[width - 1] = nibbles[src[whole]][0];
}

}  // namespace

bool DecodeIndicesInto(std::span<const std::uint8_t> dib, const DibInfo& info, int blackIndex,
                       const ByteRows& out) {
    const int width = info.width;
    const bool topDown = info.height < 0;
    const int height = topDown ? -info.height : info.height;
    const RowMap rowOf(height, topDown);
    const auto fill = static_cast<std::uint8_t>(std::max(blackIndex, 0));
    if (info.compression != BI_RGB) {
        for (int y = 0; y < height; ++y) std::memset(out.row(y), fill, static_cast<std::size_t>(width));
        std::size_t written = 0;
        DecodeRunLengthIndices(RunData(dib, info), info.compression == BI_RLE4, width, height, out, rowOf, written);
        return blackIndex >= 0 || written == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    const std::span<const std::uint8_t> pixels = dib.subspan(info.pixelOffset);
    const std::size_t stride = RowStride(info.width, info.bitCount);
    const std::size_t bytesPerRowUsed = (static_cast<std::size_t>(width) * info.bitCount + 7) / 8;
    // Stored row r lies at r strides: the rows from the first one cut short on are missing.
    const std::size_t present =
        pixels.size() < bytesPerRowUsed ? 0 : std::min<std::size_t>((pixels.size() - bytesPerRowUsed) / stride + 1, height);
    if (present < static_cast<std::size_t>(height) && blackIndex < 0) return false;
    for (int r = 0; r < static_cast<int>(present); ++r) {
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(r) * stride;
        std::uint8_t* dst = out.row(rowOf(r));
        switch (info.bitCount) {
            case 8: std::memcpy(dst, src, static_cast<std::size_t>(width)); break;
            case 4: UnpackNibbles(src, dst, width); break;
            case 1: UnpackBits(src, dst, width); break;
            default: break;
        }
    }
    for (int r = static_cast<int>(present); r < height; ++r) std::memset(out.row(rowOf(r)), fill, static_cast<std::size_t>(width));
    return true;
}

void DecodeBgrInto(std::span<const std::uint8_t> dib, const DibInfo& info, const ByteRows& out) {
    const int width = info.width;
    const bool topDown = info.height < 0;
    const int height = topDown ? -info.height : info.height;
    const RowMap rowOf(height, topDown);
    const std::span<const std::uint8_t> pixels = dib.subspan(info.pixelOffset);
    const std::size_t stride = RowStride(info.width, 24);
    const std::size_t used = static_cast<std::size_t>(width) * 3;
    for (int r = 0; r < height; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * stride;
        // Rows past the end of the data stay black, as DecodeDib leaves them.
        if (at + used > pixels.size()) std::memset(out.row(rowOf(r)), 0, used);
        else std::memcpy(out.row(rowOf(r)), pixels.data() + at, used);
    }
}

}  // namespace dib

namespace {

// Source rows and columns of a nearest-pixel stretch of `from` pixels to `to`.
std::vector<int> NearestSources(int from, int to) {
    std::vector<int> sources(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        sources[static_cast<std::size_t>(i)] =
            static_cast<int>((2LL * i + 1) * from / (2LL * to));
    }
    return sources;
}

// The index of pixel x of an uncompressed stored row of 1, 4 or 8 bits.
template <int Bits>
std::uint8_t IndexOfRow(const std::uint8_t* row, int x) {
    if constexpr (Bits == 8) return row[x];
    else if constexpr (Bits == 4) return static_cast<std::uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    else return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
}

// An output row sampled from an uncompressed stored row of 1, 4 or 8 bits, each
// index put through map. The columns are read through a plain pointer: byte stores
// could reach the vector itself, and it would be read again for every pixel.
template <int Bits, class Pixel, class Map>
void SampleStoredRow(const std::uint8_t* src, const std::vector<int>& columns, Pixel* dst, const Map& map) {
    const int* column = columns.data();
    const std::size_t n = columns.size();
    for (std::size_t i = 0; i < n; ++i) dst[i] = map(IndexOfRow<Bits>(src, column[i]));
}

template <class Pixel, class Map>
void SampleStoredRow(int bitCount, const std::uint8_t* src, const std::vector<int>& columns, Pixel* dst,
                     const Map& map) {
    switch (bitCount) {
        case 1: SampleStoredRow<1>(src, columns, dst, map); break;
        case 4: SampleStoredRow<4>(src, columns, dst, map); break;
        default: SampleStoredRow<8>(src, columns, dst, map); break;
    }
}

// The sampling of a measured DIB: which source row and column each output pixel
// takes, and where the stored rows of an uncompressed one lie.
struct Sampling {
    Sampling(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height)
        : sourceWidth(info.width),
          sourceHeight(info.height < 0 ? -info.height : info.height),
          rowOf(sourceHeight, info.height < 0),
          columns(NearestSources(sourceWidth, width)),
          rows(NearestSources(sourceHeight, height)),
          pixels(dib.subspan(info.pixelOffset)),
          stride(RowStride(info.width, info.bitCount)),
          bytesPerRowUsed((static_cast<std::size_t>(sourceWidth) * info.bitCount + 7) / 8) {}
    // The stored row output row j samples, or null when the data does not hold it:
    // stored row r lies at r strides, and a row cut short is missing with those after it.
    const std::uint8_t* storedRowFor(int j) const {
        const int storedRow = rowOf(rows[static_cast<std::size_t>(j)]);
        const std::size_t at = static_cast<std::size_t>(storedRow) * stride;
        return at + bytesPerRowUsed > pixels.size() ? nullptr : pixels.data() + at;
    }
    int sourceWidth;
    int sourceHeight;
    RowMap rowOf;
    std::vector<int> columns;
    std::vector<int> rows;
    std::span<const std::uint8_t> pixels;
    std::size_t stride;
    std::size_t bytesPerRowUsed;
};

// Run-length rows land one at a time in a scratch row; the rows the stretch samples
// are sampled from it when the decoder moves on, and the others are not written at
// all. Pixel is what the output holds: colours (with a table) or indices (without).
template <class Pixel>
class SampledRows {
public:
    SampledRows(const Sampling& sampling, Pixel* top, std::size_t stride, const dib::ColorTable* table, Pixel fill)
        : scratch_(static_cast<std::size_t>(sampling.sourceWidth)), sampling_(sampling), top_(top), stride_(stride),
          table_(table), fill_(fill) {}
    Pixel* stored(int storedRow) {
        flush();
        const auto& rows = sampling_.rows;
        const auto [first, last] = std::equal_range(rows.begin(), rows.end(), sampling_.rowOf(storedRow));
        first_ = static_cast<int>(first - rows.begin());
        last_ = static_cast<int>(last - rows.begin());
        if (first_ == last_) return nullptr;
        std::fill(scratch_.begin(), scratch_.end(), fill_);
        return scratch_.data();
    }
    Pixel pixel(std::uint8_t index) const {
        if constexpr (std::is_same_v<Pixel, std::uint32_t>) return (*table_)[index];
        else return index;
    }
    void flush() {
        const int* column = sampling_.columns.data();
        const std::size_t n = sampling_.columns.size();
        const Pixel* row = scratch_.data();
        for (int j = first_; j < last_; ++j) {
            Pixel* dst = top_ + static_cast<std::size_t>(j) * stride_;
            for (std::size_t i = 0; i < n; ++i) dst[i] = row[column[i]];
        }
        first_ = last_ = 0;
    }

private:
    std::vector<Pixel> scratch_;
    const Sampling& sampling_;
    Pixel* top_;
    std::size_t stride_;
    const dib::ColorTable* table_;
    Pixel fill_;
    int first_ = 0;
    int last_ = 0;
};

}  // namespace

namespace dib {

void SampleInto(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height,
                const PixelRows& out) {
    ColorTable table;
    ReadColorTable(dib, info, table);
    const Sampling sampling(dib, info, width, height);
    if (info.compression == BI_RGB && info.bitCount == 24) {
        for (int j = 0; j < height; ++j) {
            std::uint32_t* dst = out.row(j);
            const std::uint8_t* src = sampling.storedRowFor(j);
            if (!src) {
                std::fill_n(dst, width, kOpaqueBlack);
                continue;
            }
            for (int i = 0; i < width; ++i) {
                const std::uint8_t* p = src + 3 * static_cast<std::size_t>(sampling.columns[static_cast<std::size_t>(i)]);
                dst[i] = kOpaqueBlack | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
                         p[0];
            }
        }
        return;
    }
    if (info.compression == BI_RGB) {
        const auto colour = [&table](std::uint8_t index) { return table[index]; };
        for (int j = 0; j < height; ++j) {
            std::uint32_t* dst = out.row(j);
            const std::uint8_t* src = sampling.storedRowFor(j);
            if (!src) std::fill_n(dst, width, kOpaqueBlack);
            else SampleStoredRow(info.bitCount, src, sampling.columns, dst, colour);
        }
        return;
    }
    for (int y = 0; y < height; ++y) std::fill_n(out.row(y), width, kOpaqueBlack);
    SampledRows<std::uint32_t> sampled(sampling, out.top, out.stride, &table, kOpaqueBlack);
    DecodeRunLength(RunData(dib, info), info.compression == BI_RLE4, sampling.sourceWidth, sampling.sourceHeight,
                    sampled);
    sampled.flush();
}

bool SampleIndicesInto(std::span<const std::uint8_t> dib, const DibInfo& info, int blackIndex, int width, int height,
                       const ByteRows& out) {
    const Sampling sampling(dib, info, width, height);
    const auto fill = static_cast<std::uint8_t>(std::max(blackIndex, 0));
    if (info.compression == BI_RGB) {
        const auto same = [](std::uint8_t index) { return index; };
        for (int j = 0; j < height; ++j) {
            std::uint8_t* dst = out.row(j);
            const std::uint8_t* src = sampling.storedRowFor(j);
            if (src) {
                SampleStoredRow(info.bitCount, src, sampling.columns, dst, same);
                continue;
            }
            if (blackIndex < 0) return false;
            std::memset(dst, fill, static_cast<std::size_t>(width));
        }
        return true;
    }
    // Runs may leave any pixel unreached: without an index for black, none is certain.
    if (blackIndex < 0) return false;
    for (int y = 0; y < height; ++y) std::memset(out.row(y), fill, static_cast<std::size_t>(width));
    SampledRows<std::uint8_t> sampled(sampling, out.top, out.stride, nullptr, fill);
    DecodeRunLength(RunData(dib, info), info.compression == BI_RLE4, sampling.sourceWidth, sampling.sourceHeight,
                    sampled);
    sampled.flush();
    return true;
}

void SampleBgrInto(std::span<const std::uint8_t> dib, const DibInfo& info, int width, int height,
                   const ByteRows& out) {
    const Sampling sampling(dib, info, width, height);
    for (int j = 0; j < height; ++j) {
        std::uint8_t* dst = out.row(j);
        const std::uint8_t* src = sampling.storedRowFor(j);
        if (!src) {
            std::memset(dst, 0, 3 * static_cast<std::size_t>(width));
            continue;
        }
        const int* column = sampling.columns.data();
        for (int i = 0; i < width; ++i) std::memcpy(dst + 3 * i, src + 3 * static_cast<std::size_t>(column[i]), 3);
    }
}

}  // namespace dib

namespace testing {

void UseWideVectorInstructions(bool use) {
#if defined(KRVN_UNPACK_AVX2)
    dib::g_wideVectors = use;
#else
    (void)use;
#endif
}

}  // namespace testing

bool DecodeDib(std::span<const std::uint8_t> dib, int& width, int& height, std::vector<std::uint32_t>& argb) {
    DibInfo info;
    if (!MeasureDib(dib, info)) return false;
    width = info.width;
    height = info.height < 0 ? -info.height : info.height;
    argb.resize(static_cast<std::size_t>(width) * height);
    dib::DecodeInto(dib, info, dib::PixelRows{argb.data(), static_cast<std::size_t>(width)});
    return true;
}

}  // namespace platform
