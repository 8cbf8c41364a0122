// The 25-byte device-control block and the speed table.
#include <cstring>

#include "platform/comm.h"

namespace platform {

namespace {
// Low byte first whatever the host's order, and a byte at a time because the block is packed:
// 16-bit fields sit at odd offsets such as 1 and 23. Bytes 80 25 (hex) give 0x2580, 9600.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

// Reads b[0] to b[24] without a length check, so the caller must supply all 25 bytes. Values are
// taken as they stand, flags as one undivided word.
Dcb DcbFromBytes(const std::uint8_t* b) {
    Dcb d;
    d.id = b[0];
    d.baudRate = Get16(b + 1);
    d.byteSize = b[3];
    d.parity = b[4];
    d.stopBits = b[5];
    d.rlsTimeout = Get16(b + 6);
    d.ctsTimeout = Get16(b + 8);
    d.dsrTimeout = Get16(b + 10);
    d.flags = Get16(b + 12);
    d.xonChar = b[14];
    d.xoffChar = b[15];
    d.xonLim = Get16(b + 16);
    d.xoffLim = Get16(b + 18);
    d.peChar = b[20];
    d.eofChar = b[21];
    d.evtChar = b[22];
    d.txDelay = Get16(b + 23);
    return d;
}

// The offsets must stay those of DcbFromBytes, or a block no longer survives the round trip; b
// needs room for kDcbBytes.
void DcbToBytes(const Dcb& d, std::uint8_t* b) {
    std::memset(b, 0, kDcbBytes);
    b[0] = d.id;
    Put16(b + 1, d.baudRate);
    b[3] = d.byteSize;
    b[4] = d.parity;
    b[5] = d.stopBits;
    Put16(b + 6, d.rlsTimeout);
    Put16(b + 8, d.ctsTimeout);
    Put16(b + 10, d.dsrTimeout);
    Put16(b + 12, d.flags);
    b[14] = d.xonChar;
    b[15] = d.xoffChar;
    Put16(b + 16, d.xonLim);
    Put16(b + 18, d.xoffLim);
    b[20] = d.peChar;
    b[21] = d.eofChar;
    b[22] = d.evtChar;
    Put16(b + 23, d.txDelay);
}

std::uint32_t BaudRateOf(std::uint16_t baudRate) {
    switch (baudRate) {
        case CBR_9600: return 9600;
        case CBR_14400: return 14400;
        case CBR_19200: return 19200;
        case CBR_38400: return 38400;
        case CBR_56000: return 56000;
        // An index not listed here is 0xFF00 or above and ends as 0, while a plain 56000 (0xDAC0)
        // passes through unchanged.
        default: break;
    }
    // Below the speed indices the value is the rate itself.
    return baudRate < 0xFF00 ? baudRate : 0;
}

}  // namespace platform
