// Telling the beginning of a call from other bytes while no link is up.
#include "link/call_start.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "link/modem_results.h"

namespace line {

namespace {

constexpr std::array<std::string_view, 1> kCableWords = {"RING\r\n"};
constexpr std::array<std::string_view, 2> kModemWords = {"RING", "CONNECT"};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool BeginsCall(std::string_view verbal) {
    return verbal.starts_with("RING") || verbal.starts_with("CONNECT");
}

bool HoldsNumericCall(const std::string& held) {
    NumericResults results;
    for (const char c : held)
        if (const auto verbal = results.feed(static_cast<std::uint8_t>(c)); verbal && BeginsCall(*verbal)) return true;
    return false;
}

// The length of the longest end of held that is the beginning of a word.
std::size_t GrowingEnd(const std::string& held, std::span<const std::string_view> words) {
    std::size_t longest = 0;
    for (const std::string_view word : words)
        for (std::size_t n = std::min(held.size(), word.size() - 1); n > longest; --n)
            if (std::string_view(held).substr(held.size() - n) == word.substr(0, n)) {
                longest = n;
                break;
            }
    return longest;
}

// The length of a numeric result still waiting for its carriage return at the end
// of held: one or two digits at the beginning of a line.
std::size_t GrowingNumericEnd(const std::string& held) {
    std::size_t digits = 0;
    while (digits < held.size() && digits < 3 && IsDigit(held[held.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits > 2) return 0;
    const std::size_t start = held.size() - digits;
    return start == 0 || IsLineEnd(held[start - 1]) ? digits : 0;
}

}  // namespace

bool CallStartWatch::add(std::span<const std::uint8_t> bytes, bool cableLink) {
    held_.append(bytes.begin(), bytes.end());
    const std::span<const std::string_view> words =
        cableLink ? std::span<const std::string_view>(kCableWords) : std::span<const std::string_view>(kModemWords);
    for (const std::string_view word : words)
        if (held_.find(word) != std::string::npos) return true;
    if (!cableLink && HoldsNumericCall(held_)) return true;
    std::size_t keep = GrowingEnd(held_, words);
    if (!cableLink) keep = std::max(keep, GrowingNumericEnd(held_));
    held_.erase(0, held_.size() - keep);
    return false;
}

std::string CallStartWatch::take() {
    std::string out;
    out.swap(held_);
    return out;
}

}  // namespace line
