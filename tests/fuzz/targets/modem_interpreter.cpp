// The internet modem's Hayes interpreter alone: the user's program types at it, a far
// side sends, callers ring and go, time passes (steps in harness/modem_steps.h). A
// faithful stand-in for the network side carries out the effects, and every step
// checks what the interpreter must never do: send to a far side there is none of,
// answer nobody, dial an address it could not have parsed, show carrier without a
// call, or report a carrier it does not have. (What it writes to the terminal is
// bounded only by the lines typed: "A/" repeats a whole line of commands for two
// bytes, so a runaway shows as the fuzzer's time-out or memory limit instead.)
// The dial strings and the directory text are parsed from the same input as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "harness/modem_steps.h"
#include "modem/dial_string.h"
#include "modem/hayes.h"

namespace {

using namespace fuzzing::modem_steps;

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "modem interpreter: %s\n", what);
    std::abort();
}

// What a network side would be doing.
enum class Line { None, Dialling, Ringing, Connected };

class World {
public:
    explicit World(modem::Hayes::DirectoryLookup lookup) : hayes_(std::move(lookup)) { hayes_.setTerminalRate(57600); }

    void step(Kind kind, std::span<const std::uint8_t> arg, unsigned number) {
        switch (kind) {
            case Terminal: hayes_.fromTerminal(arg, now_); break;
            case Network:
                if (line_ == Line::Connected) hayes_.fromNetwork(arg);
                break;
            case Wait:
                now_ += number * 10;
                hayes_.tick(now_);
                break;
            case Deadline:
                if (const auto at = hayes_.nextDeadline()) {
                    now_ = *at;
                    hayes_.tick(now_);
                }
                break;
            case DialEnded:
                if (line_ == Line::Dialling) {
                    const auto outcome = static_cast<modem::DialOutcome>(number % 4);
                    line_ = outcome == modem::DialOutcome::Answered ? Line::Connected : Line::None;
                    hayes_.dialEnded(outcome, now_);
                }
                break;
            case Ring:
                if (line_ == Line::None && hayes_.acceptsCall()) {
                    line_ = Line::Ringing;
                    hayes_.incomingCall(std::string(arg.begin(), arg.end()), now_);
                }
                break;
            case CallerGone:
                if (line_ == Line::Ringing) {
                    line_ = Line::None;
                    hayes_.callerGone();
                }
                break;
            case Lost:
                if (line_ == Line::Connected) {
                    line_ = Line::None;
                    hayes_.connectionLost();
                }
                break;
            default: break;
        }
        carryOut();
    }

private:
    void carryOut() {
        std::optional<bool> carrier;
        for (auto effects = hayes_.takeEffects(); !effects.empty(); effects = hayes_.takeEffects()) {
            for (const modem::Effect& e : effects) {
                switch (e.kind) {
                    case modem::Effect::Kind::Terminal: break;
                    case modem::Effect::Kind::Network: Require(line_ == Line::Connected, "sent to a far side without a call"); break;
                    case modem::Effect::Kind::Dial: {
                        Require(!e.address.host.empty() && e.address.port != 0, "dialled an empty address");
                        const auto again = modem::ParseAddress(modem::FormatAddress(e.address));
                        Require(again && *again == e.address, "dialled an address it could not have parsed");
                        line_ = Line::Dialling;
                        break;
                    }
                    case modem::Effect::Kind::Answer:
                        Require(line_ == Line::Ringing, "answered with nobody ringing");
                        line_ = Line::Connected;
                        break;
                    case modem::Effect::Kind::HangUp: line_ = Line::None; break;
                    case modem::Effect::Kind::Carrier: carrier = e.carrierUp; break;
                }
            }
        }
        if (carrier) Require(*carrier == hayes_.carrier(), "reported a carrier it does not have");
        if (hayes_.carrier()) Require(line_ == Line::Connected, "carrier without a call");
    }

    modem::Hayes hayes_;
    modem::Millis now_ = 1000;
    Line line_ = Line::None;
};

void ParseTexts(std::string_view text) {
    const modem::DialTarget target = modem::ParseDialString(text);
    if (target.kind == modem::DialTarget::Kind::DirectoryNumber) {
        Require(!target.number.empty() && target.number.find_first_not_of("0123456789") == std::string::npos,
                "a directory number of other characters");
    }
    if (const auto address = modem::ParseAddress(text)) {
        const auto again = modem::ParseAddress(modem::FormatAddress(*address));
        Require(again && *again == *address, "an address that does not parse again as itself");
    }
    for (const auto& [number, address] : modem::ParseDirectory(text)) {
        Require(!number.empty() && !address.host.empty() && address.port != 0, "a directory entry without number or host");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ParseTexts(std::string_view(reinterpret_cast<const char*>(data), size));

    const modem::Directory directory = modem::ParseDirectory("1 127.0.0.1:6401\n22 modem.example:7000\n");
    World world([&directory](const std::string& number) -> std::optional<modem::Address> {
        const auto it = directory.find(number);
        if (it == directory.end()) return std::nullopt;
        return it->second;
    });
    std::size_t at = 0;
    while (at < input.size()) {
        const auto kind = static_cast<Kind>(input[at++] % kKinds);
        std::span<const std::uint8_t> arg;
        unsigned number = 0;
        switch (kind) {
            case Terminal:
            case Network:
            case Ring: {
                const std::size_t n = at < input.size() ? input[at++] : 0;
                arg = input.subspan(at, std::min(n, input.size() - at));
                at += arg.size();
                break;
            }
            case Wait:
                for (int i = 0; i < 2 && at < input.size(); ++i) number = number << 8 | input[at++];
                break;
            case DialEnded:
                if (at < input.size()) number = input[at++];
                break;
            default: break;
        }
        world.step(kind, arg, number);
    }
    return 0;
}
