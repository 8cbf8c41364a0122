// .BMP files into packed DIBs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imgread {

// The DIB of a .BMP file (file header stripped, pixels right after the colour
// table). Windows (40-byte and later headers, shown as a 40-byte one) and OS/2
// forms at 1, 4, 8 and 24 bits, uncompressed or run-length coded, are kept as
// they are; 2, 16 and 32 bits and bit-field masks become 24 bits. Nothing for a
// damaged or unknown file.
std::optional<std::vector<std::uint8_t>> BmpFileToDib(std::span<const std::uint8_t> file);

}  // namespace imgread
