// The pictures the link's benchmarks show on both sides: a 64 x 48 24-bit .BMP of
// one colour (a slide change is then told by the colour on the screen).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace linkbench {

inline void WriteBmp(const std::filesystem::path& path, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int w = 64, h = 48;
    const std::uint32_t pixels = w * 3 * h, size = 54 + pixels;
    std::vector<std::uint8_t> f(size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, w), put32(22, h);
    f[26] = 1, f[28] = 24;
    put32(34, pixels);
    for (std::uint32_t i = 54; i < size; i += 3) f[i] = b, f[i + 1] = g, f[i + 2] = r;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
}

}  // namespace linkbench
