// Packed DIBs made by the picture readers: a 40-byte header, a colour table and
// bottom-up rows padded to four bytes, in one byte vector.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace imgread {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Bytes of one stored row of a DIB of the given width and depth.
std::size_t DibRowBytes(int width, int bitCount);

// A DIB of width x height at bitCount (1, 4, 8 or 24) with the given colour table
// and zero pixels; rows are filled through the accessors below.
class DibBuilder {
public:
    DibBuilder(int width, int height, int bitCount, std::span<const Rgb> colours);
    // Stored bytes of the row shown at y (0 is the top row).
    std::span<std::uint8_t> row(int y);
    void setIndex(int x, int y, std::uint8_t index);   // 1, 4 and 8 bits
    void setRgb(int x, int y, Rgb c);                  // 24 bits
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    int height_;
    int bitCount_;
    std::size_t pixelOffset_;
    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace imgread
