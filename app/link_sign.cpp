// The link at a glance: the text of the main window's status line.
#include "app/link_sign.h"

#include <cstring>
#include <string>

#include "app/state.h"
#include "link/link_config.h"
#include "platform/window.h"

namespace app {
namespace {

// The scan stops at the first zero or after room characters, so a field filled to its last byte
// without a terminator is not read past its end.
std::string Text(const char* field, std::size_t room) { return std::string(field, strnlen(field, room)); }

// Choices 107 to 110 become COM1 to COM4, so 109 gives "COM3"; any other choice gives an empty
// text.
std::string PortText(const line::LinkConfig& link) {
    if (link.portChoice < 107 || link.portChoice > 110) return {};
    return "COM" + std::to_string(link.portChoice - 106);
}

}  // namespace

std::string LinkSignText() {
    const AppState& s = State();
    const line::LinkConfig& link = s.linkConfig;
    const std::string modem = Text(link.modemName, sizeof link.modemName);
    // Tested before the rest, because without a port neither the call state nor the modem type is
    // worth showing.
    if (line::PortId(link) == 0xFF)
        return "No port open - choose one in Communications > Modem Setup";
    std::string text = link.connected ? "In a call over " : "Not connected - ";
    text += PortText(link) + ", " + (modem.empty() ? std::string("no modem type") : modem);
    // A file still crossing takes precedence over the outcome of the last one, and neither shows
    // outside a call.
    if (link.connected && !s.transferFile.empty())
        text += std::string(s.transferSending ? " - sending " : " - receiving ") + s.transferFile;
    else if (link.connected && !s.transferOutcome.empty())
        text += " - " + s.transferOutcome;
    return text;
}

void RefreshLinkSign() {
    // A call's last transfer is told until the call ends.
    if (!State().linkConfig.connected) State().transferOutcome.clear();
    // The handle is 0 until OnCreate stores it and again after OnDestroy, so a refresh at those
    // times changes no window.
    const platform::Hwnd window = State().mainWindow;
    if (window && platform::IsWindow(window)) platform::SetWindowStatusText(window, LinkSignText());
}

}  // namespace app
