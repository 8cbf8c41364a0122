// The serial line and the modem: opening the port, modem set-up and
// initialisation, dialling, answering, hanging up, and MODEMS.INI.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace line {

// Port and notifications.
bool OpenLinkPort(std::uint16_t portChoice);     // the Id is stored in the port state
bool ArmPortNotifications(int port, platform::Hwnd window);
bool MutePortNotifications(int port);
// True between MutePortNotifications and the next ArmPortNotifications: a dialog of
// the link reads the port itself, so the main window leaves received bytes alone.
bool PortNotificationsMuted();
// Closes the port and falls back to "Null Modem" with empty strings.
void FallBackToNullModem();
// The event part of WM_COMMNOTIFY: line errors are cleared, a loss of carrier while
// connected ends the link (RemoteHangUp); a carrier that rose does not.
void HandlePortEvents(platform::Hwnd mainWindow);

// Start-up set-up from MODEMS.INI (port, speed, modem type) and initialisation.
int SetUpDefaultModem(platform::Hwnd owner);
// Writes the [Ports] and [Modems] keys of MODEMS.INI that changed.
void SaveModemSettings();
// A first run, when no MODEMS.INI was found: writes a new one at path that holds the
// catalogue of modem types (modems_ini.h); false when it could not be written.
bool WriteFirstRunModemsIni(const std::string& path);
// The modem exchange: sends init + suffix + CR and waits up to 6000 ms for the
// answer. 0 "OK\r\n", 1 "ERROR\r\n" (or nothing to send, or no memory), 2 no answer.
int RunModemInit(platform::Hwnd window, const std::string& init, const std::string& suffix);
// One byte from the port: 1 when a byte was read into byte, 0 when none waited or
// the read failed.
int ReadModemByte(int port, std::uint8_t& byte);

// Command 84 between its guard and the packets sent after connecting.
void Dial(platform::Hwnd mainWindow);
// The receive part of a port notification while no link is up: reads what waits and
// opens the incoming-call dialog when it can begin a call (call_start.h).
void NoticeBytesWhileUnconnected(platform::Hwnd mainWindow);
// Hanging up: the local command (85, close while connected) and the peer's.
void HangUpCall(platform::Hwnd window);
void RemoteHangUp(platform::Hwnd window);
// Shows caption and text for 3000 ms (dialog 70).
void TimedMessage(platform::Hwnd owner, const char* caption, const char* text);
// Runs the Communications Setup dialog (command 23, after its guard).
void RunCommSetupDialog(platform::Hwnd mainWindow);

// Registers the dialog templates of the link (65 to 71) with the platform.
void RegisterLinkDialogs();

}  // namespace line
