// A Hayes interpreter driven as a terminal would drive it, with the effects it gave
// collected and read back by kind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/hayes.h"

namespace modemtest {

using modem::Effect;

class HayesTest : public ::testing::Test {
protected:
    // Types text at the current time and returns what went to the terminal.
    std::string Type(const std::string& text) {
        modem.fromTerminal(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), now);
        return Collect();
    }
    // Lets ms pass and returns what went to the terminal meanwhile.
    std::string Wait(modem::Millis ms) {
        now += ms;
        modem.tick(now);
        return Collect();
    }
    // Takes the effects given since the last look; returns their terminal bytes.
    std::string Collect() {
        std::string terminal;
        for (auto& e : modem.takeEffects()) {
            if (e.kind == Effect::Kind::Terminal) terminal += e.bytes;
            effects.push_back(std::move(e));
        }
        return terminal;
    }
    int Count(Effect::Kind kind) const {
        int n = 0;
        for (const auto& e : effects) n += e.kind == kind;
        return n;
    }
    std::string Sent() const {
        std::string out;
        for (const auto& e : effects)
            if (e.kind == Effect::Kind::Network) out += e.bytes;
        return out;
    }
    // A dialled call that the far modem answered, echo off, terminal at 9600 bit/s.
    void Connected() {
        Type("ATE0\r");
        modem.setTerminalRate(9600);
        Type("ATD127.0.0.1\r");
        modem.dialEnded(modem::DialOutcome::Answered, now);
        ASSERT_EQ(Collect(), "\r\nCONNECT 9600\r\n");
        ASSERT_TRUE(modem.inDataMode());
        effects.clear();
    }

    modem::Hayes modem{[](const std::string& number) -> std::optional<modem::Address> {
        if (number == "12") return modem::Address{"peer.example", 7000};
        return std::nullopt;
    }};
    modem::Millis now = 100000;
    std::vector<Effect> effects;
};

}  // namespace modemtest
