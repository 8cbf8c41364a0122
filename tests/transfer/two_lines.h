// Two in-memory lines joined by the test, as a null-modem cable would join two
// ports: what one side writes reaches the other, through an optional fault on the
// way (each direction sees its stream with the offset of the first byte).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"

namespace transfertest {

using Stream = std::vector<std::uint8_t>;
// Changes a chunk in flight; offset is the place of its first byte in the stream.
using Fault = std::function<void(Stream& chunk, std::size_t offset)>;

class JoinedLines {
public:
    JoinedLines(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {}

    void join() {
        carry(a_, b_, aToB_, sentByA_);
        carry(b_, a_, bToA_, sentByB_);
    }

    Fault aToB_;
    Fault bToA_;
    // Everything each side wrote, as it wrote it.
    Stream sentByA_;
    Stream sentByB_;

private:
    static void carry(const std::string& from, const std::string& to, const Fault& fault, Stream& log) {
        Stream chunk = platform::testing::MemoryPortTake(from);
        if (chunk.empty()) return;
        const std::size_t offset = log.size();
        log.insert(log.end(), chunk.begin(), chunk.end());
        if (fault) fault(chunk, offset);
        if (!chunk.empty()) platform::testing::MemoryPortFeed(to, chunk);
    }

    std::string a_;
    std::string b_;
};

// A fault that changes the byte at one offset of the stream (once: a resend comes later).
inline Fault FlipByteAt(std::size_t at) {
    return [at](Stream& chunk, std::size_t offset) {
        if (at >= offset && at < offset + chunk.size()) chunk[at - offset] ^= 0x5A;
    };
}

// A fault that loses count bytes from one offset of the stream on.
inline Fault LoseBytesAt(std::size_t at, std::size_t count) {
    return [at, count](Stream& chunk, std::size_t offset) {
        if (at < offset || at >= offset + chunk.size()) return;
        const auto first = chunk.begin() + static_cast<std::ptrdiff_t>(at - offset);
        chunk.erase(first, first + static_cast<std::ptrdiff_t>(std::min(count, chunk.size() - (at - offset))));
    };
}

// A line that eats flow-control bytes (XON, XOFF and their parity twins), as one
// whose modem takes them for its own.
inline Fault EatFlowControl() {
    return [](Stream& chunk, std::size_t) {
        std::erase_if(chunk, [](std::uint8_t b) { return (b & 0x7F) == 0x11 || (b & 0x7F) == 0x13; });
    };
}

// A line that puts an XON in after every so many bytes, as a device on the way that
// does flow control of its own.
inline Fault PutInXonEvery(std::size_t every) {
    return [every](Stream& chunk, std::size_t offset) {
        Stream out;
        out.reserve(chunk.size() + chunk.size() / every + 1);
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            out.push_back(chunk[i]);
            if ((offset + i + 1) % every == 0) out.push_back(0x11);
        }
        chunk.swap(out);
    };
}

// A noisy line: each byte is changed with the given probability (a fixed sequence per seed).
inline Fault Noise(double rate, std::uint32_t seed) {
    auto state = std::make_shared<std::uint64_t>(seed * 2654435761u + 1);
    return [rate, state](Stream& chunk, std::size_t) {
        for (auto& byte : chunk) {
            *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
            if (static_cast<double>(*state >> 11) / 9007199254740992.0 < rate)
                byte ^= static_cast<std::uint8_t>(1 + ((*state >> 40) % 255));
        }
    };
}

// Bytes of every value, in an order that is not a pattern (CAN, EOT, 0x1A and 0xC0 among them).
inline std::string FileBytes(std::size_t size, std::uint32_t seed = 7) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>((x >> 16) & 0xFF);
    }
    return bytes;
}

}  // namespace transfertest
