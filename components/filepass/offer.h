// The file a sender offers, as both protocols describe it ("name\0size mtime mode
// ...", ZFILE's data and YMODEM's block 0), and the receiving user's say about it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace filepass {

struct Offer {
    std::string name;
    std::optional<std::uint64_t> size;
    std::uint64_t modified = 0;   // seconds since 1970, 0 when not given
};

// Reads an offer; an empty name is an empty batch (the sender has nothing to send).
Offer ParseOffer(std::span<const std::uint8_t> data);
// Writes one as our senders send it.
std::string FormatOffer(const Offer& offer);

// Asked about each offer before its data is taken: true takes the file. Empty: every
// file is taken (a cable or a telephone line, where the peer is the one called).
using AcceptOffer = std::function<bool(const Offer&)>;

}  // namespace filepass
