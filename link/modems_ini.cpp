// MODEMS.INI: the speed value's reading, the keys written at close, and the
// catalogue of modem types that a first run writes.
#include <array>

#include "link/link.h"
#include "link/link_internal.h"
#include "link/modems_ini.h"
#include "platform/comm.h"
#include "platform/profile.h"
#include "protocol/packet_decode.h"

namespace line {

std::uint16_t SpeedCodeFromText(const std::string& text) {
    // Blanks, an optional sign and the digits, as a signed 16-bit number.
    return static_cast<std::uint16_t>(protocol::NumberFromField(text));
}

namespace {

constexpr std::array<ModemType, 3> kFirstRunTypes = {{
    {kNullModem, "", "", "", ""},
    {"Hayes Compatible", "ATZ", "ATDT", "S0=1", "ATH0"},
    // Factory settings, no echo, word results, every result code; answers at the first ring.
    {"Internet Modem", "AT&FE0V1X4", "ATDT", "S0=1", "ATH0"},
}};

}  // namespace

std::span<const ModemType> FirstRunModemTypes() { return kFirstRunTypes; }

bool WriteFirstRunModemsIni(const std::string& path) {
    bool written = true;
    for (const ModemType& type : kFirstRunTypes)
        written &= platform::WritePrivateProfileString("ModemTypes", ModemSectionName(type.name), "", path);
    for (const ModemType& type : kFirstRunTypes) {
        const std::string section = ModemSectionName(type.name);
        written &= platform::WritePrivateProfileString(section, "Name", type.name, path);
        const std::pair<const char*, const char*> keys[] = {
            {"Init", type.init}, {"Prefix", type.prefix}, {"Suffix", type.suffix}, {"Hangup", type.hangup}};
        for (const auto& [key, value] : keys)
            if (*value) written &= platform::WritePrivateProfileString(section, key, value, path);
    }
    return written;
}

ModemsIniStart ReadModemsIniStart(const std::string& path) {
    ModemsIniStart s;
    s.portNum = platform::GetPrivateProfileString("Ports", "PortNum", "COM1", 24, path);
    s.portSet = SpeedCodeFromText(platform::GetPrivateProfileString("Ports", "PortSet", "2400", 24, path));
    s.modemName = platform::GetPrivateProfileString("Modems", "Default Modem", kNullModem, 127, path);
    s.init = platform::GetPrivateProfileString("Modems", "Default Init", "", 49, path);
    s.prefix = platform::GetPrivateProfileString("Modems", "Default Prefix", "", 24, path);
    s.suffix = platform::GetPrivateProfileString("Modems", "Default Suffix", "", 24, path);
    s.hangup = platform::GetPrivateProfileString("Modems", "Default Hangup", "", 24, path);
    return s;
}

void SaveModemSettings() {
    const auto& link = Link();
    const std::string path = Text(link.modemsPath);
    auto writeIfChanged = [&](const char* section, const char* key, const std::string& fallback,
                              const std::string& value) {
        if (platform::GetPrivateProfileString(section, key, fallback, 127, path) != value)
            platform::WritePrivateProfileString(section, key, value, path);
    };

    const std::string port = PortName(link.portChoice);
    if (!port.empty()) {
        if (platform::GetPrivateProfileString("Ports", "PortNum", "COM1", 24, path) != port)
            platform::WritePrivateProfileString("Ports", "PortNum", port, path);
    }
    // A speed of 0 means the port was never set up this run (it could not be opened):
    // the stored speed is the user's and stays, as the port's name does.
    const std::uint16_t baud = platform::DcbFromBytes(link.portState).baudRate;
    const std::string stored = platform::GetPrivateProfileString("Ports", "PortSet", "2400", 24, path);
    if (baud != 0 && SpeedCodeFromText(stored) != baud)
        platform::WritePrivateProfileInt("Ports", "PortSet", static_cast<std::int16_t>(baud), path);

    writeIfChanged("Modems", "Default Modem", kNullModem, Text(link.modemName));
    writeIfChanged("Modems", "Default Init", "", Text(link.initString));
    writeIfChanged("Modems", "Default Prefix", "", Text(link.dialPrefix));
    writeIfChanged("Modems", "Default Suffix", "", Text(link.answerSuffix));
    writeIfChanged("Modems", "Default Hangup", "", Text(link.hangupString));
}

}  // namespace line
