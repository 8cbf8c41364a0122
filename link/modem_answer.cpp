// What a modem answers to the program's abort of a dial or an answer (a carriage
// return) and to its hang-up command: read and thrown away before the port's
// notifications are armed again, so that no "NO CARRIER" or "OK" is left lying for
// the main window to take for an incoming call.
#include <string>

#include "link/link.h"
#include "link/link_internal.h"
#include "link/modem_results.h"
#include "platform/clock.h"
#include "platform/comm.h"

namespace line {

void DiscardModemAnswer(int port, std::string_view command, std::uint32_t sentAt, std::uint32_t limitMs) {
    NumericResults numeric{std::string(command)};
    std::string verbal;
    bool answered = false;
    while (!answered && platform::GetTickCount() - sentAt <= limitMs) {
        std::uint8_t byte = 0;
        if (!ReadModemByte(port, byte)) {
            platform::PollStep();
            continue;
        }
        if (numeric.feed(byte)) {
            answered = true;
        } else if (byte == '\r' || byte == '\n') {
            answered = IsFinalVerbalResult(verbal);
            verbal.clear();
        } else if (verbal.size() < 64) {
            verbal.push_back(static_cast<char>(byte));
        }
    }
    platform::FlushComm(port, 1);
}

}  // namespace line
