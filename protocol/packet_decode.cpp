// Decoding of received packets into remote commands.
#include "protocol/packet_decode.h"

#include "platform/types.h"
#include "protocol/packet_layout.h"

namespace protocol {

namespace {

// The command a packet code becomes on this side (the echo rule: the twins of the
// local commands, so nothing is sent back).
std::uint16_t CommandOf(std::uint8_t code) {
    // Local commands 74 to 77 travel as other codes, so a received 18 runs command 74 and a
    // received 10 runs command 76.
    switch (code) {
        case 10: return 76;
        case 12: return 75;
        case 14: return 77;
        case 18: return 74;
        default: return code;   // 78, 79, 82, 83, 103, 104, 108, 109
    }
}

// The peer may change the window's state, nothing else of the system menu.
bool IsMirroredSystemCommand(std::uint16_t value) {
    return value == platform::SC_MINIMIZE || value == platform::SC_MAXIMIZE || value == platform::SC_RESTORE;
}

}  // namespace

// Without digits the result is 0. Digits build up in 64 bits and only the low 16 bits are kept, so
// "40000" becomes 0x9C40, which is -25536.
std::int16_t NumberFromField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // The bound stops the loop before a long digit run could overflow: the largest value reached
    // is 9,999,999,999.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1'000'000'000; ++i)
        value = value * 10 + (text[i] - '0');
    if (negative) value = -value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameChars) return false;
    // This refuses two adjacent dots anywhere, so "a..b" fails as well.
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test against
        // 0x20; the cast lets them through.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

RemoteAction DecodePeerPacket(std::span<const std::uint8_t> packet) {
    RemoteAction action;
    const Frame frame = JudgeFrame([&](std::size_t n) { return packet[n]; }, packet.size());
    // JudgeFrame accepts a packet followed by further bytes, so the length is compared too: the
    // span must hold exactly one packet.
    if (packet.empty() || packet[0] != kStartByte || frame.state != FrameState::Complete ||
        frame.length != packet.size())
        return action;
    const std::uint8_t code = packet[1];
    // A Complete frame implies a code in the table, so layout holds a value from here on.
    const auto layout = LayoutOf(code);

    // Fields, each read by its own count (JudgeFrame checked that they fit).
    std::vector<std::string_view> fields;
    // In a counted packet pos stands on a count byte. For C0 4E 09 01 35 03 2D 31 32 the fields
    // are "5" at 3 and "-12" at 5, and pos ends at 9.
    for (std::size_t pos = kHeaderBytes; pos < packet.size();) {
        const std::size_t count = packet[pos];
        fields.emplace_back(reinterpret_cast<const char*>(packet.data() + pos + 1), count);
        pos += 1 + count;
    }

    switch (layout->payload) {
        case Payload::Empty:
            if (code == 107) {
                action.kind = RemoteAction::Kind::HangUp;
            } else {
                action.kind = RemoteAction::Kind::Command;
                action.id = code;
            }
            return action;
        case Payload::State:
            action.kind = RemoteAction::Kind::WindowState;
            action.id = 110;
            action.stateOffset = kHeaderBytes;
            return action;
        case Payload::Name:
            // The action still has its default kind, Drop, so a refused name runs nothing.
            if (!IsBareFileName(fields[0])) return action;
            action.kind = RemoteAction::Kind::Command;
            action.id = CommandOf(code);
            // The field is a view into the packet; the copy lets the action outlive those bytes.
            action.name = std::string(fields[0]);
            action.hasName = true;
            return action;
        case Payload::Numbers:
            for (auto field : fields) action.values.push_back(NumberFromField(field));
            if (code == 80) {
                // The sender writes signed numbers, so SC_MINIMIZE (0xF020) arrives as "-4064";
                // the cast restores the unsigned id.
                const auto value = static_cast<std::uint16_t>(action.values[0]);
                // A fresh action is returned because values is already filled.
                if (!IsMirroredSystemCommand(value)) return RemoteAction{};
                action.kind = RemoteAction::Kind::SystemCommand;
                action.id = value;
                action.values.clear();
                return action;
            }
            action.kind = RemoteAction::Kind::Command;
            action.id = CommandOf(code);
            return action;
    }
    return action;
}

}  // namespace protocol
