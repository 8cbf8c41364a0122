// ZMODEM's receiving side of one file. ZRINIT tells the sender what this side can do
// (full duplex, overlapped writing, CRC-32, and a buffer size: 0 lets it stream); the
// offer (ZFILE) is answered with the position to send from (ZRPOS) or refused
// (ZSKIP). Each checked subpacket is written as it comes; a damaged one, a lost one or
// silence is answered with a ZRPOS for the first byte this side does not have, and
// what the sender still had on the way is let pass until it starts again there. ZEOF
// at the position reached ends the file (ZRINIT), ZFIN the session (ZFIN, "OO").
#pragma once

#include <cstdint>
#include <string>

#include "components/filepass/offer.h"
#include "components/filepass/transfer.h"
#include "components/filepass/zmodem_frames.h"
#include "platform/files.h"

namespace filepass::zmodem {

struct ReceiveOptions {
    bool crc32 = true;                 // ask for CRC-32 (false: the sender uses CRC-16)
    std::uint16_t bufferSize = 0;      // 0: the sender streams; else it stops every so many bytes
    bool escapeControls = false;       // ask for every control character escaped (a line that eats them)
    AcceptOffer accept;                // asked about the offer; empty: taken
};

// How long the receiver lets the line be silent before it asks again, and how many
// damaged frames in a row (without a byte of progress) it stands.
inline constexpr std::uint32_t kSilenceBeforeAsking = 3000;
inline constexpr int kMostErrors = 20;

// The ZRINIT this side sends.
Bytes InitFrame(const ReceiveOptions& options);

class Receiver final : public Transfer {
public:
    Receiver(int port, std::string targetPath, ReceiveOptions options = {});
    // Taking over from a receiver that said ZRINIT already and read the header first
    // (its subpacket may follow) with decoder.
    Receiver(Wire& wire, std::string targetPath, ReceiveOptions options, Decoder decoder, const Header& first);

private:
    enum class Stage { WaitFile, Data, WaitFin, Refused, Over };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onHeader(const Header& h, std::uint32_t now);
    void onData(std::uint8_t end, std::uint32_t now);
    void onDamage(std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void onOffer(std::uint32_t now);
    void onEof(std::uint32_t position, std::uint32_t now);
    void askFrom(std::uint32_t now);
    void sendHex(const Header& h);
    void sendInit(std::uint32_t now);
    // Ends without the file.
    void fail(Outcome outcome, bool tellPeer);

    std::string target_;
    ReceiveOptions options_;
    platform::File file_;
    Decoder decoder_;
    Encoder encoder_;
    std::optional<Header> first_;
    Stage stage_ = Stage::WaitFile;
    std::uint8_t awaiting_ = 0xFF;     // the header whose subpackets are being read
    bool dataOk_ = false;              // subpackets at our position are coming
    std::uint64_t position_ = 0;
    Outcome endOutcome_ = Outcome::Complete;   // of a session that is only being ended
    std::uint32_t lastByte_ = 0;
    std::uint32_t lastAsked_ = 0;
    int errors_ = 0;
    int tries_ = 0;
    Bytes out_;
};

}  // namespace filepass::zmodem
