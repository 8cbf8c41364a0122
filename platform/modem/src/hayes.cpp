// The Hayes command interpreter: command lines, results, dialling and answering
// states, and the escape from data mode (the command set is listed in hayes.h).
#include "modem/hayes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace modem {

namespace {

struct RateCode {
    std::uint32_t rate;
    int code;
};
// The rates a CONNECT reports, lowest first, with their numeric result codes.
constexpr RateCode kConnectRates[] = {
    {300, 9},    {1200, 5},   {2400, 10},  {4800, 11},  {7200, 13},  {9600, 12},   {12000, 14},
    {14400, 15}, {16800, 16}, {19200, 17}, {38400, 18}, {57600, 19}, {115200, 20},
};

constexpr const char* kProduct = "PC Corvane Internet Modem";
constexpr const char* kVersion = "Hayes commands over TCP, version 1.1";
constexpr Millis kGuardUnitMs = 20;   // S12 counts fiftieths of a second

bool Passed(Millis now, Millis deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Up to three digits at body[i]; fallback when there are none; -1 for a number
// above 255.
int Argument(const std::string& body, std::size_t& i, int fallback) {
    if (i >= body.size() || !std::isdigit(static_cast<unsigned char>(body[i]))) return fallback;
    int value = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
        value = value * 10 + (body[i++] - '0');
        if (value > 255) value = 256;   // stays out of range, never overflows
    }
    return value > 255 ? -1 : value;
}

}  // namespace

Hayes::Hayes(DirectoryLookup lookup) : lookup_(std::move(lookup)) { factoryReset(); }

void Hayes::factoryReset() {
    registers_.fill(0);
    registers_[2] = 43;   // "+"
    registers_[3] = 13;
    registers_[4] = 10;
    registers_[5] = 8;
    registers_[6] = 2;
    registers_[7] = 50;
    registers_[8] = 2;
    registers_[9] = 6;
    registers_[10] = 14;
    registers_[11] = 95;
    registers_[12] = 50;
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    resultSet_ = 4;
}

std::vector<Effect> Hayes::takeEffects() {
    std::vector<Effect> out;
    out.swap(effects_);
    return out;
}

// ---- the terminal side ----

void Hayes::fromTerminal(std::span<const std::uint8_t> bytes, Millis now) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (state_ == State::Online) {
            dataBytes(bytes, at, now);
            continue;
        }
        const std::uint8_t byte = bytes[at++];
        if (state_ == State::Dialling) {
            // A line feed is what a terminal sends after the dial line's carriage return.
            if (byte == registers_[4]) continue;
            effect(Effect::Kind::HangUp);
            state_ = State::Idle;
            result(Code::NoCarrier);
            continue;
        }
        commandByte(byte, now);
    }
}

void Hayes::dataBytes(std::span<const std::uint8_t> bytes, std::size_t& at, Millis now) {
    const Millis guard = registers_[12] * kGuardUnitMs;
    const bool escapeOn = registers_[2] <= 127;
    auto escapeDue = [&] { return escapeChars_ == 3 && (guard == 0 || now - lastEscapeChar_ >= guard); };
    const std::size_t from = at;
    auto escape = [&] {
        toNetwork(bytes.subspan(from, at - from));
        escapeToCommandMode();
    };
    while (at < bytes.size()) {
        if (escapeDue()) return escape();
        const std::uint8_t byte = bytes[at++];
        if (escapeOn && byte == registers_[2]) {
            const Millis silence = now - lastData_;
            if (guard == 0)
                ++escapeChars_;
            else if (escapeChars_ == 1 || escapeChars_ == 2)
                escapeChars_ = silence < guard ? escapeChars_ + 1 : 1;
            else
                escapeChars_ = silence >= guard ? 1 : 0;
            lastEscapeChar_ = now;
        } else {
            escapeChars_ = 0;
        }
        lastData_ = now;
    }
    if (escapeDue()) return escape();
    toNetwork(bytes.subspan(from, at - from));
}

void Hayes::escapeToCommandMode() {
    escapeChars_ = 0;
    state_ = State::OnlineCommand;
    lineStart_ = LineStart::WaitA;
    result(Code::Ok);
}

void Hayes::commandByte(std::uint8_t byte, Millis now) {
    if (echo_) toTerminal(std::string(1, static_cast<char>(byte)));
    const char c = static_cast<char>(byte);
    switch (lineStart_) {
        case LineStart::WaitA:
            if (c == 'A' || c == 'a') lineStart_ = LineStart::WaitT;
            return;
        case LineStart::WaitT:
            if (c == 'T' || c == 't') {
                lineStart_ = LineStart::InLine;
                line_.clear();
                lineTooLong_ = false;
            } else if (c == '/') {
                lineStart_ = LineStart::WaitA;
                executeLine(lastLine_, now);
            } else if (c != 'A' && c != 'a') {
                lineStart_ = LineStart::WaitA;
            }
            return;
        case LineStart::InLine:
            break;
    }
    if (byte == registers_[3]) {
        lineStart_ = LineStart::WaitA;
        if (lineTooLong_) {
            result(Code::Error);
            return;
        }
        lastLine_ = line_;
        executeLine(line_, now);
        return;
    }
    if (byte == registers_[5]) {
        if (!line_.empty() && !lineTooLong_) line_.pop_back();
        return;
    }
    if (byte < 0x20 || byte == 0x7F || lineTooLong_) return;
    if (2 + line_.size() >= kLongestLine) {
        lineTooLong_ = true;
        line_.clear();
        return;
    }
    line_ += c;
}

// ---- command lines ----

void Hayes::executeLine(const std::string& line, Millis now) {
    std::string body;
    for (char c : line)
        if (c != ' ') body += c;
    bool resultGiven = false;
    if (!runCommands(body, now, resultGiven))
        result(Code::Error);
    else if (!resultGiven)
        result(Code::Ok);
}

bool Hayes::runCommands(const std::string& body, Millis now, bool& resultGiven) {
    auto inCall = [this] { return state_ == State::OnlineCommand; };
    std::size_t i = 0;
    while (i < body.size()) {
        const char command = Upper(body[i++]);
        switch (command) {
            case 'E':
            case 'V':
            case 'Q': {
                const int v = Argument(body, i, 0);
                if (v != 0 && v != 1) return false;
                (command == 'E' ? echo_ : command == 'V' ? verbose_ : quiet_) = v == 1;
                break;
            }
            case 'X': {
                const int v = Argument(body, i, 0);
                if (v < 0 || v > 4) return false;
                resultSet_ = v;
                break;
            }
            case 'H': {
                const int v = Argument(body, i, 0);
                if (v != 0 && v != 1) return false;
                if (v == 0 && state_ != State::Idle) {
                    effect(Effect::Kind::HangUp);
                    if (inCall()) {
                        Effect carrier{Effect::Kind::Carrier};
                        effects_.push_back(carrier);
                    }
                    registers_[1] = 0;
                    state_ = State::Idle;
                }
                break;
            }
            case 'Z': {
                const int v = Argument(body, i, 0);
                if (v != 0) return false;
                if (state_ != State::Idle) {
                    effect(Effect::Kind::HangUp);
                    if (inCall()) effects_.push_back(Effect{Effect::Kind::Carrier});
                    state_ = State::Idle;
                }
                factoryReset();
                return true;   // what follows Z on the line is not looked at
            }
            case '&': {
                if (i >= body.size()) return false;
                const char what = Upper(body[i++]);
                const int v = Argument(body, i, 0);
                if (v < 0) return false;
                if (what == 'F') {
                    if (v != 0) return false;
                    factoryReset();
                } else if (what == 'V') {
                    std::string registers;
                    for (int n = 0; n <= 12; ++n) {
                        char text[12];
                        std::snprintf(text, sizeof text, "%sS%02d=%03d", n ? " " : "", n, registers_[n]);
                        registers += text;
                    }
                    infoLine(settingsText());
                    infoLine(registers);
                } else if (std::string_view("CDKSWY").find(what) == std::string_view::npos) {
                    return false;
                }
                break;
            }
            case 'B':
            case 'L':
            case 'M':
            case 'N':
            case 'P':
            case 'T':
            case 'W':
                if (Argument(body, i, 0) < 0) return false;
                break;
            case 'I': {
                const int v = Argument(body, i, 0);
                if (v == 0)
                    infoLine(kProduct);
                else if (v == 3)
                    infoLine(kVersion);
                else if (v == 4)
                    infoLine(settingsText());
                else
                    return false;
                break;
            }
            case 'S': {
                const int n = Argument(body, i, -1);
                if (n < 0 || i >= body.size()) return false;
                if (body[i] == '?') {
                    ++i;
                    char text[4];
                    std::snprintf(text, sizeof text, "%03d", registers_[static_cast<std::size_t>(n)]);
                    infoLine(text);
                } else if (body[i] == '=') {
                    ++i;
                    const int v = Argument(body, i, -1);
                    if (v < 0) return false;
                    registers_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(v);
                } else {
                    return false;
                }
                break;
            }
            case 'D':
                resultGiven = true;
                return dial(body.substr(i), now);
            case 'A':
                if (inCall()) return false;
                resultGiven = true;
                if (state_ == State::Ringing)
                    answer(now);
                else
                    result(Code::NoCarrier);
                return true;
            case 'O': {
                const int v = Argument(body, i, 0);
                if (v != 0 && v != 1) return false;
                resultGiven = true;
                if (!inCall()) {
                    result(Code::NoCarrier);
                    return true;
                }
                state_ = State::Online;
                lastData_ = now;
                escapeChars_ = 0;
                connectResult();
                return true;
            }
            default:
                return false;
        }
    }
    return true;
}

bool Hayes::dial(const std::string& dialString, Millis now) {
    if (state_ == State::OnlineCommand) return false;
    std::string wanted = dialString;
    if (wanted == "L" || wanted == "l") {
        if (lastDial_.empty()) return false;
        wanted = lastDial_;
    }
    const DialTarget target = ParseDialString(wanted);
    if (target.kind == DialTarget::Kind::Invalid) return false;
    if (state_ == State::Ringing) {   // the ringing caller is turned away
        effect(Effect::Kind::HangUp);
        registers_[1] = 0;
        state_ = State::Idle;
    }
    lastDial_ = wanted;
    Address address = target.address;
    if (target.kind == DialTarget::Kind::DirectoryNumber) {
        const auto listed = lookup_ ? lookup_(target.number) : std::nullopt;
        if (!listed) {
            result(Code::NoDialtone);
            return true;
        }
        address = *listed;
    }
    Effect call{Effect::Kind::Dial};
    call.address = address;
    effects_.push_back(call);
    state_ = State::Dialling;
    dialStarted_ = now;
    return true;
}

// ---- calls ----

void Hayes::dialEnded(DialOutcome outcome, Millis now) {
    if (state_ != State::Dialling) return;
    switch (outcome) {
        case DialOutcome::Answered:
            goOnline(now);
            return;
        case DialOutcome::NoDialtone:
            state_ = State::Idle;
            result(Code::NoDialtone);
            return;
        case DialOutcome::Busy:
            state_ = State::Idle;
            result(Code::Busy);
            return;
        case DialOutcome::NoCarrier:
            state_ = State::Idle;
            result(Code::NoCarrier);
            return;
    }
}

void Hayes::incomingCall(const std::string& callerAddress, Millis now) {
    if (state_ != State::Idle) return;
    caller_ = callerAddress;
    state_ = State::Ringing;
    registers_[1] = 0;
    ring(now);
}

void Hayes::callerGone() {
    if (state_ != State::Ringing) return;
    state_ = State::Idle;
    registers_[1] = 0;
}

void Hayes::ring(Millis now) {
    lastRing_ = now;
    if (registers_[1] < 255) ++registers_[1];
    result(Code::Ring);
    if (registers_[1] == 1 && !quiet_) infoLine("NMBR = " + caller_);
    if (registers_[0] > 0 && registers_[1] >= registers_[0]) answer(now);
}

void Hayes::answer(Millis now) {
    effect(Effect::Kind::Answer);
    registers_[1] = 0;
    goOnline(now);
}

void Hayes::goOnline(Millis now) {
    state_ = State::Online;
    lastData_ = now;
    escapeChars_ = 0;
    Effect carrier{Effect::Kind::Carrier};
    carrier.carrierUp = true;
    effects_.push_back(carrier);
    connectResult();
}

void Hayes::fromNetwork(std::span<const std::uint8_t> bytes) {
    if (state_ != State::Online || bytes.empty()) return;
    toTerminal(std::string(bytes.begin(), bytes.end()));
}

void Hayes::connectionLost() {
    if (state_ != State::Online && state_ != State::OnlineCommand) return;
    endCall(Code::NoCarrier);
}

void Hayes::endCall(Code code) {
    state_ = State::Idle;
    escapeChars_ = 0;
    lineStart_ = LineStart::WaitA;
    result(code);
    effects_.push_back(Effect{Effect::Kind::Carrier});
}

// ---- time ----

void Hayes::tick(Millis now) {
    switch (state_) {
        case State::Online:
            if (escapeChars_ == 3 && now - lastEscapeChar_ >= registers_[12] * kGuardUnitMs) escapeToCommandMode();
            return;
        case State::Dialling: {
            const Millis wait = std::max<Millis>(registers_[7], 1) * 1000;
            if (Passed(now, dialStarted_ + wait)) {
                effect(Effect::Kind::HangUp);
                state_ = State::Idle;
                result(Code::NoAnswer);
            }
            return;
        }
        case State::Ringing:
            if (Passed(now, lastRing_ + kRingPeriodMs)) ring(now);
            return;
        default:
            return;
    }
}

std::optional<Millis> Hayes::nextDeadline() const {
    switch (state_) {
        case State::Online:
            if (escapeChars_ == 3) return lastEscapeChar_ + registers_[12] * kGuardUnitMs;
            return std::nullopt;
        case State::Dialling:
            return dialStarted_ + std::max<Millis>(registers_[7], 1) * 1000;
        case State::Ringing:
            return lastRing_ + kRingPeriodMs;
        default:
            return std::nullopt;
    }
}

// ---- output ----

std::string Hayes::lineEnd() const {
    return {static_cast<char>(registers_[3]), static_cast<char>(registers_[4])};
}

void Hayes::result(Code code) {
    if (quiet_) return;
    Code shown = code;
    if (code == Code::NoDialtone && resultSet_ != 2 && resultSet_ != 4) shown = Code::NoCarrier;
    if (code == Code::Busy && resultSet_ < 3) shown = Code::NoCarrier;
    if (code == Code::NoAnswer && resultSet_ == 0) shown = Code::NoCarrier;
    if (!verbose_) {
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
