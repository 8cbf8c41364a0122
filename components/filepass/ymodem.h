// YMODEM batch transfer of one file over an open port of the platform's comm layer:
// block 0 with the file's name and size, 1024-byte data blocks (128 for a short
// tail) with CRC-16, the EOT handshake and the empty block 0 that ends the batch,
// CAN CAN to cancel. Each side is a state machine stepped by poll(), so a caller
// can keep its user interface alive (or, in tests, step two sides in turn).
// Times come from the platform tick, so the test clock drives every time-out.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace filepass {

// The results the program relies on (0 and -1 to -4), and one failure of our own.
enum class Outcome : std::int16_t {
    Complete = 0,
    CancelledHere = -1,
    CancelledByPeer = -2,
    TimedOut = -3,
    DiskError = -4,
    LineFailure = -5,   // the line kept damaging blocks, lost the sequence, or the port failed
};

// Protocol times in milliseconds and retry limits.
inline constexpr std::uint32_t kSenderStartWait = 60000;   // for the first 'C': the peer's user may be asked first
inline constexpr std::uint32_t kReplyWait = 10000;         // for an answer to a block, or for the next block
inline constexpr std::uint32_t kStartInterval = 3000;      // between the receiver's 'C's
inline constexpr int kStartTries = 10;                     // 'C's before the receiver gives up
inline constexpr std::uint32_t kByteWait = 1000;           // between two bytes of one block; the quiet a purge waits for
inline constexpr int kMaxRetries = 10;
inline constexpr std::uint32_t kDrainLimit = 5000;         // longest wait for a cancelled peer to fall silent

// The line bytes of the protocol.
inline constexpr std::uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18,
                              CRC_START = 'C', PAD = 0x1A;

// CRC-16 as the protocol uses it (polynomial 0x1021, start 0, most significant bit first).
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// The port as the protocol sees it: bytes in, bytes out.
class Wire {
public:
    explicit Wire(int port) : port_(port) {}
    // Moves the bytes waiting on the port into the buffer; false when the port failed.
    bool fill();
    bool empty() const { return buffer_.empty(); }
    std::uint8_t take();
    // Drops what is buffered and what waits on the port.
    void discard();
    bool send(std::span<const std::uint8_t> bytes);
    bool send(std::uint8_t byte) { return send(std::span(&byte, 1)); }

private:
    int port_;
    std::deque<std::uint8_t> buffer_;
};

class Transfer {
public:
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // One step: takes in the waiting bytes, answers them, and checks the time-outs.
    // True while the transfer goes on; once false, outcome() holds the result.
    bool poll();
    // The user gives up: the peer is told with CAN CAN, the result is CancelledHere.
    void cancel();
    std::optional<Outcome> outcome() const { return outcome_; }
    // Bytes of the file passed so far, and the file's size (0 while unknown).
    std::uint64_t bytesDone() const { return done_; }
    std::uint64_t bytesTotal() const { return total_; }

protected:
    explicit Transfer(int port) : wire_(port) {}
    // The first step, and each one after it.
    virtual void start(std::uint32_t now) = 0;
    virtual void step(std::uint32_t now) = 0;
    // Ends the transfer (tellPeer: CAN CAN goes out first). With drainAfterFailure_ an
    // outcome other than Complete waits until the peer's line has fallen silent: a
    // receiver that stops while the sender is still sending must not leave block
    // bytes for the program's own receive handling.
    void finish(Outcome outcome, bool tellPeer);
    bool ended() const { return outcome_.has_value() || draining_.has_value(); }
    // A received byte: true when it is the second CAN in a row (the peer cancelled).
    bool peerCancels(std::uint8_t byte);

    Wire wire_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    bool drainAfterFailure_ = false;

private:
    bool drainStep(std::uint32_t now);

    bool started_ = false;
    bool lastWasCan_ = false;
    std::optional<Outcome> outcome_;
    std::optional<Outcome> draining_;
    std::uint32_t drainStart_ = 0;
    std::uint32_t drainLast_ = 0;
};

// Sends the file at path (opened as given) under the name `name`.
class Sender final : public Transfer {
public:
    Sender(int port, std::string path, std::string name);

private:
    enum class Stage { WaitStart, WaitHeaderAck, WaitDataStart, WaitBlockAck, WaitEotAck, WaitEndStart, WaitEndAck };
    void start(std::uint32_t now) override;
    void step(std::uint32_t now) override;
    void onReply(std::uint8_t byte, std::uint32_t now);
    void onTimeout(std::uint32_t now);
    void sendHeader(std::uint32_t now);
    void sendNextData(std::uint32_t now);
    void sendEnd(std::uint32_t now);
    // The last frame again after a NAK.
    void resend(std::uint32_t now);
    void expect(Stage stage, std::uint32_t now, std::uint32_t wait = kReplyWait);

    std::string path_;
    std::string name_;
    platform::File file_;
    Stage stage_ = Stage::WaitStart;
    std::vector<std::uint8_t> frame_;   // the last block or EOT sent, for a resend
    std::size_t frameData_ = 0;         // file bytes in that block
    std::uint8_t number_ = 0;
    std::uint32_t deadline_ = 0;
    int retries_ = 0;
};

// Receives one file and writes it at targetPath (made, or emptied when it exists).
class Receiver final : public Transfer {
public:
    Receiver(int port, std::string targetPath);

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

    std::string target_;
    platform::File file_;
    Stage stage_ = Stage::Start;
    std::vector<std::uint8_t> block_;   // the block being read, from its number on
    std::size_t blockSize_ = 0;         // bytes still to come after the mark: 0 when none is being read
    bool purging_ = false;              // after a damaged block: waits for the line to fall quiet
    bool sizeKnown_ = false;
    bool eotSeen_ = false;
    bool dataBegun_ = false;            // a data block was taken (block numbers wrap after 255)
    std::uint8_t expected_ = 1;
    std::uint32_t lastByte_ = 0;
    std::uint32_t lastPrompt_ = 0;
    int prompts_ = 0;
    int errors_ = 0;
};

}  // namespace filepass
