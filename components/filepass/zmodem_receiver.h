// ZMODEM's receiving side of one file. ZRINIT tells the sender what this side can do
// (full duplex, overlapped writing, CRC-32, and a buffer size: 0 lets it stream, and
// to a sender of ours that data may come raw but for ZDLE: kTakesRaw); the
// offer (ZFILE) is answered with the position to send from (ZRPOS) or refused
// (ZSKIP). Each checked subpacket is written as it comes; a damaged one, a lost one or
// silence is answered with a ZRPOS for the first byte this side does not have, and
// what the sender still had on the way is let pass until it starts again there. ZEOF
// at the position reached ends the file (ZRINIT), ZFIN the session (ZFIN, "OO").
//
// The file is written beside the target and takes its place once whole. When a
// transfer of the same offer broke off before, the part it left is checked against
// the sender's file (ZCRC for its length, answered with the CRC-32 of the sender's
// first bytes) and the transfer goes on from its end; the whole file's CRC-32 is
// asked for as well and checked at the end.
#pragma once

#include <cstdint>
#include <string>

#include "components/filepass/offer.h"
#include "components/filepass/partial_file.h"
#include "components/filepass/transfer.h"
#include "components/filepass/zmodem_frames.h"
#include "platform/files.h"

namespace filepass::zmodem {

struct ReceiveOptions {
    bool crc32 = true;                 // ask for CRC-32 (false: the sender uses CRC-16)
    std::uint16_t bufferSize = 0;      // 0: the sender streams; else it stops every so many bytes
    bool escapeControls = false;       // ask for every control character escaped (a line that eats them)
    bool takeRaw = true;               // say that CRC-32 data may come raw but for ZDLE (kTakesRaw)
    AcceptOffer accept;                // asked about the offer; empty: taken
};

// How long the receiver lets the line be silent before it asks again, and how many
// damaged frames in a row (without a byte of progress) it stands.
inline constexpr std::uint32_t kSilenceBeforeAsking = 3000;
inline constexpr int kMostErrors = 20;

// The ZRINIT this side sends.
Bytes InitFrame(const ReceiveOptions& options);
// Whether that ZRINIT offers raw data (taken raw by the decoder then).
bool OffersRaw(const ReceiveOptions& options);

class Receiver final : public Transfer {
public:
    Receiver(int port, std::string targetPath, ReceiveOptions options = {});
    // Taking over from a receiver that said ZRINIT already and read the header first
    // (its subpacket may follow) with decoder.
    Receiver(Wire& wire, std::string targetPath, ReceiveOptions options, Decoder decoder, const Header& first);

private:
    enum class Stage { WaitFile, CheckPart, CheckWhole, Data, WaitFin, Refused, Over };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onHeader(const Header& h, std::uint32_t now);
    void onData(std::uint8_t end, std::uint32_t now);
    void onDamage(std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void onOffer(std::uint32_t now);
    void onEof(std::uint32_t position, std::uint32_t now);
    void onCrc(std::uint32_t crc, std::uint32_t now);
    // Data from `from` on (0: the whole file), asked for with ZRPOS.
    void takeFrom(std::uint64_t from, std::uint32_t now);
    void askFrom(std::uint32_t now);
    void sendHex(const Header& h);
    void sendInit(std::uint32_t now);
    // Ends without the file; the part stays for a later transfer unless it is of no use.
    void fail(Outcome outcome, bool tellPeer, bool keepPart = true);

    std::string target_;
    ReceiveOptions options_;
    std::optional<PartialFile> part_;
    Decoder decoder_;
    Encoder encoder_;
    std::optional<Header> first_;
    Stage stage_ = Stage::WaitFile;
    std::uint8_t awaiting_ = 0xFF;     // the header whose subpackets are being read
    bool dataOk_ = false;              // subpackets at our position are coming
    std::uint64_t position_ = 0;
    std::uint64_t resumeAt_ = 0;                 // the length of the part being checked
    std::optional<std::uint32_t> partCrc_;       // this side's CRC-32 of it
    std::optional<std::uint32_t> wholeCrc_;      // the sender's, of the whole file (when resumed)
    Outcome endOutcome_ = Outcome::Complete;   // of a session that is only being ended
    std::uint32_t lastByte_ = 0;
    std::uint32_t lastAsked_ = 0;
    int errors_ = 0;
    int tries_ = 0;
    Bytes out_;
};

}  // namespace filepass::zmodem
