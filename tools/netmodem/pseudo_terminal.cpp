// Opening the pseudo-terminal pair of netmodem.
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace netmodem {

// Opens the master, then the slave by the name the master gives, and makes the line raw. The
// descriptors are stored last, so a failure on the way leaves both members at -1 and error_ filled
// in. The destructor closes what was stored, and rate() asks the slave descriptor, giving 0 when
// there is no pair.
PseudoTerminal::PseudoTerminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return;
    }
    const char* name = ::ptsname(master);
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    if (slave < 0) {
        // The text is built before the close, which could change errno.
        error_ = std::string("cannot open the pseudo-terminal's slave: ") + std::strerror(errno);
        ::close(master);
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

std::uint32_t PseudoTerminal::rate() const { return slave_ >= 0 ? SlaveRate(slave_) : 0; }

}  // namespace netmodem
