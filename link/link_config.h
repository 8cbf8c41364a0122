// LinkConfig: the 424-byte link record. It crosses by value into KRVNCOM and by
// address into the transfer component, so its byte layout is an interface:
// 16-bit values little-endian, texts zero-terminated and zero-filled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace line {

#pragma pack(push, 1)
struct LinkConfig {
    std::uint16_t portChoice;        // 107 COM1 .. 110 COM4
    std::uint16_t connected;         // 1 while a link to the peer is up
    char modemsPath[128];            // full path of MODEMS.INI; empty when not found
    char modemName[64];
    char initString[128];            // empty for a cable link
    char dialPrefix[25];
    char answerSuffix[25];
    char hangupString[25];
    std::uint8_t portState[25];      // the port's device-control block (platform::Dcb layout)
};
#pragma pack(pop)

static_assert(sizeof(LinkConfig) == 424, "LinkConfig must stay 424 bytes");
static_assert(offsetof(LinkConfig, connected) == 2);
static_assert(offsetof(LinkConfig, modemsPath) == 4);
static_assert(offsetof(LinkConfig, modemName) == 132);
static_assert(offsetof(LinkConfig, initString) == 196);
static_assert(offsetof(LinkConfig, dialPrefix) == 324);
static_assert(offsetof(LinkConfig, answerSuffix) == 349);
static_assert(offsetof(LinkConfig, hangupString) == 374);
static_assert(offsetof(LinkConfig, portState) == 399);

// The port identifier: the first byte of the device-control block; 255 when closed.
inline std::uint8_t PortId(const LinkConfig& c) { return c.portState[0]; }

}  // namespace line
