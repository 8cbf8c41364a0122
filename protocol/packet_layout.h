// What each packet code carries, and how a receiver tells a whole packet from a
// partial or damaged one. Shared by the encoder and the receive path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace protocol {

inline constexpr std::uint8_t kStartByte = 0xC0;
inline constexpr std::size_t kHeaderBytes = 3;
// The longest fields a receiver takes: a number is at most 6 characters from a
// sender of this program; names are bare file names.
inline constexpr std::size_t kMaxNumberChars = 9;
inline constexpr std::size_t kMaxNameChars = 127;

enum class Payload { Empty, State, Numbers, Name };

struct CodeLayout {
    Payload payload;
    int fields;   // number of counted fields (Numbers, Name)
};

// The layout of a packet code of the table; nothing for any other code.
constexpr std::optional<CodeLayout> LayoutOf(std::uint8_t code) {
    switch (code) {
        case 10: case 12: case 14: case 80: return CodeLayout{Payload::Numbers, 1};
        case 78: case 79: return CodeLayout{Payload::Numbers, 2};
        case 82: return CodeLayout{Payload::Numbers, 4};
        case 104: return CodeLayout{Payload::Numbers, 7};
        case 18: case 103: return CodeLayout{Payload::Name, 1};
        case 83: case 107: case 108: case 109: return CodeLayout{Payload::Empty, 0};
        case 110: return CodeLayout{Payload::State, 0};
        default: return std::nullopt;
    }
}

enum class FrameState {
    Complete,     // a whole packet of `length` bytes starts here
    Partial,      // what has arrived so far fits a packet; more bytes are needed
    NotAPacket,   // the start byte begins no packet: skip it and look on
};

struct Frame {
    FrameState state;
    std::size_t length = 0;
};

// Judges the bytes from a start byte on. at(n) is the byte n places after the start
// byte, available how many bytes there are from the start byte on. A packet is whole
// when its fields, each within the count limits, fill its length exactly; a header
// whose length or first fields cannot belong to a packet is not one, so a damaged
// packet never holds back the good ones behind it.
template <class At>
Frame JudgeFrame(At at, std::size_t available) {
    if (available < kHeaderBytes) return {FrameState::Partial};
    const auto layout = LayoutOf(at(1));
    const std::size_t length = at(2);
    if (!layout || length < kHeaderBytes) return {FrameState::NotAPacket};
    switch (layout->payload) {
        case Payload::Empty:
            if (length != kHeaderBytes) return {FrameState::NotAPacket};
            break;
        case Payload::State:
            if (length != kHeaderBytes + 1) return {FrameState::NotAPacket};
            break;
        case Payload::Numbers:
        case Payload::Name: {
            const std::size_t limit = layout->payload == Payload::Name ? kMaxNameChars : kMaxNumberChars;
            std::size_t pos = kHeaderBytes;
            for (int field = 0; field < layout->fields; ++field) {
                if (pos >= length) return {FrameState::NotAPacket};
                if (pos >= available) return {FrameState::Partial};
                const std::size_t count = at(pos);
                if (count == 0 || count > limit) return {FrameState::NotAPacket};
                pos += 1 + count;
                if (pos > length) return {FrameState::NotAPacket};
            }
            if (pos != length) return {FrameState::NotAPacket};
            break;
        }
    }
    if (available < length) return {FrameState::Partial, length};
    return {FrameState::Complete, length};
}

}  // namespace protocol
