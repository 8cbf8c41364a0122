// A Hayes modem at the far end of the in-memory line, as much of one as the link's
// tests need: it hears each command the program writes and answers a moment later
// on the test clock, in words or, set to ATV0, in numeric result codes.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing.h"

namespace linktest {

class HayesLine {
public:
    explicit HayesLine(std::string line) : line_(std::move(line)) {}
    // Puts the modem on its line (after the test's lines were reset).
    void Listen() {
        platform::testing::MemoryPortOnWrite(line_, [this](const std::vector<std::uint8_t>& bytes) { hear(bytes); });
    }
    ~HayesLine() { platform::testing::MemoryPortOnWrite(line_, {}); }
    HayesLine(const HayesLine&) = delete;
    HayesLine& operator=(const HayesLine&) = delete;

    bool numeric = false;          // ATV0: results as their codes and a carriage return
    bool echo = true;              // E1: command lines are echoed
    std::uint32_t delayMs = 300;   // how long the modem takes to answer a command
    std::uint32_t hangupDelayMs = 300;
    // What the modem reports to a dial ("CONNECT 2400", "BUSY", ...); nothing: it goes
    // on dialling until the program gives up with a carriage return.
    std::optional<std::string> dialResult;
    bool online = false;           // in a call: only the escape sequence is a command
    bool ringing = false;          // a call rings at the modem: a carriage return gives it up
    std::string commandResult = "OK";   // the result of any other command but the hang-up

    std::vector<std::string> commands;   // the command lines heard, a lone carriage return as ""
    std::optional<std::uint32_t> abortHeardAt;
    std::optional<std::uint32_t> hangUpHeardAt;

    // A result as this modem words it.
    std::string Result(const std::string& word) const {
        static const std::map<std::string, int> codes = {{"OK", 0},     {"CONNECT", 1},   {"RING", 2},
                                                         {"NO CARRIER", 3}, {"ERROR", 4}, {"BUSY", 7},
                                                         {"NO ANSWER", 8},  {"CONNECT 2400", 10}};
        if (numeric) return std::to_string(codes.at(word)) + "\r";
        return "\r\n" + word + "\r\n";
    }

private:
    void answer(const std::string& text, std::uint32_t delay) {
        platform::testing::MemoryPortFeedLater(line_, std::vector<std::uint8_t>(text.begin(), text.end()), delay);
    }

    void hear(const std::vector<std::uint8_t>& bytes) {
        const std::string written(bytes.begin(), bytes.end());
        if (online) {
            if (written == "+++") {
                online = false;
                answer(Result("OK"), delayMs);
            }
            return;
        }
        for (const char c : written) {
            if (c == '\n') continue;   // the line feed after a hang-up command's return
            if (c != '\r') {
                pending_ += c;
                continue;
            }
            const std::string command = pending_;
            pending_.clear();
            commands.push_back(command);
            carryOut(command);
        }
    }

    void carryOut(const std::string& command) {
        std::string said = echo ? command + "\r" : std::string();
        if (command.empty()) {
            if (dialling_ || ringing) {
                dialling_ = ringing = false;
                abortHeardAt = platform::GetTickCount();
                answer(said + Result("NO CARRIER"), delayMs);
            }
            return;
        }
        std::string upper;
        for (const char c : command) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind("AT", 0) != 0) return;
        if (upper.find('D', 2) != std::string::npos) {
            if (!dialResult) {
                dialling_ = true;
                if (!said.empty()) answer(said, 0);
                return;
            }
            online = dialResult->rfind("CONNECT", 0) == 0;
            answer(said + Result(*dialResult), delayMs);
            return;
        }
        if (upper.find('H') != std::string::npos) {
            hangUpHeardAt = platform::GetTickCount();
            answer(said + Result("OK"), hangupDelayMs);
        } else {
            answer(said + Result(commandResult), delayMs);
        }
    }

    std::string line_;
    std::string pending_;
    bool dialling_ = false;
};

}  // namespace linktest
