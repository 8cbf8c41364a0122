// Builds .PRS files byte by byte for the tests, including damaged ones no builder
// would write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace prs_fixture {

using Bytes = std::vector<std::uint8_t>;

struct Record {
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint8_t kind = 1;
    std::uint32_t imageSize = 0;
    std::uint16_t colorsUsed = 0;
    std::string name;
    Bytes data;                                  // colour table and pixels
    std::optional<std::uint32_t> lengthOverride; // a record length that lies
    std::optional<Bytes> rawName;                // the 128 name bytes as given
};

inline void Put(Bytes& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline Bytes RecordBytes(const Record& r) {
    Bytes b;
    Put(b, r.lengthOverride.value_or(static_cast<std::uint32_t>(156 + r.data.size())), 4);
    Put(b, r.width, 4);
    Put(b, r.height, 4);
    Put(b, r.planes, 2);
    Put(b, r.bitCount, 2);
    Put(b, r.compression, 4);
    b.push_back(r.kind);
    b.push_back(0);
    Put(b, r.imageSize, 4);
    Put(b, r.colorsUsed, 2);
    Bytes name = r.rawName.value_or(Bytes(r.name.begin(), r.name.end()));
    name.resize(128, 0);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), r.data.begin(), r.data.end());
    return b;
}

inline Bytes PrsBytes(const std::vector<Record>& records, std::optional<std::uint16_t> count = std::nullopt) {
    Bytes b;
    Put(b, count.value_or(static_cast<std::uint16_t>(records.size())), 2);
    for (const Record& r : records) {
        const Bytes rb = RecordBytes(r);
        b.insert(b.end(), rb.begin(), rb.end());
    }
    return b;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An 8-bit slide of w x h whose pixel (x, y) of stored row y is (x + 3 * y) % colours,
// with a colour table of `colours` entries (kind 1: 4 bytes, kind 2: 3 bytes each).
inline Record IndexedSlide(std::uint32_t w, std::uint32_t h, std::uint16_t colours, std::uint8_t kind,
                           const std::string& name) {
    Record r;
    r.width = w;
    r.height = h;
    r.kind = kind;
    r.colorsUsed = kind == 1 ? colours : 0;
    const std::size_t entries = kind == 1 ? colours : 256;
    for (std::size_t i = 0; i < entries; ++i) {
        r.data.push_back(static_cast<std::uint8_t>(i * 7));        // blue
        r.data.push_back(static_cast<std::uint8_t>(255 - i));      // green
        r.data.push_back(static_cast<std::uint8_t>(i * 13));       // red
        if (kind == 1) r.data.push_back(0);
    }
    const std::size_t stride = (w + 3) & ~std::size_t{3};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < stride; ++x) {
            r.data.push_back(x < w ? static_cast<std::uint8_t>((x + 3 * y) % colours) : 0);
        }
    }
    r.name = name;
    return r;
}

}  // namespace prs_fixture
