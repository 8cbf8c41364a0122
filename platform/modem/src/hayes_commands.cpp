// The interpreter's command lines: the commands of one line run in order, and the
// dial command with its dial string and directory number.
#include <cctype>
#include <cstdio>
#include <string_view>

#include "modem/hayes.h"

namespace modem {

namespace {

// Carries out a finished command line. executeLine strips the spaces and runCommands works from
// left to right, taking a number behind a command through Argument. Settings changed by earlier
// commands stay changed when a later one fails, and the line then ends in ERROR. D, A and O end
// the line and take over its result; dial only queues the call, whose outcome comes later through
// dialEnded.
constexpr const char* kProduct = "PC Corvane Internet Modem";
constexpr const char* kVersion = "Hayes commands over TCP, version 1.1";

// The cast matters because std::toupper is undefined for negative values, which a plain char may
// hold.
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
    // All the digits have been consumed even when the number is too large, so 1000 is one refused
    // argument and not 100 followed by a stray 0.
    return value > 255 ? -1 : value;
}

}  // namespace

void Hayes::executeLine(const std::string& line, Millis now) {
    std::string body;
    // The dial string loses its spaces here too, but letters keep their case.
    for (char c : line)
        if (c != ' ') body += c;
    bool resultGiven = false;
    // A false return outweighs resultGiven: D sets the flag before dialling, and a bad dial string
    // must still be answered with ERROR.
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
                // H1 is accepted without effect, and H0 on an idle modem just gives OK.
                if (v == 0 && state_ != State::Idle) {
                    effect(Effect::Kind::HangUp);
                    // This has to be asked before state_ becomes Idle. A ringing call gets no
                    // Carrier effect, since its carrier was never raised.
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
                // The reset also restores the echo, verbose and quiet flags, so the OK for this
                // line already follows the factory settings.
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
                    // Unlike Z this keeps any call and goes on with the line, so AT&FE0 gives
                    // factory settings with echo off.
                    factoryReset();
                } else if (what == 'V') {
                    std::string registers;
                    for (int n = 0; n <= 12; ++n) {
                        // The longest entry is a space and S00=000, eight characters and the
                        // terminator.
                        char text[12];
                        std::snprintf(text, sizeof text, "%sS%02d=%03d", n ? " " : "", n, registers_[n]);
                        registers += text;
                    }
                    infoLine(settingsText());
                    infoLine(registers);
                } else if (std::string_view("CDKSWY").find(what) == std::string_view::npos) {
                    // The letters in the list are accepted with an argument up to 255 and change
                    // nothing, so a set-up line holding them still gets its OK.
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
                // These take an argument up to 255 and have no effect.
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
                // The fallback of -1 makes a missing register number fail just like one above 255.
                const int n = Argument(body, i, -1);
                if (n < 0 || i >= body.size()) return false;
                if (body[i] == '?') {
                    ++i;
                    // Register values end at 255, so three digits and the terminator fill the
                    // buffer exactly.
                    char text[4];
                    std::snprintf(text, sizeof text, "%03d", registers_[static_cast<std::size_t>(n)]);
                    infoLine(text);
                } else if (body[i] == '=') {
                    ++i;
                    // S0= without a number is refused and does not set the register to 0.
                    const int v = Argument(body, i, -1);
                    if (v < 0) return false;
                    registers_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(v);
                } else {
                    return false;
                }
                break;
            }
            case 'D':
                // Everything behind D belongs to the dial string, so no further command can follow
                // on the line.
                resultGiven = true;
                return dial(body.substr(i), now);
            case 'A':
                // During a call A is an error; with nobody ringing it reports NO CARRIER.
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
                // Restarting the silence here means a new escape needs a full guard time after the
                // return to data mode.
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
    // L repeats the last dial only when it stands alone; with anything behind it the text is
    // parsed as written.
    if (wanted == "L" || wanted == "l") {
        if (lastDial_.empty()) return false;
        wanted = lastDial_;
    }
    const DialTarget target = ParseDialString(wanted);
    // The check comes before the ringing caller is turned away, so a mistyped dial string does not
    // cost the incoming call.
    if (target.kind == DialTarget::Kind::Invalid) return false;
    if (state_ == State::Ringing) {   // the ringing caller is turned away
        effect(Effect::Kind::HangUp);
        registers_[1] = 0;
        state_ = State::Idle;
    }
    // This is stored before the lookup, so ATDL can retry a number the directory did not yet hold.
    // It is never a bare L, which was replaced above.
    lastDial_ = wanted;
    Address address = target.address;
    if (target.kind == DialTarget::Kind::DirectoryNumber) {
        // An unset lookup_ counts as a number that is not listed.
        const auto listed = lookup_ ? lookup_(target.number) : std::nullopt;
        if (!listed) {
            result(Code::NoDialtone);
            // The result is already out, and returning false would add an ERROR to it.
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

}  // namespace modem
