// The entries of the transfer component. The protocol is our own code over the
// program's comm layer: the port is already open in the program (and may be an
// in-memory line), so no outside transfer program could take the device over.
#include "components/filepass/filepass.h"
#include "components/filepass/file_transfer.h"
#include "platform/comm.h"

namespace {

std::int16_t Result(filepass::Outcome outcome) { return static_cast<std::int16_t>(outcome); }

int PortOf(const line::LinkConfig* link) { return link ? line::PortId(*link) : 0xFF; }

// The port's device: the internet modem (a device "modem:...") has no rate of its own.
bool OverInternetModem(int port) {
    return platform::GetCommDevice("COM" + std::to_string(port + 1)).rfind("modem:", 0) == 0;
}

filepass::zmodem::LineInfo Line(const line::LinkConfig& link) {
    filepass::zmodem::LineInfo line;
    line.bitsPerSecond = platform::BaudRateOf(platform::DcbFromBytes(link.portState).baudRate);
    line.unpaced = OverInternetModem(line::PortId(link));
    return line;
}

}  // namespace

FILEPASS_EXPORT std::int16_t FT_Transmit(line::LinkConfig* link, const char* fileName, const char* fileTitle,
                                         platform::Hwnd owner) {
    const int port = PortOf(link);
    if (port == 0xFF || !fileName || !fileTitle || !*fileName || !*fileTitle)
        return Result(filepass::Outcome::LineFailure);
    filepass::FileSender sender(port, fileName, fileTitle, Line(*link));
    return Result(filepass::RunWithProgress(sender, owner, std::string("Sending ") + fileTitle));
}

FILEPASS_EXPORT std::int16_t FT_Receive(line::LinkConfig* link, const char* targetPath, const char* targetName,
                                        platform::Hwnd owner) {
    const int port = PortOf(link);
    if (port == 0xFF || !targetPath || !*targetPath) return Result(filepass::Outcome::LineFailure);
    filepass::zmodem::ReceiveOptions options;
    // Over the internet modem the caller may be anyone: the user says whether the file comes.
    if (OverInternetModem(port)) options.accept = filepass::AskToTakeOffer;
    filepass::FileReceiver receiver(port, targetPath, options);
    const std::string name = targetName && *targetName ? targetName : targetPath;
    return Result(filepass::RunWithProgress(receiver, owner, "Receiving " + name));
}
