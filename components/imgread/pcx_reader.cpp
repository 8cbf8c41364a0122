// .PCX files into packed DIBs: the run-length stream is unpacked as one run of
// scan lines (runs may cross planes and lines), then each line's planes are
// gathered into DIB pixels.
#include "components/imgread/pcx_reader.h"

#include <algorithm>
#include <array>

#include "components/imgread/dib_builder.h"

namespace imgread {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVgaPaletteMark = 0x0C;
constexpr std::size_t kVgaPaletteBytes = 769;
constexpr int kMaxSide = 32767;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Unpacks height scan lines of lineBytes each; false when the data ends first.
bool Unpack(std::span<const std::uint8_t> data, bool runLength, std::size_t total, std::vector<std::uint8_t>& out) {
    out.assign(total, 0);
    if (!runLength) {
        if (data.size() < total) return false;
        std::copy_n(data.begin(), total, out.begin());
        return true;
    }
    std::size_t in = 0;
    std::size_t done = 0;
    while (done < total) {
        if (in >= data.size()) return false;
        const std::uint8_t b = data[in++];
        if ((b & 0xC0) == 0xC0) {
            if (in >= data.size()) return false;
            const std::size_t count = std::min<std::size_t>(b & 0x3F, total - done);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), count, data[in++]);
            done += count;
        } else {
            out[done++] = b;
        }
    }
    return true;
}

std::array<Rgb, 16> HeaderPalette(std::span<const std::uint8_t> file) {
    std::array<Rgb, 16> p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = {file[16 + 3 * i], file[17 + 3 * i], file[18 + 3 * i]};
    return p;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PcxFileToDib(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes || file[0] != kManufacturer || file[2] > 1) return std::nullopt;
    const bool runLength = file[2] == 1;
    const int bits = file[3];
    const int xmin = Get16(file, 4), ymin = Get16(file, 6), xmax = Get16(file, 8), ymax = Get16(file, 10);
    const int planes = file[65];
    const std::size_t lineBytes = Get16(file, 66);
    if (xmax < xmin || ymax < ymin) return std::nullopt;
    const int width = xmax - xmin + 1;
    const int height = ymax - ymin + 1;
    if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels) return std::nullopt;

    enum class Kind { Mono, Indexed, Planar16, Rgb };
    Kind kind;
    int dibBits;
    if (bits == 1 && planes == 1) { kind = Kind::Mono; dibBits = 1; }
    else if ((bits == 2 || bits == 4) && planes == 1) { kind = Kind::Indexed; dibBits = 4; }
    else if (bits == 1 && (planes == 2 || planes == 3 || planes == 4)) { kind = Kind::Planar16; dibBits = 4; }
    else if (bits == 8 && planes == 1) { kind = Kind::Indexed; dibBits = 8; }
    else if (bits == 8 && (planes == 3 || planes == 4)) { kind = Kind::Rgb; dibBits = 24; }
    else return std::nullopt;
    // Each plane's line must hold the whole width.
    if (lineBytes == 0 || lineBytes < (static_cast<std::size_t>(width) * bits + 7) / 8) return std::nullopt;

    const std::size_t scanBytes = lineBytes * static_cast<std::size_t>(planes);
    std::vector<std::uint8_t> lines;
    if (!Unpack(file.subspan(kHeaderBytes), runLength, scanBytes * static_cast<std::size_t>(height), lines)) {
        return std::nullopt;
    }

    std::vector<Rgb> palette;
    if (kind == Kind::Mono) {
        // Most writers leave the header palette of a two-colour picture unset.
        const auto header = HeaderPalette(file);
        palette = header[0] == header[1] ? std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}
                                         : std::vector<Rgb>{header[0], header[1]};
    } else if (dibBits == 4) {
        const auto header = HeaderPalette(file);
        palette.assign(header.begin(), header.end());
    } else if (dibBits == 8) {
        palette.resize(256);
        const bool hasTable = file.size() >= kHeaderBytes + kVgaPaletteBytes &&
                              file[file.size() - kVgaPaletteBytes] == kVgaPaletteMark;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (hasTable) {
                const std::size_t at = file.size() - 768 + 3 * i;
                palette[i] = {file[at], file[at + 1], file[at + 2]};
            } else {
                // Without its table an 8-bit picture is a grey scale.
                const auto g = static_cast<std::uint8_t>(i);
                palette[i] = {g, g, g};
            }
        }
    }

    DibBuilder out(width, height, dibBits, palette);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = lines.data() + static_cast<std::size_t>(y) * scanBytes;
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            switch (kind) {
                case Kind::Mono:
                    out.setIndex(x, y, static_cast<std::uint8_t>((line[ux >> 3] >> (7 - (ux & 7))) & 1));
                    break;
                case Kind::Indexed:
                    if (bits == 8) {
                        out.setIndex(x, y, line[ux]);
                    } else if (bits == 4) {
                        out.setIndex(x, y, static_cast<std::uint8_t>((line[ux >> 1] >> ((ux & 1) ? 0 : 4)) & 0x0F));
                    } else {
                        out.setIndex(x, y, static_cast<std::uint8_t>((line[ux >> 2] >> (6 - 2 * (ux & 3))) & 3));
                    }
                    break;
                case Kind::Planar16: {
                    std::uint8_t index = 0;
                    for (int p = 0; p < planes; ++p) {
                        const std::uint8_t b = line[static_cast<std::size_t>(p) * lineBytes + (ux >> 3)];
                        index = static_cast<std::uint8_t>(index | (((b >> (7 - (ux & 7))) & 1) << p));
                    }
                    out.setIndex(x, y, index);
                    break;
                }
                case Kind::Rgb:
                    out.setRgb(x, y, {line[ux], line[lineBytes + ux], line[2 * lineBytes + ux]});
                    break;
            }
        }
    }
    return out.take();
}

}  // namespace imgread
