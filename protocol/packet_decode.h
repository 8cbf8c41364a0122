// Turning one received packet into what it asks of the main window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

struct RemoteAction {
    enum class Kind {
        Drop,            // damaged, refused or outside the table: nothing happens
        Command,         // WM_COMMAND id with a payload block (values or name) or none
        SystemCommand,   // WM_SYSCOMMAND id
        HangUp,          // the peer hangs up (code 107)
        WindowState,     // command 110 with the address of the state byte
    };
    Kind kind = Kind::Drop;
    std::uint16_t id = 0;
    std::vector<std::int16_t> values;   // the payload block's 16-bit values, in packet order
    std::string name;                   // commands 74 and 103: a bare file name
    bool hasName = false;
    std::size_t stateOffset = 0;        // WindowState: the state byte's place in the packet
};

// Decodes one whole packet (start byte, code, length and payload, exactly).
RemoteAction DecodePeerPacket(std::span<const std::uint8_t> packet);

// A number field's value: optional blanks and sign, then the decimal digits up to
// the first other character, taken as a signed 16-bit value.
std::int16_t NumberFromField(std::string_view text);

// True for a file's bare name and extension: no drive, directory, "..", or control
// characters. Only such names from the peer are ever looked up or written.
bool IsBareFileName(std::string_view name);

}  // namespace protocol
