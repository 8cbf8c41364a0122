// The ReceiveRing's append and take-out.
#include "protocol/receive_ring.h"

#include <algorithm>
#include <cstring>

namespace protocol {

std::size_t ReceiveRing::append(std::span<const std::uint8_t> bytes) {
    // Stopping at room() keeps write_ from catching up with read_, which would make a full ring
    // look empty.
    const std::size_t n = std::min(bytes.size(), room());
    for (std::size_t i = 0; i < n; ++i) {
        buffer_[write_] = bytes[i];
        write_ = static_cast<std::uint16_t>((write_ + 1) % kSize);
    }
    return n;
}

void ReceiveRing::take(std::size_t count, std::uint8_t* out) {
    count = std::min(count, unread());
    // With read_ at 4090 and count 10, 6 bytes come from the end and 4 from the start.
    const std::size_t first = std::min(count, kSize - read_);
    std::memcpy(out, buffer_.data() + read_, first);
    std::memcpy(out + first, buffer_.data(), count - first);
    skip(count);
}

}  // namespace protocol
