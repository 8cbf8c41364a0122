// Opening the link's port, arming and muting its notifications, and the fallback
// to "Null Modem" after a port failure.
#include "app/errors.h"
#include "app/link_sign.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/comm.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace line {

namespace {

constexpr std::uint16_t kQueueBytes = 4096;
constexpr int kReceiveThreshold = 10;
bool muted = false;

// COM1..COM4 may name their devices in the section [Devices] of MODEMS.INI; a port
// without a key keeps its device (by default /dev/ttyS0 to /dev/ttyS3).
void MapPortDevices() {
    const std::string path = Text(Link().modemsPath);
    if (path.empty()) return;
    for (std::uint16_t choice = kFirstPortChoice; choice <= kLastPortChoice; ++choice) {
        const std::string name = PortName(choice);
        const std::string device = platform::GetPrivateProfileString("Devices", name, "", 255, path);
        if (!device.empty()) platform::SetCommDevice(name, device);
    }
}

}  // namespace

bool OpenLinkPort(std::uint16_t portChoice) {
    auto& link = Link();
    platform::Dcb dcb = platform::DcbFromBytes(link.portState);
    if (dcb.id != 0xFF) platform::CloseComm(dcb.id);
    MapPortDevices();
    const std::string name = PortName(portChoice);
    const int id = name.empty() ? -1 : platform::OpenComm(name, kQueueBytes, kQueueBytes);
    dcb.id = id < 0 ? 0xFF : static_cast<std::uint8_t>(id);
    dcb.byteSize = 8;
    dcb.parity = 0;
    dcb.stopBits = 0;
    platform::DcbToBytes(dcb, link.portState);
    return id >= 0;
}

bool ArmPortNotifications(int port, platform::Hwnd window) {
    platform::SetCommEventMask(port, 0xFFFF);
    const bool ok = platform::EnableCommNotification(port, window, kReceiveThreshold, 0);
    muted = false;
    app::RefreshLinkSign();   // every call, answer, hang-up and transfer ends here
    return ok;
}

bool MutePortNotifications(int port) {
    muted = true;
    ForgetBytesWhileUnconnected();
    return platform::EnableCommNotification(port, app::State().mainWindow, -1, -1);
}

bool PortNotificationsMuted() { return muted; }

void FallBackToNullModem() {
    auto& link = Link();
    if (LinkPort() != 0xFF) platform::CloseComm(LinkPort());
    link.portState[0] = 0xFF;
    link.portChoice = kFirstPortChoice;
    SetText(link.modemName, kNullModem);
    SetText(link.initString, "");
    SetText(link.dialPrefix, "");
    SetText(link.answerSuffix, "");
    SetText(link.hangupString, "");
    muted = false;
    app::RefreshLinkSign();
}

}  // namespace line
