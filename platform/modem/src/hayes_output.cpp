// What the interpreter writes: results verbal or numeric as V, Q and X ask, CONNECT
// with its rate, information lines, and the effects the bytes travel in.
#include "modem/hayes.h"

namespace modem {

namespace {

// Formats what the interpreter says and queues it as effects. result and connectResult choose
// words or numbers from the mode flags, infoLine frames free text, and all three write through
// toTerminal. toTerminal and toNetwork extend the last effect when it is of their kind and
// otherwise start a new one, so bytes keep their place among dialling, answering and carrier
// changes. RateCode pairs a rate with its numeric result, and connectResult's search relies on the
// table running from lowest to highest.
struct RateCode {
    std::uint32_t rate;
    int code;
};
// The rates a CONNECT reports, lowest first, with their numeric result codes.
constexpr RateCode kConnectRates[] = {
    {300, 9},    {1200, 5},   {2400, 10},  {4800, 11},  {7200, 13},  {9600, 12},   {12000, 14},
    {14400, 15}, {16800, 16}, {19200, 17}, {38400, 18}, {57600, 19}, {115200, 20},
};

}  // namespace

std::string Hayes::lineEnd() const {
    // The registers are read at each call, so a change to S3 or S4 already shapes the result of
    // the line that made it.
    return {static_cast<char>(registers_[3]), static_cast<char>(registers_[4])};
}

void Hayes::result(Code code) {
    if (quiet_) return;
    Code shown = code;
    // X2 shows NO DIALTONE but turns BUSY into NO CARRIER; X3 does the reverse, and X4 shows both.
    if (code == Code::NoDialtone && resultSet_ != 2 && resultSet_ != 4) shown = Code::NoCarrier;
    if (code == Code::Busy && resultSet_ < 3) shown = Code::NoCarrier;
    if (code == Code::NoAnswer && resultSet_ == 0) shown = Code::NoCarrier;
    if (!verbose_) {
        // The enum's own values are the numeric codes, and this form ends in the S3 character
        // alone.
        toTerminal(std::to_string(static_cast<int>(shown)) + static_cast<char>(registers_[3]));
        return;
    }
    const char* text = "OK";
    switch (shown) {
        case Code::Ok: text = "OK"; break;
        case Code::Connect: text = "CONNECT"; break;
        case Code::Ring: text = "RING"; break;
        case Code::NoCarrier: text = "NO CARRIER"; break;
        case Code::Error: text = "ERROR"; break;
        case Code::NoDialtone: text = "NO DIALTONE"; break;
        case Code::Busy: text = "BUSY"; break;
        case Code::NoAnswer: text = "NO ANSWER"; break;
    }
    toTerminal(lineEnd() + text + lineEnd());
}

void Hayes::connectResult() {
    if (quiet_) return;
    if (resultSet_ == 0 || terminalRate_ == 0) return result(Code::Connect);
    // Starting from the lowest entry gives a rate below 300 an answer too. The loop keeps the last
    // rate that is not above the terminal's, so 28800 is reported as 19200.
    RateCode reported = kConnectRates[0];
    for (const RateCode& r : kConnectRates)
        if (r.rate <= terminalRate_) reported = r;
    if (!verbose_)
        toTerminal(std::to_string(reported.code) + static_cast<char>(registers_[3]));
    else
        toTerminal(lineEnd() + "CONNECT " + std::to_string(reported.rate) + lineEnd());
}

void Hayes::infoLine(const std::string& text) { toTerminal(lineEnd() + text + lineEnd()); }

std::string Hayes::settingsText() const {
    // After a factory reset this reads E1 Q0 V1 X4.
    return std::string("E") + (echo_ ? "1" : "0") + " Q" + (quiet_ ? "1" : "0") + " V" + (verbose_ ? "1" : "0") +
           " X" + std::to_string(resultSet_);
}

void Hayes::toTerminal(const std::string& bytes) {
    if (bytes.empty()) return;
    if (!effects_.empty() && effects_.back().kind == Effect::Kind::Terminal) {
        effects_.back().bytes += bytes;
        return;
    }
    Effect e{Effect::Kind::Terminal};
    e.bytes = bytes;
    effects_.push_back(std::move(e));
}

void Hayes::toNetwork(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (!effects_.empty() && effects_.back().kind == Effect::Kind::Network) {
        effects_.back().bytes.append(bytes.begin(), bytes.end());
        return;
    }
    Effect e{Effect::Kind::Network};
    e.bytes.assign(bytes.begin(), bytes.end());
    effects_.push_back(std::move(e));
}

void Hayes::effect(Effect::Kind kind) { effects_.push_back(Effect{kind}); }

}  // namespace modem
