// Byte-sequence helpers for the protocol tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace protocol_test {

using Bytes = std::vector<std::uint8_t>;

// Builds byte sequences from parts or text and turns them into spaced hex, so that packets can be
// put together and compared readably.
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto byte : b) {
        if (!s.empty()) s += ' ';
        // High half first: 0xC0 gives C0, and 0x0C keeps its leading zero.
        s += digits[byte >> 4];
        s += digits[byte & 15];
    }
    return s;
}

}  // namespace protocol_test
