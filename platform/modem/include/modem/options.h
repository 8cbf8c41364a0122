// The settings of one internet modem: where it listens for calls, who may call it,
// and where its dialling directory lies. In MODEMS.INI they follow "modem:" in the
// section [Devices], separated by blanks:
//   COM2=modem: listen=[ADDR:]PORT allow=ADDR[/BITS],ADDR... directory=PATH
// The stand-alone netmodem takes the same values as command-line options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modem/dial_string.h"

namespace modem {

// Callers from this network may call: an IPv4 or IPv6 address and the count of its
// leading bits that must match (32 or 128 for one address).
struct AllowRule {
    std::string address;
    int bits = 0;
};

struct ModemOptions {
    // Listening only when given; the address defaults to 0.0.0.0 (every IPv4 address).
    std::optional<Address> listen;
    // Empty: anyone may call.
    std::vector<AllowRule> allow;
    // The dialling directory (dial_string.h), looked up at each dial.
    std::string directory = "Modemdir.txt";
};

// "PORT", "ADDR:PORT", "[V6ADDR]:PORT" or "ADDR" (port 6400); ADDR is an address of
// this machine, not a name. false, with a sentence saying what is wrong, otherwise.
bool ParseListen(std::string_view text, Address& listen, std::string& error);
// "ADDR[/BITS],ADDR[/BITS]..." appended to rules.
bool ParseAllow(std::string_view text, std::vector<AllowRule>& rules, std::string& error);
// The text after "modem:"; empty text is a modem that only dials.
bool ParseModemOptions(std::string_view text, ModemOptions& options, std::string& error);

}  // namespace modem
