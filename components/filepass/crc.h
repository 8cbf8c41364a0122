// The two checks the transfer protocols use: CRC-16 (polynomial 0x1021, start 0,
// most significant bit first, as YMODEM and ZMODEM's short form send it) and CRC-32
// (the reflected polynomial 0xEDB88320 with start and final inversion, as ZMODEM's
// long form and the whole-file check use it).
#pragma once

#include <cstdint>
#include <span>

namespace filepass {

std::uint16_t Crc16(std::span<const std::uint8_t> bytes);
// Continues a CRC-16 over more bytes.
std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes);

// A CRC-32 that takes its bytes in pieces; value() is the finished check.
class Crc32 {
public:
    void update(std::span<const std::uint8_t> bytes);
    void update(std::uint8_t byte) { update(std::span(&byte, 1)); }
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

inline std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace filepass
