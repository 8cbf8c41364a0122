// Numeric modem results and the "NO CARRIER" line among non-packet bytes.
#include "link/modem_results.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace line {

namespace {

// Pairs and not an array indexed by code, because 9 has no entry.
constexpr std::array<std::pair<int, std::string_view>, 10> kNumericResults = {{
    {0, "OK\r\n"},
    {1, "CONNECT\r\n"},
    {2, "RING\r\n"},
    {3, "NO CARRIER\r\n"},
    {4, "ERROR\r\n"},
    {5, "CONNECT 1200\r\n"},
    {6, "NO DIALTONE\r\n"},
    {7, "BUSY\r\n"},
    {8, "NO ANSWER\r\n"},
    {10, "CONNECT 2400\r\n"},
}};

// A result line is short; a longer one is some other text and is not kept whole.
constexpr std::size_t kLongestLine = 64;

// True for an empty text too, so feed tests for that separately.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string_view> VerbalOfNumericResult(int code) {
    for (const auto& [number, verbal] : kNumericResults)
        if (number == code) return verbal;
    return std::nullopt;
}

bool IsFinalVerbalResult(std::string_view line) {
    for (const std::string_view final : {"OK", "ERROR", "NO CARRIER", "BUSY", "NO DIALTONE", "NO ANSWER"})
        if (line == final) return true;
    return line.starts_with("CONNECT");
}

// Bytes gather in line_ until a line end. "10" and a carriage return give the CONNECT 2400 line; a
// line feed after it only ends an empty line.
std::optional<std::string_view> NumericResults::feed(std::uint8_t byte) {
    if (byte != '\r' && byte != '\n') {
        if (line_.size() < kLongestLine)
            line_.push_back(static_cast<char>(byte));
        else
            lineTooLong_ = true;
        return std::nullopt;
    }
    std::optional<std::string_view> result;
    const bool numeric = byte == '\r' && !lineTooLong_ && !line_.empty() && line_.size() <= 2 && AllDigits(line_);
    // The two-digit limit above keeps std::stoi within range. A line equal to the sent command is
    // its echo, not a result.
    if (numeric && line_ != echo_) result = VerbalOfNumericResult(std::stoi(line_));
    line_.clear();
    lineTooLong_ = false;
    return result;
}

// Keeps the last 14 bytes, the length of kLine, and compares them whole. The next byte pushes out
// the oldest, so seen_ holds only until something follows the line.
void CarrierLossLine::feed(std::uint8_t byte) {
    seen_ = false;
    tail_.push_back(static_cast<char>(byte));
    if (tail_.size() > kLine.size()) tail_.erase(0, tail_.size() - kLine.size());
    seen_ = tail_ == kLine;
}

}  // namespace line
