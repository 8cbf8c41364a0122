// The ReceiveRing: 4096 bytes from the peer in arrival order, wrapping at the end,
// with a read and a write index. Equal indices mean empty, so at most 4095 bytes
// are unread at a time; append takes no more than there is room for and never
// overwrites an unread byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace protocol {

class ReceiveRing {
public:
    static constexpr std::size_t kSize = 4096;

    std::size_t unread() const { return (write_ + kSize - read_) % kSize; }
    std::size_t room() const { return kSize - 1 - unread(); }
    // The byte n places after the read index.
    std::uint8_t at(std::size_t n) const { return buffer_[(read_ + n) % kSize]; }

    // Stores as many bytes as there is room for, in order; how many were stored.
    std::size_t append(std::span<const std::uint8_t> bytes);
    // Copies the next count unread bytes to out (in two pieces when they straddle
    // the end of the buffer) and moves the read index past them.
    void take(std::size_t count, std::uint8_t* out);
    void skip(std::size_t count) { read_ = static_cast<std::uint16_t>((read_ + count) % kSize); }

    // Discards every unread byte (read index = write index).
    void reset() { read_ = write_; }
    // Both indices to 0.
    void clear() { read_ = write_ = 0; }

    std::uint16_t readIndex() const { return read_; }
    std::uint16_t writeIndex() const { return write_; }

private:
    std::array<std::uint8_t, kSize> buffer_{};
    std::uint16_t read_ = 0;
    std::uint16_t write_ = 0;
};

}  // namespace protocol
