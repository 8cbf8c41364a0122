// ZMODEM's sending side: the offer, the streamed data with its window, the ends.
#include "components/filepass/zmodem_sender.h"

#include <sys/stat.h>

#include <algorithm>

#include "components/filepass/crc.h"
#include "components/filepass/offer.h"

namespace filepass::zmodem {

namespace {

// How much one step puts out at most, and how much the driver may hold unsent.
constexpr std::size_t kStepBudget = 64 * 1024;
constexpr std::size_t kOutputHighWater = 16 * 1024;
constexpr std::uint32_t kStallCheckMs = 1000;

std::uint64_t ModifiedTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_mtime < 0) return 0;
    return static_cast<std::uint64_t>(st.st_mtime);
}

bool Passed(std::uint32_t now, std::uint32_t deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

}  // namespace

Sender::Sender(int port, std::string path, std::string name, LineInfo line)
    : Transfer(port), path_(std::move(path)), name_(std::move(name)), line_(line) {
    cancelSequence_ = CancelSequence();
}

Sender::Sender(Wire& wire, std::string path, std::string name, LineInfo line, const Header* first)
    : Transfer(wire), path_(std::move(path)), name_(std::move(name)), line_(line) {
    cancelSequence_ = CancelSequence();
    if (first) first_ = *first;
}

std::uint32_t Sender::answerWait() const {
    return kAnswerMargin + LineTime(static_cast<std::size_t>(position_ - confirmed_), line_.bitsPerSecond);
}

void Sender::send(const Bytes& bytes) {
    if (!bytes.empty() && !wire_.send(bytes)) finish(Outcome::LineFailure, false);
}

void Sender::start(std::uint32_t now) {
    if (!file_.open(path_, false)) {
        finish(Outcome::DiskError, true);
        return;
    }
    total_ = file_.size();
    modified_ = ModifiedTime(path_);
    if (line_.unpaced) window_ = kUnpacedWindow;
    else if (line_.bitsPerSecond) window_ = std::max<std::size_t>(kLeastWindow, line_.bitsPerSecond / 10 * kWindowMs / 1000);
    stage_ = Stage::WaitInit;
    deadline_ = now + kFirstAnswerLimit;
    if (first_) onHeader(*first_, now);
}

void Sender::step(std::uint32_t now) {
    while (!wire_.empty() && !ended()) {
        const Event e = decoder_.feed(wire_.take());
        if (e.kind == Event::Kind::Header) onHeader(e.header, now);
        else if (e.kind == Event::Kind::Cancelled) finish(Outcome::CancelledByPeer, false);
    }
    if (!ended() && stage_ == Stage::Streaming) stream(now);
    if (!ended() && Passed(now, deadline_)) onTimeout(now);
}

void Sender::takeInit(const Header& h) {
    const std::uint8_t can = h.f0();
    crc32_ = (can & CANFC32) != 0;
    encoder_.escapeControls((can & ESCCTL) != 0);
    // Only a receiver of ours sets both bits; it reads raw data in CRC-32 subpackets.
    encoder_.rawData(crc32_ && (can & ESCCTL) == 0 && (h.f1() & kTakesRaw) == kTakesRaw);
    segment_ = static_cast<std::size_t>(h.p[0] | h.p[1] << 8);
    // A receiver that cannot take data while it writes is sent one segment at a time.
    if (segment_ == 0 && (!(can & CANFDX) || !(can & CANOVIO))) segment_ = kMaxSubpacket;
    if (segment_) window_ = std::min(window_, segment_);
}

void Sender::onHeader(const Header& h, std::uint32_t now) {
    switch (h.type) {
        case ZRINIT:
            switch (stage_) {
                case Stage::WaitInit:
                    takeInit(h);
                    progressed(now);
                    sendOffer(now);
                    return;
                case Stage::WaitFileAnswer:
                    sendOffer(now);   // the offer was lost
                    return;
                case Stage::WaitEofAnswer:
                    done_ = total_;
                    progressed(now);
                    sendFin(now);
                    return;
                case Stage::WaitFin:
                    sendFin(now);
                    return;
                default:
                    return;
            }
        case ZRPOS:
            if (stage_ != Stage::WaitInit && stage_ != Stage::WaitFin) restartAt(h.position(), now);
            return;
        case ZACK:
            acknowledged(h.position(), now);
            if (stage_ == Stage::WaitSegmentAck && confirmed_ == position_) {
                stage_ = Stage::Streaming;
                frameOpen_ = false;
            }
            return;
        case ZCRC:
            if (stage_ == Stage::WaitFileAnswer) {
                progressed(now);
                answerCrc(h.position());
                deadline_ = now + kOfferAgain;
            }
            return;
        case ZSKIP:
            if (stage_ == Stage::WaitInit || stage_ == Stage::WaitFin) return;
            refused_ = true;
            wire_.discardOutput();
            sendFin(now);
            return;
        case ZNAK:
            if (stage_ == Stage::WaitFileAnswer) sendOffer(now);
            else if (stage_ == Stage::WaitFin) sendFin(now);
            return;
        case ZFIN:
            send(Bytes{'O', 'O'});
            finish(stage_ == Stage::WaitFin && !refused_ ? Outcome::Complete : Outcome::CancelledByPeer, false);
            return;
        case ZABORT:
        case ZFERR:
        case ZCAN:
            finish(Outcome::CancelledByPeer, false);
            return;
        case ZCHALLENGE: {
            out_.clear();
            Header answer = h;
            answer.type = ZACK;
            encoder_.hexHeader(answer, out_);
            send(out_);
            return;
        }
        default:
            return;
    }
}

void Sender::sendOffer(std::uint32_t now) {
    Offer offer;
    offer.name = name_;
    offer.size = total_;
    offer.modified = modified_;
    const std::string text = FormatOffer(offer);
    out_.clear();
    encoder_.binaryHeader(Header::Flags(ZFILE, ZCBIN), check(), out_);
    encoder_.subpacket(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), ZCRCW, check(),
                       out_);
    send(out_);
    stage_ = Stage::WaitFileAnswer;
    deadline_ = now + kOfferAgain;
}

void Sender::answerCrc(std::uint32_t count) {
    platform::File file;
    Crc32 crc;
    if (file.open(path_, false)) {
        std::uint64_t left = count == 0 || count > total_ ? total_ : count;
        Bytes buffer(64 * 1024);
        while (left > 0) {
            const auto n = file.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size())));
            if (n <= 0) break;
            crc.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
            left -= static_cast<std::uint64_t>(n);
        }
    }
    out_.clear();
    encoder_.binaryHeader(Header::At(ZCRC, crc.value()), check(), out_);
    send(out_);
}

void Sender::restartAt(std::uint32_t position, std::uint32_t now) {
    const std::uint64_t p = std::min<std::uint64_t>(position, total_);
    if (stage_ == Stage::WaitFileAnswer) {
        // The receiver takes the file from here (further on when it holds a part already).
        confirmed_ = p;
        progressed(now);
    } else {
        // The receiver lost something: what is still queued is of no use, and the
        // line is given smaller subpackets for a while.
        wire_.discardOutput();
        flushed_ = true;
        if (p > confirmed_) {
            confirmed_ = p;
            restarts_ = 0;
            progressed(now);
        } else if (now - lastRestart_ >= kAnswerMargin / 3 && ++restarts_ > kMostRestarts) {
            // (A receiver that asks twice at once has not seen the restart yet: once.)
            finish(Outcome::LineFailure, true);
            return;
        }
        // One place asked for again and again: the line may eat the bytes sent raw.
        placeAsked_ = p == restartPlace_ ? placeAsked_ + 1 : 1;
        restartPlace_ = p;
        if (placeAsked_ >= kRawTries) encoder_.rawData(false);
        lastRestart_ = now;
        subpacket_ = std::max(kLeastSubpacket, subpacket_ / 2);
    }
    position_ = askedAt_ = cleanSince_ = p;
    done_ = p;
    frameOpen_ = false;
    windowFull_ = false;
    stage_ = Stage::Streaming;
    deadline_ = now + kStallCheckMs;
    if (!file_.seek(p)) finish(Outcome::DiskError, true);
}

void Sender::acknowledged(std::uint32_t position, std::uint32_t now) {
    if (position <= confirmed_ || position > position_) return;
    confirmed_ = position;
    restarts_ = 0;
    progressed(now);
    // A line found clean by the receiver earns longer subpackets, within the window.
    if (confirmed_ - cleanSince_ >= 8 * subpacket_ && subpacket_ < std::min(kMaxSubpacket, window_ / 2)) {
        subpacket_ *= 2;
        cleanSince_ = confirmed_;
    }
}

void Sender::stream(std::uint32_t now) {
    out_.clear();
    std::size_t budget = kStepBudget;
    while (budget > 0 && !ended()) {
        if (position_ - confirmed_ >= window_) {
            // The receiver has to catch up first: its answer is due once what is on the way is through.
            if (!windowFull_) {
                windowFull_ = true;
                windowDue_ = now + answerWait();
            }
            break;
        }
        windowFull_ = false;
        if (wire_.outputPending() >= kOutputHighWater) break;
        if (!frameOpen_) {
            // After a flush the line may have stopped inside an escape (ZDLE): the
            // receiver would take a ZPAD that came next as the escaped byte (rz's hunt
            // for a header passes over the byte after a CAN) and miss the header.
            if (flushed_) out_.push_back(ZPAD);
            flushed_ = false;
            encoder_.binaryHeader(Header::At(ZDATA, static_cast<std::uint32_t>(position_)), check(), out_);
            frameOpen_ = true;
            segmentStart_ = position_;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(subpacket_, total_ - position_));
        chunk_.resize(n);
        if (n > 0 && file_.read(chunk_.data(), n) != static_cast<long long>(n)) {
            finish(Outcome::DiskError, true);
            return;
        }
        const std::uint64_t after = position_ + n;
        std::uint8_t end = ZCRCG;
        if (after == total_) end = ZCRCE;
        else if (segment_ && after - segmentStart_ >= segment_) end = ZCRCW;
        else if (after - askedAt_ >= window_ / 4) end = ZCRCQ;
        if (end == ZCRCQ) askedAt_ = after;
        encoder_.subpacket(chunk_, end, check(), out_);
        position_ = after;
        done_ = position_;
        budget -= std::min(budget, n + 16);
        if (end == ZCRCE) {
            encoder_.binaryHeader(Header::At(ZEOF, static_cast<std::uint32_t>(total_)), check(), out_);
            stage_ = Stage::WaitEofAnswer;
            tries_ = 0;
            deadline_ = now + answerWait();
            break;
        }
        if (end == ZCRCW) {
            stage_ = Stage::WaitSegmentAck;
            frameOpen_ = false;
            deadline_ = now + answerWait();
            break;
        }
        if (out_.size() >= kOutputHighWater) {
            send(out_);
            out_.clear();
        }
    }
    send(out_);
    out_.clear();
}

void Sender::sendFin(std::uint32_t now) {
    out_.clear();
    encoder_.hexHeader(Header::At(ZFIN, 0), out_);
    send(out_);
    stage_ = Stage::WaitFin;
    tries_ = 0;
    deadline_ = now + kAnswerMargin;
}

void Sender::onTimeout(std::uint32_t now) {
    switch (stage_) {
        case Stage::WaitInit:
            finish(Outcome::TimedOut, false);
            return;
        case Stage::WaitFileAnswer:
            if (stalled(now, kFirstAnswerLimit)) {
                finish(Outcome::TimedOut, true);
                return;
            }
            sendOffer(now);
            return;
        case Stage::Streaming:
            if (position_ > confirmed_ && stalled(now, kStallLimit)) {
                finish(Outcome::TimedOut, true);
                return;
            }
            deadline_ = now + kStallCheckMs;
            if (windowFull_ && Passed(now, windowDue_)) {
                // No answer to a full window (a receiver that lost the frame's start, or
                // whose ZACK was lost, may wait long): it goes again from what was confirmed.
                windowFull_ = false;
                position_ = askedAt_ = confirmed_;
                frameOpen_ = false;
                if (!file_.seek(position_)) finish(Outcome::DiskError, true);
            }
            return;
        case Stage::WaitSegmentAck:
        case Stage::WaitEofAnswer:
            if (stalled(now, kStallLimit)) {
                finish(Outcome::TimedOut, true);
                return;
            }
            if (stage_ == Stage::WaitSegmentAck) {
                // The segment's answer was lost: the segment goes again from what was confirmed.
                position_ = askedAt_ = confirmed_;
                frameOpen_ = false;
                stage_ = Stage::Streaming;
                if (!file_.seek(position_)) finish(Outcome::DiskError, true);
                deadline_ = now + kStallCheckMs;
                return;
            }
            out_.clear();
            encoder_.binaryHeader(Header::At(ZEOF, static_cast<std::uint32_t>(total_)), check(), out_);
            send(out_);
            deadline_ = now + answerWait();
            return;
        case Stage::WaitFin:
            // The file is taken; the session's end is a courtesy.
            if (++tries_ >= kFinTries) {
                finish(refused_ ? Outcome::CancelledByPeer : Outcome::Complete, false);
                return;
            }
            out_.clear();
            encoder_.hexHeader(Header::At(ZFIN, 0), out_);
            send(out_);
            deadline_ = now + kAnswerMargin;
            return;
    }
}

}  // namespace filepass::zmodem
