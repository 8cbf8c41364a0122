// Follows a table of expected modem responses byte by byte. Each entry keeps its
// progress; a byte that breaks a partial match sets it back to 0 and is not tried
// again as the entry's first character (so "OOK\r\n" is no "OK\r\n").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace line {

class ResponseMatcher {
public:
    explicit ResponseMatcher(std::span<const std::string_view> table)
        : table_(table), progress_(table.size(), 0) {}

    // Feeds one byte to every entry in table order and calls recognised(index) for
    // each entry it completes.
    template <class F>
    void feed(std::uint8_t byte, F&& recognised) {
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const std::string_view entry = table_[i];
            if (static_cast<char>(byte) == entry[progress_[i]]) {
                if (++progress_[i] == entry.size()) {
                    progress_[i] = 0;
                    recognised(i);
                }
            } else {
                progress_[i] = 0;
            }
        }
    }

    void reset() { std::fill(progress_.begin(), progress_.end(), 0); }

private:
    std::span<const std::string_view> table_;
    std::vector<std::size_t> progress_;
};

// The modem's answers to the initialisation and the escape sequence.
inline constexpr std::string_view kOkResponse = "OK\r\n";
inline constexpr std::string_view kErrorResponse = "ERROR\r\n";

// DialResponse: entries 0..12 connect, 13..15 do not.
inline constexpr std::string_view kDialResponses[] = {
    "CONNECT\r\n",       "CONNECT 1200\r\n",  "CONNECT 2400\r\n",  "CONNECT 4800\r\n",
    "CONNECT 9600\r\n",  "CONNECT 19200\r\n", "CONNECT FAST\r\n",  "CONNECT 14400\r\n",
    "CONNECT 7200\r\n",  "CONNECT 16800\r\n", "CONNECT 12000\r\n", "CONNECT 38400\r\n",
    "CONNECT 57600\r\n", "NO DIALTONE\r\n",   "BUSY\r\n",          "NO CARRIER\r\n",
};
inline constexpr std::size_t kLastConnectingDialResponse = 12;

// The answer responses: 0 the ring report, 1..13 connect.
inline constexpr std::string_view kAnswerResponses[] = {
    "RING\r\n",          "CONNECT\r\n",       "CONNECT 1200\r\n",  "CONNECT 2400\r\n",
    "CONNECT 4800\r\n",  "CONNECT 9600\r\n",  "CONNECT 19200\r\n", "CONNECT FAST\r\n",
    "CONNECT 14400\r\n", "CONNECT 7200\r\n",  "CONNECT 16800\r\n", "CONNECT 12000\r\n",
    "CONNECT 38400\r\n", "CONNECT 57600\r\n",
};

}  // namespace line
