// The result codes a Hayes modem reports besides the verbal lines of the response
// tables: numeric results (ATV0: the code's digits and a carriage return, with no
// line feed), the verbal "NO ANSWER", and the "NO CARRIER" line of a modem that
// lost its call while its carrier-detect line stays on (AT&C0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace line {

// The verbal line, with its carriage return and line feed, of a standard numeric
// result code: 0 OK, 1 CONNECT, 2 RING, 3 NO CARRIER, 4 ERROR, 5 CONNECT 1200,
// 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER, 10 CONNECT 2400. Codes above 10 differ from
// one maker to the next (11 is CONNECT 4800 for some, RINGING for others) and are
// not taken.
std::optional<std::string_view> VerbalOfNumericResult(int code);

// Whether a line (without its line end) is a final verbal result of a command:
// OK, ERROR, NO CARRIER, BUSY, NO DIALTONE, NO ANSWER or a CONNECT line.
bool IsFinalVerbalResult(std::string_view line);

// The dial result that the dialling table lacks: no answer within the modem's wait.
inline constexpr std::string_view kNoAnswerResponse = "NO ANSWER\r\n";

// Splits what a modem sends into lines (at carriage return or line feed) and tells
// the numeric results among them. A numeric result is a whole line of one or two
// digits ended by a carriage return; the line of the command's echo is never one,
// so a command that is itself digits (a number dialled without a prefix) is not
// taken for its own result.
class NumericResults {
public:
    explicit NumericResults(std::string command = {}) : echo_(std::move(command)) {}

    // Feeds one byte; the verbal line of the result it completes, if any.
    std::optional<std::string_view> feed(std::uint8_t byte);

private:
    std::string echo_;
    std::string line_;
    bool lineTooLong_ = false;
};

// Watches bytes that are not peer packets (the receive scan's skipped bytes) for a
// modem's complete "\r\nNO CARRIER\r\n" line. A modem that reports it has left the
// call and sends nothing more, so the line counts only while it is the last thing
// received: anything after it, a packet or another byte, clears it again.
class CarrierLossLine {
public:
    static constexpr std::string_view kLine = "\r\nNO CARRIER\r\n";

    void feed(std::uint8_t byte);
    // Something else came after what was fed.
    void interrupt() { seen_ = false; tail_.clear(); }
    bool seen() const { return seen_; }
    void reset() { interrupt(); }

private:
    std::string tail_;
    bool seen_ = false;
};

}  // namespace line
