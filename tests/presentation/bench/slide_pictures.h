// Slide-like pictures for the benchmarks, as packed DIBs of every depth and
// compression, written both as .BMP files (for the libraries we compare with) and
// as .PRS records (for the program), so that both sides draw the same picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "presentation/prs_fixture.h"

namespace slide_pictures {

using Bytes = std::vector<std::uint8_t>;

// bitCount and compression decide how Make lays the pixels out, and WriteBmp and AsSlide copy both
// into their headers unchanged. A depth of 24 has no colour table; the other depths index a table
// of 1 << bitCount entries.
struct Kind {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;   // 0 none, 1 RLE8, 2 RLE4
};
// Make chooses the run-length form from compression alone, so rle4 must stay paired with depth 4
// and rle8 with depth 8.
inline constexpr Kind kKinds[] = {{"1bit", 1, 0}, {"4bit", 4, 0}, {"8bit", 8, 0},
                                  {"24bit", 24, 0}, {"rle4", 4, 2}, {"rle8", 8, 1}};

// A slide: bands of colour, a box, and lines of "text" (short dark strokes); variant
// moves the text so that two slides differ.
inline std::uint32_t Colour(int x, int y, int colours, int variant) {
    const int band = (y / 60) % 7;
    int c = 1 + band;
    if (x > 200 && x < 700 && y > 300 && y < 600) c = 9;
    const int line = (y + 10 * variant) % 40;
    if (line < 12 && ((x * 7 + y * 3 + variant) % 23) < 9 && x % 400 > 40) c = 0;
    // Keeps the index inside the colour table: the box's 9 stays 9 with 16 colours and becomes 1
    // with two. The divisor must not be 0, so Make passes 10 for 24-bit pictures, which have no
    // table.
    return static_cast<std::uint32_t>(c % colours);
}

// Low byte first, as BMP fields are stored: 2835 in 4 bytes becomes 13 0B 00 00 in hex.
inline void Put(Bytes& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Run-length rows, bottom row first: runs of one index, absolute runs otherwise.
inline Bytes RunLength(const std::vector<std::vector<std::uint8_t>>& rows, bool fourBit) {
    Bytes out;
    for (const auto& row : rows) {
        std::size_t x = 0;
        while (x < row.size()) {
            std::size_t run = 1;
            while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
            // An absolute run needs at least three pixels, because after a zero byte the counts 0
            // to 2 mean end of line, end of bitmap and move. A tail of one or two pixels therefore
            // goes out as encoded runs: 5, 7 becomes 01 05 01 07.
            if (run >= 3 || row.size() - x < 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(fourBit ? static_cast<std::uint8_t>(row[x] << 4 | row[x]) : row[x]);
                x += run;
                continue;
            }
            // An absolute run up to the next run of three.
            std::size_t n = 0;
            while (x + n < row.size() && n < 254 &&
                   !(x + n + 2 < row.size() && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
                ++n;
            // At least three pixels are left here, so n reaches 3 even if that eats into the next
            // run. The 8-bit row 1 2 2 2 2 becomes 00 03 01 02 02 00, then 02 02.
            if (n < 3) n = std::min<std::size_t>(3, row.size() - x);
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(n));
            const std::size_t start = out.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (!fourBit) out.push_back(row[x + i]);
                else if (i % 2 == 0) out.push_back(static_cast<std::uint8_t>(row[x + i] << 4));
                else out.back() |= row[x + i];
            }
            // Absolute runs are padded to 16 bits: five 4-bit pixels take three bytes and get a
            // fourth.
            if ((out.size() - start) % 2) out.push_back(0);
            x += n;
        }
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

struct Picture {
    int width = 0;
    int height = 0;
    Kind kind{};
    Bytes colours;   // the colour table, 4 bytes an entry
    Bytes pixels;
};

inline Picture Make(const Kind& kind, int width, int height, int variant) {
    Picture p{width, height, kind, {}, {}};
    const int colours = kind.bitCount == 24 ? 0 : 1 << kind.bitCount;
    for (int i = 0; i < colours; ++i) {
        // Blue, green, red and a zero byte. The casts wrap past 255: entry 9 has blue 360 - 256 =
        // 104, green 75 and red 207.
        p.colours.insert(p.colours.end(), {static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(255 - 20 * i),
                                           static_cast<std::uint8_t>(90 + 13 * i), 0});
    }
    std::vector<std::vector<std::uint8_t>> rows;   // stored order: bottom row first
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        std::vector<std::uint8_t> row;
        for (int x = 0; x < width; ++x) {
            if (kind.bitCount == 24) {
                const std::uint32_t c = Colour(x, y, 10, variant);
                row.insert(row.end(), {static_cast<std::uint8_t>(c * 25), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
            } else {
                row.push_back(static_cast<std::uint8_t>(Colour(x, y, colours, variant)));
            }
        }
        rows.push_back(std::move(row));
    }
    if (kind.compression != 0) {
        p.pixels = RunLength(rows, kind.compression == 2);
        return p;
    }
    // Rows are padded to 4-byte units: nine 4-bit pixels are 36 bits, (36 + 31) / 32 = 2 units, so
    // 8 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * kind.bitCount + 31) / 32) * 4;
    for (const auto& row : rows) {
        Bytes packed(stride, 0);
        if (kind.bitCount == 24 || kind.bitCount == 8) {
            std::copy(row.begin(), row.end(), packed.begin());
        } else {
            const int perByte = 8 / kind.bitCount;
            // The leftmost pixel takes the highest bits: at depth 4, x = 0 shifts by 4 and x = 1
            // by 0.
            for (std::size_t x = 0; x < row.size(); ++x)
                packed[x / perByte] |= static_cast<std::uint8_t>(row[x] << (8 - kind.bitCount * (1 + x % perByte)));
        }
        p.pixels.insert(p.pixels.end(), packed.begin(), packed.end());
    }
    return p;
}

inline void WriteBmp(const std::filesystem::path& path, const Picture& p) {
    Bytes b{'B', 'M'};
    // Both headers and the colour table come before the pixels: 54 + 64 = 118 with 16 colours, 54
    // at 24 bits.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(p.colours.size());
    Put(b, offset + p.pixels.size(), 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    Put(b, 40, 4);
    Put(b, static_cast<std::uint32_t>(p.width), 4);
    // A positive height means the bottom row comes first, which is the order Make stores.
    Put(b, static_cast<std::uint32_t>(p.height), 4);
    Put(b, 1, 2);
    Put(b, p.kind.bitCount, 2);
    Put(b, p.kind.compression, 4);
    Put(b, p.pixels.size(), 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    Put(b, p.colours.size() / 4, 4);
    Put(b, 0, 4);
    b.insert(b.end(), p.colours.begin(), p.colours.end());
    b.insert(b.end(), p.pixels.begin(), p.pixels.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline prs_fixture::Record AsSlide(const Picture& p, const std::string& name) {
    prs_fixture::Record r;
    r.width = static_cast<std::uint32_t>(p.width);
    r.height = static_cast<std::uint32_t>(p.height);
    r.bitCount = p.kind.bitCount;
    r.compression = p.kind.compression;
    r.imageSize = static_cast<std::uint32_t>(p.pixels.size());
    r.colorsUsed = static_cast<std::uint16_t>(p.colours.size() / 4);
    // The table followed by the pixels, the same bytes WriteBmp puts after its headers.
    r.data = p.colours;
    r.data.insert(r.data.end(), p.pixels.begin(), p.pixels.end());
    r.name = name;
    return r;
}

}  // namespace slide_pictures
