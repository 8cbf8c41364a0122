// Sending a file: the file-open dialog, the name to the peer (packet 103), then the
// component's "FT_Transmit".
#include <string>

#include "protocol/peer_packets.h"
#include "transfer/component.h"
#include "transfer/file_dialogs.h"
#include "transfer/transfer.h"

namespace transfer {

namespace {

constexpr app::ErrorCode kTransmitEntryMissing = 48;
constexpr std::uint16_t kFileOfferPacket = 103;

}  // namespace

void TransmitFile(platform::Hwnd mainWindow) {
    TransferComponent component("FT_Transmit", kTransmitEntryMissing);
    if (!component) return;
    std::string name;
    std::string title;
    if (!AskFileToSend(mainWindow, name, title)) return;
    // The packet leaves the short name in place, which the current directory resolves.
    protocol::PacketData offer;
    offer.path = &name;
    protocol::SendPeerPacket(kFileOfferPacket, offer);
    ReportTransferResult(component.call(mainWindow, name.c_str(), title.c_str()), TransferSubject{true, name});
}

}  // namespace transfer
