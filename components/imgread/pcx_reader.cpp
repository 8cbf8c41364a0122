// .PCX files into packed DIBs: the run-length stream is unpacked one scan line at
// a time (runs may cross planes and lines), and each line's planes are gathered
// into DIB pixels.
#include "components/imgread/pcx_reader.h"

#include <algorithm>
#include <array>

#include "components/imgread/dib_builder.h"
#include "platform/gdi.h"

namespace imgread {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVgaPaletteMark = 0x0C;
constexpr std::size_t kVgaPaletteBytes = 769;
// A run of the PCX coding is two bytes for at most 63 bytes of scan lines.
constexpr std::uint64_t kLongestRun = 63;

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The scan lines of the picture, one at a time: the header may announce far more
// line bytes than the file's runs hold, so only one line is ever unpacked.
class ScanLines {
public:
    ScanLines(std::span<const std::uint8_t> data, bool runLength) : data_(data), runLength_(runLength) {}

    // Fills line with the next scan line; false when the data ends first.
    bool next(std::span<std::uint8_t> line) {
        std::size_t done = 0;
        if (!runLength_) {
            if (data_.size() - in_ < line.size()) return false;
            std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(in_), line.size(), line.begin());
            in_ += line.size();
            return true;
        }
        while (done < line.size()) {
            if (pending_ == 0) {
                if (in_ >= data_.size()) return false;
                const std::uint8_t b = data_[in_++];
                if ((b & 0xC0) == 0xC0) {
                    if (in_ >= data_.size()) return false;
                    pending_ = b & 0x3F;
                    value_ = data_[in_++];
                    continue;
                }
                line[done++] = b;
                continue;
            }
            // A run may go on into the next line.
            const std::size_t count = std::min(pending_, line.size() - done);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(done), count, value_);
            done += count;
            pending_ -= count;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    bool runLength_;
    std::size_t in_ = 0;
    std::size_t pending_ = 0;   // bytes of the current run not yet written
    std::uint8_t value_ = 0;
};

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
    if (width > platform::kMaxPictureSide || height > platform::kMaxPictureSide ||
        std::int64_t{width} * height > platform::kMaxPicturePixels) {
        return std::nullopt;
    }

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
    // Scan lines the file's bytes cannot hold, coded or plain, are refused before the
    // picture is made: its announced size is not there.
    const std::uint64_t lineTotal = std::uint64_t{scanBytes} * static_cast<std::uint64_t>(height);
    const std::uint64_t dataBytes = file.size() - kHeaderBytes;
    if (runLength ? 2 * lineTotal > kLongestRun * dataBytes : lineTotal > dataBytes) return std::nullopt;
    ScanLines lines(file.subspan(kHeaderBytes), runLength);
    std::vector<std::uint8_t> scan(scanBytes);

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
        if (!lines.next(scan)) return std::nullopt;
        const std::uint8_t* line = scan.data();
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
