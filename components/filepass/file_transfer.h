// The component's two sides: ZMODEM first, YMODEM with a peer that knows only it,
// told apart by what the peer says, with no setting for the user.
//
// The sender says nothing until the receiver does: its ZRINIT starts ZMODEM, its 'C'
// YMODEM. The receiver offers ZMODEM (ZRINIT) and, when no ZMODEM sender has spoken
// after a moment, asks for YMODEM ('C') as well; the first frame that the sender then
// sends (a ZMODEM header, or a YMODEM block 0 whose check holds) settles it.
#pragma once

#include <string>
#include <vector>

#include "components/filepass/transfer.h"
#include "components/filepass/ymodem.h"
#include "components/filepass/zmodem_frames.h"
#include "components/filepass/zmodem_receiver.h"
#include "components/filepass/zmodem_sender.h"

namespace filepass {

// How long the receiver waits for a ZMODEM sender before it asks for YMODEM too, and
// how often it asks again.
inline constexpr std::uint32_t kYmodemAfter = 2000;
inline constexpr std::uint32_t kAskAgain = 3000;

class FileSender final : public Transfer {
public:
    FileSender(int port, std::string path, std::string name, zmodem::LineInfo line = {});

private:
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;

    std::string path_;
    std::string name_;
    zmodem::LineInfo line_;
    zmodem::Decoder decoder_;
    std::uint8_t last_ = 0;
};

class FileReceiver final : public Transfer {
public:
    FileReceiver(int port, std::string targetPath, zmodem::ReceiveOptions options = {});

private:
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    // A YMODEM block 0 being gathered from the sender's bytes: true when it is one.
    bool gatherBlockZero(std::uint8_t byte);

    std::string target_;
    zmodem::ReceiveOptions options_;
    zmodem::Decoder decoder_;
    std::vector<std::uint8_t> block_;
    std::size_t blockLength_ = 0;
    bool zmodemHeard_ = false;
    bool askYmodemNext_ = true;
    std::uint8_t last_ = 0;
    std::uint32_t lastAsked_ = 0;
    std::uint32_t started_ = 0;
};

}  // namespace filepass
