// MODEMS.INI as the link reads it at start, and the catalogue a first run writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace line {

// The [Ports] and [Modems] keys of the start-up set-up, each cut to its room.
struct ModemsIniStart {
    std::string portNum;
    std::uint16_t portSet = 0;   // the SpeedCode as stored (a signed number taken as 16 bits)
    std::string modemName;
    std::string init;
    std::string prefix;
    std::string suffix;
    std::string hangup;
};
ModemsIniStart ReadModemsIniStart(const std::string& path);

// A "PortSet" text as the SpeedCode it stands for: optional blanks and sign, then the
// decimal digits up to the first other character (0 without digits).
std::uint16_t SpeedCodeFromText(const std::string& text);

// A modem type of the catalogue: its display name and its four command strings.
struct ModemType {
    const char* name;
    const char* init;
    const char* prefix;
    const char* suffix;
    const char* hangup;
};

// The types a first run puts in a new MODEMS.INI: a cable ("Null Modem"), a Hayes
// modem on a telephone line, and the internet modem of the comm layer (a "modem:"
// device in [Devices]), which dials host addresses and directory numbers over TCP.
std::span<const ModemType> FirstRunModemTypes();

}  // namespace line
