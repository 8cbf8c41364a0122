// The serial line and the modem: opening the port, modem set-up and
// initialisation, dialling, answering, hanging up, and MODEMS.INI.
#pragma once

#include "platform/types.h"

namespace line {

// Port and notifications.
bool OpenLinkPort(std::uint16_t portChoice);     // the Id is stored in the port state
bool ArmPortNotifications(int port, platform::Hwnd window);
bool MutePortNotifications(int port);
// Closes the port and falls back to "Null Modem" with empty strings.
void FallBackToNullModem();

// Start-up set-up from MODEMS.INI (port, speed, modem type) and initialisation.
int SetUpDefaultModem(platform::Hwnd owner);
// Writes the [Ports] and [Modems] keys of MODEMS.INI that changed.
void SaveModemSettings();

// Command 84 between its guard and the packets sent after connecting.
void Dial(platform::Hwnd mainWindow);
// The incoming-call dialog, opened by received bytes while unconnected.
void RunIncomingCallDialog(platform::Hwnd mainWindow);
// Hanging up: the local command (85, close while connected) and the peer's.
void HangUpCall(platform::Hwnd window);
void RemoteHangUp(platform::Hwnd window);
// Shows caption and text for 3000 ms (dialog 70).
void TimedMessage(platform::Hwnd owner, const char* caption, const char* text);
// Runs the Communications Setup dialog (command 23, after its guard).
void RunCommSetupDialog(platform::Hwnd mainWindow);

}  // namespace line
