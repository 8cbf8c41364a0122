// The Hayes command interpreter of the internet modem. Bytes from the terminal side,
// network events and the time go in; bytes for the terminal, network actions and
// the carrier come out as an ordered list of effects that the caller carries out.
// No sockets, no clock of its own, no Qt: the same unit drives the comm port device
// and the stand-alone modem on a pseudo-terminal.
//
// Commands (after "AT" in any case; several in one line; spaces ignored; a line
// ends with S3, carriage return; S5, backspace, takes back a character; a line of
// 256 characters or more is refused with ERROR; "A/" repeats the last line):
//   A          answer the ringing call            D...  dial (dial_string.h); DL redials
//   E0 E1      command echo off / on              H H0  hang up (H1 is accepted, no-op)
//   I0 I3 I4   product, version, settings          O O0  back online after the escape
//   Q0 Q1      results shown / not shown          V0 V1 numeric / verbal results
//   X0..X4     result set (below)                 Z &F  factory settings (Z also hangs up)
//   Sn=v Sn?   set / show register n (0..255)     &V    settings and registers
//   B L M N P T W &C &D &K &S &W &Y with a digit: accepted, no effect (no line to
//   shape, no speaker, no stored profile).
// Registers: S0 rings before answering (0 never), S1 rings of this call, S2 escape
// character (43 "+"; above 127 no escape), S3 carriage return, S4 line feed,
// S5 backspace, S7 seconds to wait for the far modem to answer (50), S12 escape
// guard time in 1/50 s (50 = 1 s; 0 no guard time: three escape characters in a row
// escape at once).
//
// Results, verbal ("\r\nTEXT\r\n" with S3 and S4) or numeric ("N\r"):
//   0 OK  1 CONNECT  2 RING  3 NO CARRIER  4 ERROR  6 NO DIALTONE  7 BUSY
//   8 NO ANSWER, and CONNECT with the terminal-side rate rounded down to a modem
//   rate: 9 300, 5 1200, 10 2400, 11 4800, 13 7200, 12 9600, 14 12000, 15 14400,
//   16 16800, 17 19200, 18 38400, 19 57600, 20 115200 (plain CONNECT while the rate
//   is not known).
//   X0: plain CONNECT; BUSY, NO DIALTONE and NO ANSWER shown as NO CARRIER.
//   X1: CONNECT with rate; NO ANSWER; BUSY and NO DIALTONE as NO CARRIER.
//   X2: as X1 with NO DIALTONE.  X3: as X1 with BUSY.  X4 (factory): all.
//
// Dialling ends with CONNECT when the far modem answered, NO DIALTONE when the
// name does not resolve or there is no network (also for a directory number not
// in the directory), BUSY when the far side refused or is in a call, NO ANSWER when
// S7 seconds passed, NO CARRIER when the far side went away or is no modem; any
// character from the terminal except line feed gives the dial up (NO CARRIER).
// An incoming call rings every 3 s ("RING"; after the first one the caller's
// address as "NMBR = ADDRESS"), and is answered by A or after S0 rings.
// Online, every byte goes to the far side unchanged. The escape: one second (S12)
// without data, "+++" (S2) with less than the guard time between them, and one more
// guard time without data gives OK and command mode with the call kept; the "+"
// characters have gone to the far side as data, as on a telephone modem. A call
// that ends gives NO CARRIER and then drops the carrier (a local H gives OK).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modem/dial_string.h"

namespace modem {

// A millisecond tick; only differences count, so it may wrap.
using Millis = std::uint32_t;

// One thing the interpreter asks of its surroundings; effects are carried out in
// the order given.
struct Effect {
    enum class Kind {
        Terminal,   // bytes: write them to the terminal side
        Network,    // bytes: send them to the far side of the call
        Dial,       // address: call it (the outcome comes back through dialEnded)
        Answer,     // take the ringing call (greet the caller)
        HangUp,     // end the call, the dial in progress or the ringing caller
        Carrier,    // carrierUp: the carrier-detect line
    };
    Kind kind = Kind::Terminal;
    std::string bytes;
    Address address;
    bool carrierUp = false;
};

// How a dial ended on the network side.
enum class DialOutcome { Answered, NoDialtone, Busy, NoCarrier };

class Hayes {
public:
    // Looks a directory number up; nothing when it is not listed.
    using DirectoryLookup = std::function<std::optional<Address>(const std::string& number)>;
    static constexpr std::size_t kLongestLine = 255;   // characters from "AT" on, CR excluded
    static constexpr Millis kRingPeriodMs = 3000;

    explicit Hayes(DirectoryLookup lookup = {});

    // ---- the terminal side ----
    void fromTerminal(std::span<const std::uint8_t> bytes, Millis now);
    // The rate the terminal side runs at, bits per second (0: not known).
    void setTerminalRate(std::uint32_t bitsPerSecond) { terminalRate_ = bitsPerSecond; }

    // ---- the network side ----
    void dialEnded(DialOutcome outcome, Millis now);
    // A caller wants to be answered; only while idle (acceptsCall()).
    void incomingCall(const std::string& callerAddress, Millis now);
    // The ringing caller went away before the answer.
    void callerGone();
    // Bytes from the far side; dropped unless online (inDataMode()).
    void fromNetwork(std::span<const std::uint8_t> bytes);
    // The call's connection ended (closed by the far side, broken).
    void connectionLost();

    // ---- time ----
    void tick(Millis now);
    // The next moment tick() has something to do, if any.
    std::optional<Millis> nextDeadline() const;

    // ---- state ----
    bool carrier() const { return state_ == State::Online || state_ == State::OnlineCommand; }
    bool inDataMode() const { return state_ == State::Online; }
    // Idle: no call, no dial, nobody ringing; a caller now would ring.
    bool acceptsCall() const { return state_ == State::Idle; }
    int reg(int n) const { return registers_[static_cast<std::size_t>(n)]; }

    // The effects produced since the last call, in order.
    std::vector<Effect> takeEffects();

private:
    enum class State { Idle, Dialling, Ringing, Online, OnlineCommand };
    enum class Code { Ok = 0, Connect = 1, Ring = 2, NoCarrier = 3, Error = 4, NoDialtone = 6, Busy = 7, NoAnswer = 8 };

    void commandByte(std::uint8_t byte, Millis now);
    void dataBytes(std::span<const std::uint8_t> bytes, std::size_t& at, Millis now);
    void escapeToCommandMode();
    void executeLine(const std::string& line, Millis now);
    // Runs one line's commands; false when it stopped on an error.
    bool runCommands(const std::string& body, Millis now, bool& resultGiven);
    bool dial(const std::string& dialString, Millis now);
    void answer(Millis now);
    void goOnline(Millis now);
    void endCall(Code result);
    void ring(Millis now);
    void factoryReset();

    void result(Code code);
    void connectResult();
    void infoLine(const std::string& text);
    void toTerminal(const std::string& bytes);
    void toNetwork(std::span<const std::uint8_t> bytes);
    void effect(Effect::Kind kind);
    std::string lineEnd() const;
    std::string settingsText() const;

    DirectoryLookup lookup_;
    State state_ = State::Idle;
    std::array<std::uint8_t, 256> registers_{};
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    int resultSet_ = 4;
    std::uint32_t terminalRate_ = 0;

    // The command line being typed.
    enum class LineStart { WaitA, WaitT, InLine } lineStart_ = LineStart::WaitA;
    std::string line_;
    bool lineTooLong_ = false;
    std::string lastLine_;
    std::string lastDial_;

    Millis dialStarted_ = 0;
    Millis lastRing_ = 0;
    std::string caller_;

    // The escape: data silence, then the escape characters, then silence again.
    Millis lastData_ = 0;
    Millis lastEscapeChar_ = 0;
    int escapeChars_ = 0;

    std::vector<Effect> effects_;
};

}  // namespace modem
