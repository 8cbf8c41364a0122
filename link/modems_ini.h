// MODEMS.INI as the link reads it at start.
#pragma once

#include <cstdint>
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

}  // namespace line
