// Table-driven CRC-16 and CRC-32: a file of megabytes is checked byte by byte.
#include "components/filepass/crc.h"

#include <array>

namespace filepass {

namespace {

// Each entry is what one byte value leaves after eight shifts, so an update needs one lookup per
// byte. Index 1 starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth drops that bit
// and leaves 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        auto crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        // The reflected form works from the low bit, so the index starts at the bottom and shifts
        // right.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();
constexpr auto kCrc32Table = MakeCrc32Table();

}  // namespace

// Nothing is inverted at the end, so a returned value can be passed back in to continue.
std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
    return crc;
}

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) { return Crc16Update(0, bytes); }

void Crc32::update(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = state_;
    for (const std::uint8_t byte : bytes) crc = (crc >> 8) ^ kCrc32Table[(crc ^ byte) & 0xFF];
    // Kept without the final inversion, which value() applies to a copy; more bytes may follow a
    // reading.
    state_ = crc;
}

}  // namespace filepass
