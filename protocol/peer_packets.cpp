// Encoding and sending of peer packets.
#include "protocol/peer_packets.h"

#include <cstring>
#include <string_view>

#include "app/errors.h"
#include "app/state.h"
#include "platform/memory.h"
#include "protocol/packet_layout.h"
#include "serialio/krvncom.h"

namespace protocol {

namespace {

constexpr app::ErrorCode kNoMemoryForPacket = 7;
// The length travels in one byte, which holds no more than 255.
constexpr std::size_t kMaxPacket = 255;

// A file path's name and extension: what follows the drive and the directory.
std::string NameAndExtension(const std::string& path) {
    // "C:\show\a.txt" gives "a.txt" and "C:a.txt" gives "a.txt". A path that ends in a separator
    // gives an empty name, which EncodePeerPacket refuses.
    const auto cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

class PacketBuilder {
public:
    // The third byte is held at 0 until finish() knows the total length.
    explicit PacketBuilder(std::uint8_t code) { bytes_ = {kStartByte, code, 0}; }
    // The longest text is "-32768", 6 characters, within the receiver's limit of kMaxNumberChars.
    void number(std::int16_t value) { field(std::to_string(value)); }
    void field(std::string_view text) {
        // The count is one byte; names are limited to 127 characters before they get here, so
        // nothing is cut off.
        bytes_.push_back(static_cast<std::uint8_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    void raw(std::uint8_t byte) { bytes_.push_back(byte); }
    // Moves the bytes out, so a builder can finish only one packet.
    std::vector<std::uint8_t> finish() {
        // Tested before the cast below, which would otherwise wrap the length and misframe the
        // packet.
        if (bytes_.size() > kMaxPacket) return {};
        bytes_[2] = static_cast<std::uint8_t>(bytes_.size());
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

bool IsCableLinkUp() {
    const auto& link = app::State().linkConfig;
    return link.connected && link.initString[0] == '\0';
}

}  // namespace

std::vector<std::uint8_t> EncodePeerPacket(std::uint16_t code, const PacketData& data, std::int16_t first,
                                           std::int16_t second) {
    // Only the low byte selects the packet, so 0x0150 is encoded as code 80.
    const auto byteCode = static_cast<std::uint8_t>(code & 0xFF);
    PacketBuilder packet(byteCode);
    switch (byteCode) {
        case 10: case 12: case 14: case 80:
            packet.number(first);
            break;
        case 78: case 79:
            packet.number(first);
            packet.number(second);
            break;
        case 82:
            packet.number(data.x);
            packet.number(data.y);
            packet.number(data.width);
            packet.number(data.height);
            break;
        case 104: {
            // first is used as an index into toolTable, so it is checked before the row is read.
            if (first != 0 && first != 1) return {};
            const auto& row = app::State().toolTable[first];
            packet.number(data.x);
            packet.number(data.y);
            packet.number(first);
            packet.number(second);
            packet.number(row.width);
            // The colour goes as two signed halves, high first: 0x00FF8000 is sent as "255" and
            // "-32768". The receiver gets the same 16 bits back in each half.
            packet.number(static_cast<std::int16_t>(row.color >> 16));
            packet.number(static_cast<std::int16_t>(row.color & 0xFFFF));
            break;
        }
        case 18: case 103: {
            if (!data.path) return {};
            *data.path = NameAndExtension(*data.path);
            // A name the peer would refuse is not sent (the caller keeps the short name).
            if (data.path->empty() || data.path->size() > kMaxNameChars) return {};
            packet.field(*data.path);
            break;
        }
        case 83: case 108: case 109:
            break;
        case 107:
            // The receiving side makes the same test before it acts on a hang-up packet.
            if (!IsCableLinkUp()) return {};
            break;
        case 110:
            // The state byte has no count before it, which makes the packet the 4 bytes JudgeFrame
            // demands for this code.
            packet.raw(static_cast<std::uint8_t>(second & 0xFF));
            break;
        default:
            return {};
    }
    return packet.finish();
}

void SendPeerPacket(std::uint16_t code, const PacketData& data, std::int16_t first, std::int16_t second) {
    const std::vector<std::uint8_t> bytes = EncodePeerPacket(code, data, first, second);
    if (bytes.empty()) return;
    platform::Hglobal block = platform::GlobalAlloc(platform::GHND, bytes.size());
    if (!block) {
        app::ReportError(kNoMemoryForPacket);
        return;
    }
    {
        // The guard is destroyed at the end of this scope, before SENDCOM gets the handle and
        // before the block is freed.
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            platform::GlobalFree(block);
            app::ReportError(kNoMemoryForPacket);
            return;
        }
        std::memcpy(lock.get(), bytes.data(), bytes.size());
    }
    // The cast cannot overflow, since finish() lets through at most 255 bytes. The block still
    // belongs to this function and is freed below.
    SENDCOM(app::State().linkConfig, static_cast<std::int16_t>(bytes.size()), block);
    platform::GlobalFree(block);
}

}  // namespace protocol
