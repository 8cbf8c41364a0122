// .PCX files into packed DIBs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imgread {

// The DIB of a .PCX file: 1 bit (one plane), 4 bits (one plane, or four planes of
// one bit), 2 bits, 8 bits with the 256-colour table at the end, and 24 bits
// (three planes of eight bits; a fourth plane of alpha is ignored); run-length
// coded or plain. Nothing for a damaged or unknown file.
std::optional<std::vector<std::uint8_t>> PcxFileToDib(std::span<const std::uint8_t> file);

}  // namespace imgread
