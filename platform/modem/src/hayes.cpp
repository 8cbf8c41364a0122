// The Hayes command interpreter: its states (command mode, dialling, ringing, online),
// the terminal's bytes in each, the escape from data mode, calls and time. The
// command lines are in hayes_commands.cpp, the results in hayes_output.cpp.
#include "modem/hayes.h"

#include <algorithm>

namespace modem {

namespace {

// Runs the modem's state machine over terminal bytes, call events and the clock, and queues its
// output as effects that the caller collects with takeEffects. fromTerminal gives bytes to
// dataBytes while online, treats them as an abort while dialling, and otherwise passes them to
// commandByte, which gathers a line for executeLine. Dial outcomes, incoming calls and lost
// connections move state_ and usually report a result. Timeouts and repeated rings depend on tick
// being called, and nextDeadline says when that is next needed.
constexpr Millis kGuardUnitMs = 20;   // S12 counts fiftieths of a second

// The low 32 bits of the difference are judged as a signed number, so the test survives a wrapping
// clock: deadline 0xFFFFFFF0 and now 0x10 differ by 32 and count as passed. The two times must lie
// less than 2^31 ms apart.
bool Passed(Millis now, Millis deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

}  // namespace

Hayes::Hayes(DirectoryLookup lookup) : lookup_(std::move(lookup)) { factoryReset(); }

void Hayes::factoryReset() {
    // S0 stays 0, which keeps ring from answering by itself. state_, lastLine_ and lastDial_ are
    // not touched here, so A/ and ATDL still work after a reset.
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
    // The swap leaves effects_ empty, so whatever is queued while the caller works through this
    // batch forms the next one.
    std::vector<Effect> out;
    out.swap(effects_);
    return out;
}

// ---- the terminal side ----

void Hayes::fromTerminal(std::span<const std::uint8_t> bytes, Millis now) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The state is looked at again on every turn, because dataBytes stops early at an escape
        // and the rest of the same chunk must then be read as commands.
        if (state_ == State::Online) {
            dataBytes(bytes, at, now);
            continue;
        }
        const std::uint8_t byte = bytes[at++];
        if (state_ == State::Dialling) {
            // A line feed is what a terminal sends after the dial line's carriage return.
            if (byte == registers_[4]) continue;
            // Any other byte abandons the call attempt. The byte is used up by this and does not
            // begin a command.
            effect(Effect::Kind::HangUp);
            state_ = State::Idle;
            result(Code::NoCarrier);
            continue;
        }
        commandByte(byte, now);
    }
}

void Hayes::dataBytes(std::span<const std::uint8_t> bytes, std::size_t& at, Millis now) {
    // The factory value of 50 gives 1000 ms. With 0 the timing is off and three escape characters
    // in a row are enough.
    const Millis guard = registers_[12] * kGuardUnitMs;
    const bool escapeOn = registers_[2] <= 127;
    auto escapeDue = [&] { return escapeChars_ == 3 && (guard == 0 || now - lastEscapeChar_ >= guard); };
    const std::size_t from = at;
    auto escape = [&] {
        // The bytes read so far, escape characters included, are queued for the network before the
        // state changes and OK is reported.
        toNetwork(bytes.subspan(from, at - from));
        escapeToCommandMode();
    };
    while (at < bytes.size()) {
        if (escapeDue()) return escape();
        const std::uint8_t byte = bytes[at++];
        if (escapeOn && byte == registers_[2]) {
            // With a guard of 1000 ms, a + after 1200 ms of silence sets the count to 1, and two
            // more at gaps of 200 ms raise it to 3. A gap of 1000 ms before the second or third
            // starts again at 1; a fourth + inside the guard time sets the count to 0.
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
        // Bytes of one call share one time, so the gaps between them count as 0 ms.
        lastData_ = now;
    }
    // With a guard of 0 the third escape character may be the last byte of the chunk, after which
    // the loop makes no further check.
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
                // A/ repeats the last line at once, without waiting for a carriage return.
                lineStart_ = LineStart::WaitA;
                executeLine(lastLine_, now);
            } else if (c != 'A' && c != 'a') {
                // A repeated A does not come here, so AAT still opens a line.
                lineStart_ = LineStart::WaitA;
            }
            return;
        case LineStart::InLine:
            break;
    }
    // The registers' characters are tested before the control-character filter below, which would
    // swallow the defaults 13 and 8.
    if (byte == registers_[3]) {
        lineStart_ = LineStart::WaitA;
        // An overlong line is answered only at its end, and lastLine_ keeps the line before it for
        // A/.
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
    // The 2 stands for the AT, which line_ does not hold.
    if (2 + line_.size() >= kLongestLine) {
        lineTooLong_ = true;
        line_.clear();
        return;
    }
    line_ += c;
}

// ---- calls ----

void Hayes::dialEnded(DialOutcome outcome, Millis now) {
    // An outcome that arrives after the terminal has abandoned the call or the wait has run out is
    // ignored.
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
    // The count stops at 255; wrapping to 0 would make the next ring look like the first and show
    // the caller again.
    if (registers_[1] < 255) ++registers_[1];
    result(Code::Ring);
    if (registers_[1] == 1 && !quiet_) infoLine("NMBR = " + caller_);
    // With S0=2 the first ring only reports, and the second one answers.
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
    // Bytes handed over outside data mode are dropped, so the caller has to hold them back until
    // the modem is online again.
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
            // S7=0 is treated as one second, so a dial attempt is not ended at once.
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

// The times here must match those in tick. A later one would delay the event, and an earlier one
// would wake the caller with nothing to do.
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

}  // namespace modem
