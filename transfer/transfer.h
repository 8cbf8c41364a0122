// File transfer: sending a file to the peer (command 86) and receiving the file the
// peer offers (command 103), both through the transfer component.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace transfer {

// Asks for a file, tells the peer its name, and sends it.
void TransmitFile(platform::Hwnd mainWindow);
// Settles where the offered file goes (asking the user when a file of that name
// exists) and receives it there. Only a bare file name is taken.
void ReceiveFile(platform::Hwnd mainWindow, const std::string& name);
// The file name in the payload block of command 103; nothing when there is none.
std::optional<std::string> OfferedName(platform::LParam payload);

// The sending side's file-type filter back to the first (as at the start of a run).
void ResetFilterIndices();

}  // namespace transfer
