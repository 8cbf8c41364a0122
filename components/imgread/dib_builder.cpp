// Packed DIBs made by the picture readers.
#include "components/imgread/dib_builder.h"

namespace imgread {

namespace {
// Builds a bitmap in one zeroed byte vector. The constructor fixes the row size and pixel offset
// and writes the header and colour table; the pixel setters then go through row(), which turns a
// top-down y into a bottom-up stored row. Callers must keep x and y inside the picture and use the
// setter that suits the depth. take() moves the bytes out, so it comes last.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

std::size_t DibRowBytes(int width, int bitCount) {
    // Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 = 3
    // words, 12 bytes.
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

DibBuilder::DibBuilder(int width, int height, int bitCount, std::span<const Rgb> colours)
    : height_(height), bitCount_(bitCount), stride_(DibRowBytes(width, bitCount)) {
    constexpr std::size_t kHeader = 40;
    pixelOffset_ = kHeader + colours.size() * 4;
    bytes_.assign(pixelOffset_ + stride_ * static_cast<std::size_t>(height), 0);
    Put32(bytes_, 0, kHeader);
    Put32(bytes_, 4, static_cast<std::uint32_t>(width));
    Put32(bytes_, 8, static_cast<std::uint32_t>(height));
    bytes_[12] = 1;   // planes
    bytes_[14] = static_cast<std::uint8_t>(bitCount);
    Put32(bytes_, 20, static_cast<std::uint32_t>(stride_ * static_cast<std::size_t>(height)));
    Put32(bytes_, 32, static_cast<std::uint32_t>(colours.size()));
    // Entries are stored blue first; the fourth byte of each stays zero.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bytes_[kHeader + 4 * i] = colours[i].blue;
        bytes_[kHeader + 4 * i + 1] = colours[i].green;
        bytes_[kHeader + 4 * i + 2] = colours[i].red;
    }
}

std::span<std::uint8_t> DibBuilder::row(int y) {
    const std::size_t stored = static_cast<std::size_t>(height_ - 1 - y);
    return std::span<std::uint8_t>(bytes_).subspan(pixelOffset_ + stored * stride_, stride_);
}

void DibBuilder::setIndex(int x, int y, std::uint8_t index) {
    std::span<std::uint8_t> r = row(y);
    const auto ux = static_cast<std::size_t>(x);
    switch (bitCount_) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 goes to bit 5 of byte 1. OR can only
            // add bits, so each pixel must still be zero when it is set.
            r[ux >> 3] = static_cast<std::uint8_t>(r[ux >> 3] | ((index & 1) << (7 - (ux & 7))));
            break;
        case 4:
            r[ux >> 1] = static_cast<std::uint8_t>(r[ux >> 1] | ((index & 0x0F) << ((ux & 1) ? 0 : 4)));
            break;
        default:
            r[ux] = index;
            break;
    }
}

void DibBuilder::setRgb(int x, int y, Rgb c) {
    std::span<std::uint8_t> r = row(y);
    const auto at = static_cast<std::size_t>(x) * 3;
    r[at] = c.blue;
    r[at + 1] = c.green;
    r[at + 2] = c.red;
}

}  // namespace imgread
