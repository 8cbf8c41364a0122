// ZMODEM's sending side of one file. The file is offered with ZFILE (name, size,
// time); its data goes from the position the receiver asks for (ZRPOS) in a ZDATA
// frame of subpackets that follow one another without a stop (ZCRCG). Now and then
// a subpacket asks for a ZACK (ZCRCQ), and the sender never runs more than a window
// ahead of what the receiver has confirmed, so a silent receiver is noticed and a
// ZRPOS (the receiver's word for "from here again") costs at most a window; a full
// window that stays unanswered goes again from what was confirmed. ZEOF
// ends the file, ZFIN and "OO" the session. A receiver that asks for the CRC-32 of
// the file's first bytes (ZCRC, to resume) is answered. To a receiver of ours that
// says it takes data raw (kTakesRaw) only ZDLE is escaped in the data, until that
// receiver asks for one place a third time.
#pragma once

#include <cstdint>
#include <string>

#include "components/filepass/transfer.h"
#include "components/filepass/zmodem_frames.h"
#include "platform/files.h"

namespace filepass::zmodem {

// What the sender knows of its line.
struct LineInfo {
    std::uint32_t bitsPerSecond = 0;   // 0: not known (an in-memory line)
    bool unpaced = false;              // the rate says nothing (the internet modem)
};

// Subpacket sizes: the sender starts small, grows on a clean line and halves at each ZRPOS.
inline constexpr std::size_t kFirstSubpacket = 1024;
inline constexpr std::size_t kLeastSubpacket = 256;
// How far ahead of the receiver the sender may run: two seconds of the line, within bounds.
inline constexpr std::uint32_t kWindowMs = 2000;
inline constexpr std::size_t kLeastWindow = 4096;
inline constexpr std::size_t kUnknownLineWindow = 64 * 1024;
inline constexpr std::size_t kUnpacedWindow = 1024 * 1024;
// The margin for an answer once what it answers is through; how often the offer is
// made again while the receiver decides (its user may be asked); the session's end.
inline constexpr std::uint32_t kAnswerMargin = 3000;
inline constexpr std::uint32_t kOfferAgain = 10000;
inline constexpr int kFinTries = 3;
// ZRPOS after ZRPOS without the receiver getting any further: the line is no use.
inline constexpr int kMostRestarts = 20;
// The times the receiver asks for one place before the data is escaped in full again.
inline constexpr int kRawTries = 3;

class Sender final : public Transfer {
public:
    // Sends path under name. first: the receiver's ZRINIT, when it was read already.
    Sender(int port, std::string path, std::string name, LineInfo line = {});
    Sender(Wire& wire, std::string path, std::string name, LineInfo line, const Header* first);

private:
    enum class Stage { WaitInit, WaitFileAnswer, Streaming, WaitSegmentAck, WaitEofAnswer, WaitFin };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onHeader(const Header& h, std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void takeInit(const Header& h);
    void sendOffer(std::uint32_t now);
    void restartAt(std::uint32_t position, std::uint32_t now);
    void acknowledged(std::uint32_t position, std::uint32_t now);
    void stream(std::uint32_t now);
    void sendFin(std::uint32_t now);
    void answerCrc(std::uint32_t count);
    void send(const Bytes& bytes);
    // The time the bytes not yet confirmed need to reach the receiver, and a margin for its answer.
    std::uint32_t answerWait() const;
    Check check() const { return crc32_ ? Check::Crc32 : Check::Crc16; }

    std::string path_;
    std::string name_;
    LineInfo line_;
    platform::File file_;
    std::uint64_t modified_ = 0;
    Stage stage_ = Stage::WaitInit;
    Decoder decoder_;
    Encoder encoder_;
    std::optional<Header> first_;
    bool crc32_ = true;
    std::size_t segment_ = 0;       // the receiver's buffer: a ZCRCW and a ZACK after each (0: none)
    std::size_t window_ = kUnknownLineWindow;
    std::size_t subpacket_ = kFirstSubpacket;
    std::uint64_t position_ = 0;    // the next byte of the file to send
    std::uint64_t confirmed_ = 0;   // what the receiver has confirmed it holds
    std::uint64_t askedAt_ = 0;     // where the last ZACK was asked for
    std::uint64_t segmentStart_ = 0;
    std::uint64_t cleanSince_ = 0;  // where the line was last found damaging
    bool frameOpen_ = false;        // a ZDATA header went out and its subpackets follow
    bool flushed_ = false;          // output was discarded since the last ZDATA header
    bool windowFull_ = false;       // the sender waits for the receiver to confirm, until windowDue_
    std::uint32_t windowDue_ = 0;
    bool refused_ = false;
    Bytes out_;
    Bytes chunk_;
    std::uint32_t deadline_ = 0;
    int tries_ = 0;
    int restarts_ = 0;              // ZRPOS without progress in between
    std::uint32_t lastRestart_ = 0;
    std::uint64_t restartPlace_ = ~0ULL;   // where the last ZRPOS asked from, and how often in a row
    int placeAsked_ = 0;
};

}  // namespace filepass::zmodem
