// Command 23: the Communications Setup dialog (65) with the Modem Settings dialog
// (66) belongs to the modem set-up, which is not built yet; until it is, the port,
// speed and modem type are chosen in MODEMS.INI.
#include "link/link.h"

namespace line {

void RunCommSetupDialog(platform::Hwnd) {}

}  // namespace line
