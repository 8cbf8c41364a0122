// The pseudo-terminal netmodem puts its modem on: the master side it reads and
// writes, the slave path a serial program opens, and the rate that program set.
#pragma once

#include <cstdint>
#include <string>

namespace netmodem {

class PseudoTerminal {
public:
    // Opens a new pair in raw mode; ok() tells whether it worked, error() why not.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // The output rate the serial program set on its side, bits per second.
    std::uint32_t rate() const;

private:
    int master_ = -1;
    // Held open so that the master never reads end-of-file while no program has the
    // slave open (between two programs, or before the first).
    int slave_ = -1;
    std::string slavePath_;
    std::string error_;
};

// The slave's rate (in its own file: the kernel's termios2 header and the C
// library's termios header do not go together).
std::uint32_t SlaveRate(int slaveFd);

}  // namespace netmodem
