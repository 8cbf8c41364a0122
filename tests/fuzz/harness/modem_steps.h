// The input of the modem interpreter's fuzz target: a list of steps, each a kind byte
// and what the kind takes. The seed writer builds them with the same helpers.
//
//   Terminal  n, n bytes      bytes the user's program types (n up to 255)
//   Network   n, n bytes      bytes from the far side of the call
//   Wait      hi, lo          (hi * 256 + lo) * 10 ms pass, then a tick
//   Deadline                  time jumps to the interpreter's next deadline
//   DialEnded outcome         the dial asked for ends (answered, no dial tone, busy, no carrier)
//   Ring      n, n bytes      a caller with this address rings
//   CallerGone                the ringing caller goes away
//   Lost                      the call's connection ends from the far side
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing::modem_steps {

enum Kind : std::uint8_t { Terminal, Network, Wait, Deadline, DialEnded, Ring, CallerGone, Lost, kKinds };

class Builder {
public:
    Builder& terminal(const std::string& text) { return chunk(Terminal, text); }
    Builder& network(const std::string& text) { return chunk(Network, text); }
    Builder& ring(const std::string& caller) { return chunk(Ring, caller); }
    Builder& wait(unsigned ms) {
        const unsigned units = ms / 10;
        bytes_.insert(bytes_.end(), {Wait, static_cast<std::uint8_t>(units >> 8), static_cast<std::uint8_t>(units)});
        return *this;
    }
    Builder& deadline() { return kind(Deadline); }
    Builder& dialEnded(std::uint8_t outcome) {
        bytes_.insert(bytes_.end(), {DialEnded, outcome});
        return *this;
    }
    Builder& callerGone() { return kind(CallerGone); }
    Builder& lost() { return kind(Lost); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    Builder& kind(Kind k) {
        bytes_.push_back(k);
        return *this;
    }
    Builder& chunk(Kind k, const std::string& text) {
        for (std::size_t at = 0; at < text.size() || (at == 0 && text.empty()); at += 255) {
            const std::string part = text.substr(at, 255);
            bytes_.push_back(k);
            bytes_.push_back(static_cast<std::uint8_t>(part.size()));
            bytes_.insert(bytes_.end(), part.begin(), part.end());
            if (text.empty()) break;
        }
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzzing::modem_steps
