// The link at a glance: the status line of the main window says whether a call is
// up, over which port, device and modem type, and which file is crossing. The link
// and the transfer refresh it whenever they hand the port back to the main window,
// which is how every call, answer, hang-up (either side's) and transfer ends.
#pragma once

#include <string>

namespace app {

// What the status line says now.
std::string LinkSignText();
// Brings the main window's status line up to date (nothing before it exists).
void RefreshLinkSign();

}  // namespace app
