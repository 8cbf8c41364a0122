// The pictures the fixture script wrote and how Pillow and ImageMagick read them:
// the manifest, binary PPM readings, and the per-channel comparison.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tool_readings {

struct ToolPicture {
    std::string file;
    std::string writer;
    int tolerance = 0;
    std::vector<std::string> readings;   // "pillow", "magick"
};

inline std::vector<ToolPicture> LoadManifest(const std::string& dir) {
    std::vector<ToolPicture> pictures;
    std::ifstream in(dir + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ToolPicture p;
        std::string readings;
        if (!(fields >> p.file >> p.writer >> p.tolerance >> readings)) continue;
        std::istringstream split(readings);
        for (std::string r; std::getline(split, r, ',');) p.readings.push_back(r);
        pictures.push_back(p);
    }
    return pictures;
}

// A binary PPM (P6, maxval 255) as 0xFFRRGGBB pixels, top row first.
inline bool ReadPpm(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& argb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return false;
    argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = 0xFF000000u | (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                  rgb[3 * i + 2];
    }
    return true;
}

inline int ChannelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

// The largest channel difference of two pictures of one size, and where it is.
struct Difference {
    int worst = 0;
    std::size_t at = 0;
};
inline Difference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    Difference d;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int c = ChannelDifference(a[i], b[i]);
        if (c > d.worst) d = {c, i};
    }
    return d;
}

}  // namespace tool_readings
