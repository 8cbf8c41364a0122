// What every transfer of the component shares: its results, the port as a stream of
// bytes, and the transfer as a state machine stepped by poll(), with the stated
// time-outs and the way it ends (the peer told, the line left quiet).
//
// Times come from the platform tick, so the test clock drives every time-out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace filepass {

// The results the program relies on (0 and -1 to -4), and one failure of our own.
enum class Outcome : std::int16_t {
    Complete = 0,
    CancelledHere = -1,
    CancelledByPeer = -2,
    TimedOut = -3,
    DiskError = -4,
    LineFailure = -5,   // the line kept damaging frames, lost the sequence, or the port failed
};

// The stated time-outs of a whole exchange. Before the peer's first byte, and while
// the peer decides about the file it was offered, its user may still be answering a
// question; once the line has carried data, a transfer without progress gives up sooner.
inline constexpr std::uint32_t kFirstAnswerLimit = 60000;
inline constexpr std::uint32_t kStallLimit = 20000;
// The quiet a failed receiver waits for before it gives the port back, and the longest
// it waits for it: the bytes of a peer still sending must not reach the program.
inline constexpr std::uint32_t kQuietBeforeEnd = 1000;
inline constexpr std::uint32_t kDrainLimit = 5000;

// How long count bytes take on a line of the given rate (ten bits a byte); 0 when
// the rate is not known (an in-memory line).
inline std::uint32_t LineTime(std::size_t count, std::uint32_t bitsPerSecond) {
    return bitsPerSecond ? static_cast<std::uint32_t>(count * 10000ULL / bitsPerSecond) : 0;
}

// The port as a protocol sees it: bytes in (with room to hand bytes back), bytes out.
class Wire {
public:
    explicit Wire(int port) : port_(port) {}
    int port() const { return port_; }
    // Moves the bytes waiting on the port into the buffer; false when the port failed.
    bool fill();
    bool empty() const { return buffer_.empty(); }
    std::size_t size() const { return buffer_.size(); }
    std::uint8_t take();
    // Puts bytes back in front of the buffer, to be read again (by another protocol).
    void unread(std::span<const std::uint8_t> bytes);
    // Drops what is buffered and what waits on the port.
    void discard();
    // Drops what was written and has not gone out yet.
    void discardOutput();
    bool send(std::span<const std::uint8_t> bytes);
    bool send(std::uint8_t byte) { return send(std::span(&byte, 1)); }
    // Bytes written that the driver still holds.
    std::size_t outputPending() const;
    // Bytes moved each way so far: a step that moved none found nothing to do.
    std::uint64_t bytesIn() const { return bytesIn_; }
    std::uint64_t bytesOut() const { return bytesOut_; }

private:
    int port_;
    std::deque<std::uint8_t> buffer_;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
};

class Transfer {
public:
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // One step: takes in the waiting bytes, answers them, and checks the time-outs.
    // True while the transfer goes on; once false, outcome() holds the result.
    bool poll();
    // The user gives up: the peer is told, the result is CancelledHere.
    void cancel();
    std::optional<Outcome> outcome() const { return outcome_; }
    // Bytes of the file passed so far, and the file's size (0 while unknown).
    std::uint64_t bytesDone() const { return done_; }
    std::uint64_t bytesTotal() const { return total_; }
    // Whether the last step moved bytes on the line: one that moved none waits for the line.
    bool moved() const { return moved_; }
    int port() const { return wire_.port(); }

protected:
    // A transfer on a port of its own, or on the wire of the transfer that hands over to it.
    explicit Transfer(int port) : ownWire_(std::make_unique<Wire>(port)), wire_(*ownWire_) {}
    explicit Transfer(Wire& shared) : wire_(shared) {}
    // The first step, and each one after it.
    virtual void start(std::uint32_t now) = 0;
    virtual void step(std::uint32_t now) = 0;
    // Ends the transfer (tellPeer: the cancel sequence goes out first). With drainAfterFailure_ an outcome other than Complete waits
    // until the peer's line has fallen silent: a receiver that stops while the sender
    // is still sending must not leave its bytes for the program's own receive handling.
    void finish(Outcome outcome, bool tellPeer);
    bool ended() const { return outcome_.has_value() || draining_.has_value(); }
    // From the next step on, next runs the transfer (on this one's wire) and this one
    // shows its progress and result: a side that has told which protocol the peer speaks.
    void handOver(std::unique_ptr<Transfer> next) { next_ = std::move(next); }
    // The progress clock: whether the exchange has gone without progress for limit ms.
    void progressed(std::uint32_t now) { lastProgress_ = now; }
    bool stalled(std::uint32_t now, std::uint32_t limit) const { return now - lastProgress_ >= limit; }

    std::unique_ptr<Wire> ownWire_;
    Wire& wire_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    bool drainAfterFailure_ = false;
    std::vector<std::uint8_t> cancelSequence_ = std::vector<std::uint8_t>(8, 0x18);

private:
    bool drainStep(std::uint32_t now);
    void mirror();

    std::unique_ptr<Transfer> next_;
    bool started_ = false;
    bool moved_ = false;
    std::optional<Outcome> outcome_;
    std::optional<Outcome> draining_;
    std::uint32_t drainStart_ = 0;
    std::uint32_t drainLast_ = 0;
    std::uint32_t lastProgress_ = 0;
};

}  // namespace filepass
