// The two sides of a YMODEM batch of one file.
#include "components/filepass/ymodem.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"

namespace filepass {

namespace {

constexpr std::size_t kShortBlock = 128;
constexpr std::size_t kLongBlock = 1024;
// Ends after a receiver's own end prompt when the peer keeps silent.
constexpr int kEndTries = 3;

std::uint32_t Since(std::uint32_t now, std::uint32_t then) { return now - then; }

std::vector<std::uint8_t> Block(std::uint8_t number, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame;
    frame.reserve(data.size() + 5);
    frame.push_back(data.size() == kLongBlock ? STX : SOH);
    frame.push_back(number);
    frame.push_back(static_cast<std::uint8_t>(0xFF - number));
    frame.insert(frame.end(), data.begin(), data.end());
    const std::uint16_t crc = Crc16(data);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

}  // namespace

// ---- the sender ----

Sender::Sender(int port, std::string path, std::string name, std::uint32_t bitsPerSecond)
    : Transfer(port), path_(std::move(path)), name_(std::move(name)), bitsPerSecond_(bitsPerSecond) {}

Sender::Sender(Wire& wire, std::string path, std::string name, std::uint32_t bitsPerSecond)
    : Transfer(wire), path_(std::move(path)), name_(std::move(name)), bitsPerSecond_(bitsPerSecond) {}

void Sender::start(std::uint32_t now) {
    if (!file_.open(path_, false)) {
        finish(Outcome::DiskError, true);
        return;
    }
    total_ = file_.size();
    stage_ = Stage::WaitStart;
    deadline_ = now + kSenderStartWait;
}

bool Sender::peerCancels(std::uint8_t byte) {
    const bool second = byte == CAN && lastWasCan_;
    lastWasCan_ = byte == CAN;
    return second;
}

void Sender::advance(Stage stage, std::uint32_t now) {
    stage_ = stage;
    retries_ = 0;
    progressed(now);
    deadline_ = now + answerWait_;
}

void Sender::step(std::uint32_t now) {
    while (!wire_.empty() && !ended()) onReply(wire_.take(), now);
    if (!ended() && static_cast<std::int32_t>(now - deadline_) >= 0) onTimeout(now);
}

void Sender::onReply(std::uint8_t byte, std::uint32_t now) {
    if (peerCancels(byte)) {
        finish(Outcome::CancelledByPeer, false);
        return;
    }
    switch (stage_) {
        case Stage::WaitStart:
            if (byte == CRC_START) sendHeader(now);
            return;
        case Stage::WaitHeaderAck:
            // Prompts that piled up before block 0 arrived are passed over.
            if (byte == ACK) {
                offerAnswered_ = true;
                advance(Stage::WaitDataStart, now);
            } else if (byte == NAK) {
                resend(now);
            }
            return;
        case Stage::WaitDataStart:
            if (byte == CRC_START) sendNextData(now);
            return;
        case Stage::WaitBlockAck:
            if (byte == ACK) {
                done_ += frameData_;
                ++number_;
                progressed(now);
                sendNextData(now);
            } else if (byte == NAK) {
                resend(now);
            }
            return;
        case Stage::WaitEotAck:
            if (byte == ACK) advance(Stage::WaitEndStart, now);
            else if (byte == NAK) resend(now);
            return;
        case Stage::WaitEndStart:
            if (byte == CRC_START) sendEnd(now);
            return;
        case Stage::WaitEndAck:
            if (byte == ACK) finish(Outcome::Complete, false);
            else if (byte == NAK) resend(now);
            return;
    }
}

void Sender::onTimeout(std::uint32_t now) {
    switch (stage_) {
        case Stage::WaitStart:
            // Nobody started: a receiver that declined sends nothing back.
            finish(Outcome::TimedOut, false);
            return;
        case Stage::WaitEndStart:
        case Stage::WaitEndAck:
            // The file was taken whole; the batch's end is only a courtesy (rb ends
            // without an answer to it).
            finish(Outcome::Complete, false);
            return;
        case Stage::WaitDataStart:
            // The prompt for the data was lost: block 0 again asks for it once more.
            stage_ = Stage::WaitHeaderAck;
            break;
        default:
            break;
    }
    // While the peer decides about the file it was offered, its user may be asked.
    if (stalled(now, offerAnswered_ ? kStallLimit : kFirstAnswerLimit)) {
        finish(Outcome::TimedOut, true);
        return;
    }
    if (!wire_.send(frame_)) finish(Outcome::LineFailure, false);
    deadline_ = now + answerWait_;
}

void Sender::resend(std::uint32_t now) {
    if (++retries_ > kMaxRetries) {
        finish(Outcome::LineFailure, true);
        return;
    }
    if (!wire_.send(frame_)) finish(Outcome::LineFailure, false);
    deadline_ = now + answerWait_;
}

void Sender::sendFrame(Stage next, std::uint32_t now, std::uint32_t answerWait) {
    stage_ = next;
    retries_ = 0;
    answerWait_ = answerWait + LineTime(frame_.size(), bitsPerSecond_);
    deadline_ = now + answerWait_;
    if (!wire_.send(frame_)) finish(Outcome::LineFailure, false);
}

void Sender::sendHeader(std::uint32_t now) {
    std::vector<std::uint8_t> data(name_.begin(), name_.end());
    data.push_back(0);
    const std::string size = std::to_string(total_);
    data.insert(data.end(), size.begin(), size.end());
    data.resize(data.size() + 1 <= kShortBlock ? kShortBlock : kLongBlock, 0);
    frame_ = Block(0, data);
    frameData_ = 0;
    number_ = 1;
    progressed(now);
    sendFrame(Stage::WaitHeaderAck, now);
}

void Sender::sendNextData(std::uint32_t now) {
    const std::uint64_t remaining = total_ - done_;
    if (remaining == 0) {
        frame_ = {EOT};
        frameData_ = 0;
        sendFrame(Stage::WaitEotAck, now);
        return;
    }
    const std::size_t blockSize = remaining <= kShortBlock ? kShortBlock : kLongBlock;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, remaining));
    std::vector<std::uint8_t> data(blockSize, PAD);
    if (file_.read(data.data(), count) != static_cast<long long>(count)) {
        finish(Outcome::DiskError, true);
        return;
    }
    frame_ = Block(number_, data);
    frameData_ = count;
    sendFrame(Stage::WaitBlockAck, now);
}

void Sender::sendEnd(std::uint32_t now) {
    const std::vector<std::uint8_t> empty(kShortBlock, 0);
    frame_ = Block(0, empty);
    frameData_ = 0;
    // The file is taken already: its answer is not waited for long (a receiver that
    // ends at once may close its line before the answer is through), nor asked again.
    sendFrame(Stage::WaitEndAck, now, kEndAnswerWait);
}

// ---- the receiver ----

Receiver::Receiver(int port, std::string targetPath) : Transfer(port), target_(std::move(targetPath)) {
    drainAfterFailure_ = true;
}

Receiver::Receiver(Wire& wire, std::string targetPath, bool promptFirst, AcceptOffer accept)
    : Transfer(wire), target_(std::move(targetPath)), promptFirst_(promptFirst), accept_(std::move(accept)) {
    drainAfterFailure_ = true;
}

void Receiver::start(std::uint32_t now) {
    lastByte_ = now;
    lastPrompt_ = now;
    prompts_ = 1;
    if (promptFirst_) prompt(CRC_START, now);
}

void Receiver::prompt(std::uint8_t byte, std::uint32_t now) {
    if (!wire_.send(byte)) end(Outcome::LineFailure, false);
    lastPrompt_ = now;
}

void Receiver::step(std::uint32_t now) {
    while (!wire_.empty() && !ended()) onByte(wire_.take(), now);
    if (!ended()) onTimeout(now);
}

void Receiver::watchCancel(std::uint8_t byte) {
    if (byte == CAN) canRun_ = lastWasCan_ ? canRun_ + 1 : 1;
    else if (byte != BS) canRun_ = 0;
    lastWasCan_ = byte == CAN;
}

void Receiver::onByte(std::uint8_t byte, std::uint32_t now) {
    lastByte_ = now;
    watchCancel(byte);
    if (purging_) return;
    if (blockSize_ > 0) {
        block_.push_back(byte);
        if (--blockSize_ == 0) onBlock(now);
        return;
    }
    if (byte == CAN && canRun_ >= 2) {
        end(Outcome::CancelledByPeer, false);
        return;
    }
    switch (byte) {
        case SOH:
            block_.clear();
            blockSize_ = 2 + kShortBlock + 2;
            return;
        case STX:
            block_.clear();
            blockSize_ = 2 + kLongBlock + 2;
            return;
        case EOT:
            onEot(now);
            return;
        default:
            return;   // noise between blocks
    }
}

void Receiver::onBlock(std::uint32_t now) {
    const std::uint8_t number = block_[0];
    const std::uint8_t complement = block_[1];
    const auto data = std::span<const std::uint8_t>(block_).subspan(2, block_.size() - 4);
    const auto crc = static_cast<std::uint16_t>((block_[block_.size() - 2] << 8) | block_[block_.size() - 1]);
    if (static_cast<std::uint8_t>(number + complement) != 0xFF || Crc16(data) != crc) {
        damaged(now);
        return;
    }
    switch (stage_) {
        case Stage::Start:
            if (number == 0) onHeader(data, now);
            else end(Outcome::LineFailure, true);   // data without a block 0: not a batch
            return;
        case Stage::Data:
            onData(number, data, now);
            return;
        case Stage::End:
            if (number != 0) return;   // a late copy of a data block
            if (data[0] == 0) {
                prompt(ACK, now);
                end(Outcome::Complete, false);
            } else {
                // A second file: this side takes one. Ours is complete.
                end(Outcome::Complete, true);
            }
            return;
    }
}

void Receiver::onHeader(std::span<const std::uint8_t> data, std::uint32_t now) {
    const Offer offer = ParseOffer(data);
    if (offer.name.empty()) {
        // An empty batch: the sender has nothing to send.
        prompt(ACK, now);
        end(Outcome::LineFailure, false);
        return;
    }
    if (accept_) {
        const bool taken = accept_(offer);
        // While the user was asked, the sender sent block 0 again: those copies go.
        wire_.discard();
        now = platform::GetTickCount();
        lastByte_ = now;
        if (!taken) {
            end(Outcome::CancelledHere, true);
            return;
        }
    }
    // The name in the block is not used: the file goes where this side decided.
    part_.emplace(target_, offer);
    if (!part_->openAt(0)) {
        end(Outcome::DiskError, true, false);
        return;
    }
    sizeKnown_ = offer.size.has_value();
    total_ = offer.size.value_or(0);
    errors_ = 0;
    stage_ = Stage::Data;
    expected_ = 1;
    progressed(now);
    prompt(ACK, now);
    prompt(CRC_START, now);
}

void Receiver::onData(std::uint8_t number, std::span<const std::uint8_t> data, std::uint32_t now) {
    if (number == expected_) {
        std::size_t count = data.size();
        if (sizeKnown_) count = static_cast<std::size_t>(std::min<std::uint64_t>(count, total_ - done_));
        if (!part_->write(data.data(), count)) {
            end(Outcome::DiskError, true, false);
            return;
        }
        done_ += count;
        ++expected_;
        dataBegun_ = true;
        errors_ = 0;
        eotSeen_ = false;
        progressed(now);
        prompt(ACK, now);
        return;
    }
    if (number == static_cast<std::uint8_t>(expected_ - 1)) {
        // A copy of the block before: our answer to it was lost.
        prompt(ACK, now);
        if (!dataBegun_) prompt(CRC_START, now);
        return;
    }
    end(Outcome::LineFailure, true);   // blocks out of sequence
}

void Receiver::onEot(std::uint32_t now) {
    switch (stage_) {
        case Stage::Start:
            return;
        case Stage::End:
            // Our answer to the EOT was lost.
            prompt(ACK, now);
            prompt(CRC_START, now);
            return;
        case Stage::Data:
            break;
    }
    if (!eotSeen_) {
        // A single EOT may be noise: it is asked for again.
        eotSeen_ = true;
        prompt(NAK, now);
        return;
    }
    if (sizeKnown_ && done_ < total_) {
        // The sender stopped short of the size it gave: the file did not arrive, and
        // the sender is told so rather than answered.
        end(Outcome::LineFailure, true, false);
        return;
    }
    if (!part_->settle()) {
        end(Outcome::DiskError, true, false);
        return;
    }
    prompt(ACK, now);
    total_ = done_;
    stage_ = Stage::End;
    prompts_ = 1;
    progressed(now);
    prompt(CRC_START, now);
}

void Receiver::damaged(std::uint32_t now) {
    blockSize_ = 0;
    if (++errors_ > kMaxRetries) {
        end(Outcome::LineFailure, true);
        return;
    }
    // The rest of the damaged block is let pass before the block is asked for again.
    purging_ = true;
    lastByte_ = now;
}

void Receiver::onTimeout(std::uint32_t now) {
    if (purging_ || blockSize_ > 0) {
        if (Since(now, lastByte_) < kByteWait) return;
        // The line fell quiet inside a block or its remains: a cancel that came in
        // the middle of a block ends it here.
        if (endedWithCancel()) {
            end(Outcome::CancelledByPeer, false);
            return;
        }
        if (blockSize_ > 0) {
            // A block broke off.
            blockSize_ = 0;
            if (++errors_ > kMaxRetries) {
                end(Outcome::LineFailure, true);
                return;
            }
        }
        purging_ = false;
        prompt(NAK, now);
        return;
    }
    switch (stage_) {
        case Stage::Start:
            if (Since(now, lastPrompt_) < kStartInterval) return;
            if (prompts_ >= kStartTries) {
                end(Outcome::TimedOut, false);
                return;
            }
            ++prompts_;
            prompt(CRC_START, now);
            return;
        case Stage::Data:
            if (stalled(now, kStallLimit)) {
                end(Outcome::TimedOut, true);
                return;
            }
            if (std::min(Since(now, lastByte_), Since(now, lastPrompt_)) < kPromptAgain) return;
            // Before the first data block the prompt for data may have been lost.
            prompt(dataBegun_ ? NAK : CRC_START, now);
            return;
        case Stage::End:
            if (Since(now, lastPrompt_) < kStartInterval) return;
            if (prompts_ >= kEndTries) {
                end(Outcome::Complete, false);
                return;
            }
            ++prompts_;
            prompt(CRC_START, now);
            return;
    }
}

void Receiver::end(Outcome outcome, bool tellPeer, bool keepPart) {
    // Before the file was settled, a part that is no longer wanted goes.
    if (part_ && stage_ != Stage::End) {
        if (keepPart && outcome != Outcome::Complete) part_->close();
        else part_->remove();
    }
    finish(outcome, tellPeer);
}

}  // namespace filepass
