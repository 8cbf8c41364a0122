// YMODEM batch transfer of one file: block 0 with the file's name and size,
// 1024-byte data blocks (128 for a short tail) with CRC-16, the EOT handshake and
// the empty block 0 that ends the batch, CAN CAN to cancel. The component speaks it
// with peers that know no ZMODEM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "components/filepass/crc.h"
#include "components/filepass/offer.h"
#include "components/filepass/partial_file.h"
#include "components/filepass/transfer.h"
#include "platform/files.h"

namespace filepass {

// Protocol times in milliseconds and retry limits.
inline constexpr std::uint32_t kSenderStartWait = kFirstAnswerLimit;   // for the first 'C'
inline constexpr std::uint32_t kAnswerWait = 3000;         // for an answer once a frame is through
inline constexpr std::uint32_t kEndAnswerWait = 1000;      // for the answer to the batch's end
inline constexpr std::uint32_t kPromptAgain = kAnswerWait; // silence before a receiver asks again
inline constexpr std::uint32_t kStartInterval = 3000;      // between the receiver's 'C's
inline constexpr int kStartTries = 10;                     // 'C's before the receiver gives up
inline constexpr std::uint32_t kByteWait = kQuietBeforeEnd;   // between two bytes of one block
inline constexpr int kMaxRetries = 10;

// The line bytes of the protocol.
inline constexpr std::uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, BS = 0x08, NAK = 0x15,
                              CAN = 0x18, CRC_START = 'C', PAD = 0x1A;

// Sends the file at path (opened as given) under the name `name`; bitsPerSecond
// (0 when unknown) tells how long a block takes before its answer can come.
class Sender final : public Transfer {
public:
    Sender(int port, std::string path, std::string name, std::uint32_t bitsPerSecond = 0);
    Sender(Wire& wire, std::string path, std::string name, std::uint32_t bitsPerSecond);

private:
    enum class Stage { WaitStart, WaitHeaderAck, WaitDataStart, WaitBlockAck, WaitEotAck, WaitEndStart, WaitEndAck };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onReply(std::uint8_t byte, std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void sendHeader(std::uint32_t now);
    void sendNextData(std::uint32_t now);
    void sendEnd(std::uint32_t now);
    // Puts frame_ on the line and waits for its answer.
    void sendFrame(Stage next, std::uint32_t now, std::uint32_t answerWait = kAnswerWait);
    // The last frame again after a NAK.
    void resend(std::uint32_t now);
    void advance(Stage stage, std::uint32_t now);
    bool peerCancels(std::uint8_t byte);

    std::string path_;
    std::string name_;
    std::uint32_t bitsPerSecond_;
    platform::File file_;
    Stage stage_ = Stage::WaitStart;
    std::vector<std::uint8_t> frame_;   // the last block or EOT sent, for a resend
    std::size_t frameData_ = 0;         // file bytes in that block
    std::uint8_t number_ = 0;
    std::uint32_t deadline_ = 0;
    std::uint32_t answerWait_ = kAnswerWait;
    int retries_ = 0;
    bool lastWasCan_ = false;
    bool offerAnswered_ = false;   // block 0 was taken
};

// Receives one file for targetPath: written beside it, it takes the target's place
// once whole (a part left by a transfer that broke off stays there). promptFirst:
// the receiver asks for the batch itself (false when block 0 is on its way already);
// accept is asked about the offer in block 0 (refused: CAN CAN).
class Receiver final : public Transfer {
public:
    Receiver(int port, std::string targetPath);
    Receiver(Wire& wire, std::string targetPath, bool promptFirst, AcceptOffer accept);

private:
    enum class Stage { Start, Data, End };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onByte(std::uint8_t byte, std::uint32_t now);
    void onBlock(std::uint32_t now);
    void onHeader(std::span<const std::uint8_t> data, std::uint32_t now);
    void onData(std::uint8_t number, std::span<const std::uint8_t> data, std::uint32_t now);
    void onEot(std::uint32_t now);
    void damaged(std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void prompt(std::uint8_t byte, std::uint32_t now);
    // Ends the transfer; a part that is of no use to a later one is removed.
    void end(Outcome outcome, bool tellPeer, bool keepPart = true);
    // Follows the cancel sequence through the bytes: CANs (with the backspaces that
    // may follow them) as the last bytes before the line fell quiet are the peer's cancel.
    void watchCancel(std::uint8_t byte);
    bool endedWithCancel() const { return canRun_ >= 2; }

    std::string target_;
    bool promptFirst_ = true;
    AcceptOffer accept_;
    std::optional<PartialFile> part_;
    Stage stage_ = Stage::Start;
    std::vector<std::uint8_t> block_;   // the block being read, from its number on
    std::size_t blockSize_ = 0;         // bytes still to come after the mark: 0 when none is being read
    bool purging_ = false;              // after a damaged block: waits for the line to fall quiet
    bool sizeKnown_ = false;
    bool eotSeen_ = false;
    bool dataBegun_ = false;            // a data block was taken (block numbers wrap after 255)
    bool lastWasCan_ = false;
    int canRun_ = 0;                    // CANs in the last run, while only backspaces followed
    std::uint8_t expected_ = 1;
    std::uint32_t lastByte_ = 0;
    std::uint32_t lastPrompt_ = 0;
    int prompts_ = 0;
    int errors_ = 0;
};

}  // namespace filepass
