// Peer packets: 0xC0, code, total length, then counted text fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace protocol {

// Data given with a packet: a path (codes 18, 103; rewritten in place to its name
// and extension), a point (104) or a placement x, y, width, height (82).
struct PacketData {
    std::string* path = nullptr;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
};

// The bytes of one packet, empty when the code puts nothing on the line.
std::vector<std::uint8_t> EncodePeerPacket(std::uint16_t code, const PacketData& data, std::int16_t first,
                                           std::int16_t second);
// Encodes and writes one packet through SENDCOM.
void SendPeerPacket(std::uint16_t code, const PacketData& data = {}, std::int16_t first = 0,
                    std::int16_t second = 0);

}  // namespace protocol
