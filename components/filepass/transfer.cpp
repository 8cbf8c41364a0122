// The port as a byte stream, and the stepping, ending and draining of a transfer.
#include "components/filepass/transfer.h"

#include <array>

#include "platform/clock.h"
#include "platform/comm.h"

namespace filepass {

// ---- the wire ----

bool Wire::fill() {
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
        const int n = platform::ReadComm(port_, chunk.data(), static_cast<int>(chunk.size()));
        if (n < 0) return false;
        buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + n);
        bytesIn_ += static_cast<std::uint64_t>(n);
        // A full chunk may have left more on the port, so it reads again: 5000 waiting bytes can
        // come as 4096 and then 904, and the short read ends the loop.
        if (n < static_cast<int>(chunk.size())) return true;
    }
}

std::uint8_t Wire::take() {
    // The buffer must not be empty here, as front() of an empty deque is undefined; the step loops
    // test empty() before each take.
    const std::uint8_t byte = buffer_.front();
    buffer_.pop_front();
    return byte;
}

void Wire::unread(std::span<const std::uint8_t> bytes) { buffer_.insert(buffer_.begin(), bytes.begin(), bytes.end()); }

void Wire::discard() {
    buffer_.clear();
    platform::FlushComm(port_, 1);
}

void Wire::discardOutput() { platform::FlushComm(port_, 0); }

bool Wire::send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = platform::WriteComm(port_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        // A write may accept only part of the bytes, and the loop goes on behind them. One that
        // accepts none counts as a failure, or the loop could spin forever.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    bytesOut_ += bytes.size();
    return true;
}

std::size_t Wire::outputPending() const {
    platform::ComStat stat;
    platform::GetCommError(port_, &stat);
    return stat.cbOutQue;
}

// ---- the transfer ----

bool Transfer::poll() {
    if (outcome_) return false;
    if (next_) {
        const bool going = next_->poll();
        mirror();
        return going;
    }
    const std::uint64_t before = wire_.bytesIn() + wire_.bytesOut();
    const std::uint32_t now = platform::GetTickCount();
    if (!wire_.fill()) {
        // A port that fails during the drain does not change the result: the outcome that began
        // the drain stands.
        outcome_ = draining_.value_or(Outcome::LineFailure);
        return false;
    }
    if (draining_) {
        const bool going = drainStep(now);
        moved_ = wire_.bytesIn() + wire_.bytesOut() != before;
        return going;
    }
    if (!started_) {
        started_ = true;
        lastProgress_ = now;
        start(now);
    } else {
        step(now);
    }
    moved_ = wire_.bytesIn() + wire_.bytesOut() != before;
    // The step may have begun a drain through finish(). The caller must keep polling, since
    // outcome_ is set only by a later poll.
    if (draining_) return true;
    return !outcome_;
}

void Transfer::cancel() {
    if (next_) {
        next_->cancel();
        mirror();
        return;
    }
    finish(Outcome::CancelledHere, true);
}

void Transfer::finish(Outcome outcome, bool tellPeer) {
    if (ended()) return;
    if (tellPeer) wire_.send(cancelSequence_);
    if (drainAfterFailure_ && outcome != Outcome::Complete) {
        draining_ = outcome;
        drainStart_ = drainLast_ = platform::GetTickCount();
        // Only input is dropped, so a cancel sequence written just above can still go out.
        wire_.discard();
        return;
    }
    outcome_ = outcome;
}

void Transfer::mirror() {
    done_ = next_->done_;
    total_ = next_->total_;
    moved_ = next_->moved_;
    outcome_ = next_->outcome_;
}

bool Transfer::drainStep(std::uint32_t now) {
    if (!wire_.empty()) {
        wire_.discard();
        drainLast_ = now;
    }
    // Unsigned differences stay right when the tick wraps past zero. Silence ends the drain 1000
    // ms after the last bytes seen; a peer that keeps sending is cut off after 5000 ms.
    if (now - drainLast_ >= kQuietBeforeEnd || now - drainStart_ >= kDrainLimit) {
        outcome_ = draining_;
        return false;
    }
    return true;
}

}  // namespace filepass
