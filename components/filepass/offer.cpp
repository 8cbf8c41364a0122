// Reading and writing the description of an offered file.
#include "components/filepass/offer.h"

#include <algorithm>
#include <cstdio>

namespace filepass {

namespace {

constexpr std::uint64_t kLargest = 1ULL << 56;   // sizes and times beyond this are nonsense

// Reads digits of the given base from p on; nothing when there are none.
std::optional<std::uint64_t> Number(std::span<const std::uint8_t>::iterator& p,
                                    std::span<const std::uint8_t>::iterator end, unsigned base) {
    while (p != end && *p == ' ') ++p;
    std::optional<std::uint64_t> value;
    for (; p != end && *p >= '0' && *p < '0' + base; ++p) {
        const std::uint64_t next = value.value_or(0) * base + static_cast<std::uint64_t>(*p - '0');
        if (next >= kLargest) return std::nullopt;
        value = next;
    }
    return value;
}

}  // namespace

Offer ParseOffer(std::span<const std::uint8_t> data) {
    Offer offer;
    const auto nameEnd = std::find(data.begin(), data.end(), 0);
    offer.name.assign(data.begin(), nameEnd);
    if (nameEnd == data.end()) return offer;
    auto p = nameEnd + 1;
    const auto end = std::find(p, data.end(), 0);
    offer.size = Number(p, end, 10);
    if (offer.size) offer.modified = Number(p, end, 8).value_or(0);
    return offer;
}

std::string FormatOffer(const Offer& offer) {
    char modified[24];
    std::snprintf(modified, sizeof modified, "%llo", static_cast<unsigned long long>(offer.modified));
    std::string text = offer.name;
    text.push_back('\0');
    const std::string size = std::to_string(offer.size.value_or(0));
    // name, size, time, mode (a plain file), serial number, files and bytes still to come
    text += size + " " + modified + " 100644 0 1 " + size;
    text.push_back('\0');
    return text;
}

}  // namespace filepass
