// ZMODEM's receiving side: the offer, the data at our position, the ends.
#include "components/filepass/zmodem_receiver.h"

#include <algorithm>

#include "platform/clock.h"

namespace filepass::zmodem {

namespace {

constexpr std::uint32_t kWaitForOver = 500;   // for the sender's "OO" (sz may end without it)
constexpr int kEndTries = 3;

}  // namespace

bool OffersRaw(const ReceiveOptions& options) { return options.takeRaw && options.crc32 && !options.escapeControls; }

Bytes InitFrame(const ReceiveOptions& options) {
    const int can = CANFDX | CANOVIO | (options.crc32 ? CANFC32 : 0) | (options.escapeControls ? ESCCTL : 0);
    Header h = Header::Flags(ZRINIT, static_cast<std::uint8_t>(can), OffersRaw(options) ? kTakesRaw : 0);
    h.p[0] = static_cast<std::uint8_t>(options.bufferSize & 0xFF);
    h.p[1] = static_cast<std::uint8_t>(options.bufferSize >> 8);
    Bytes out;
    Encoder().hexHeader(h, out);
    return out;
}

Receiver::Receiver(int port, std::string targetPath, ReceiveOptions options)
    : Transfer(port), target_(std::move(targetPath)), options_(std::move(options)) {
    drainAfterFailure_ = true;
    cancelSequence_ = CancelSequence();
    if (options_.escapeControls) decoder_.headersCutSubpackets(false);
    decoder_.rawData(OffersRaw(options_));
}

Receiver::Receiver(Wire& wire, std::string targetPath, ReceiveOptions options, Decoder decoder, const Header& first)
    : Transfer(wire), target_(std::move(targetPath)), options_(std::move(options)), decoder_(std::move(decoder)),
      first_(first) {
    drainAfterFailure_ = true;
    cancelSequence_ = CancelSequence();
    if (options_.escapeControls) decoder_.headersCutSubpackets(false);
    decoder_.rawData(OffersRaw(options_));
}

void Receiver::sendHex(const Header& h) {
    out_.clear();
    encoder_.hexHeader(h, out_);
    if (!wire_.send(out_)) finish(Outcome::LineFailure, false);
}

void Receiver::sendInit(std::uint32_t now) {
    if (!wire_.send(InitFrame(options_))) finish(Outcome::LineFailure, false);
    lastAsked_ = now;
}

void Receiver::askFrom(std::uint32_t now) {
    sendHex(Header::At(ZRPOS, static_cast<std::uint32_t>(position_)));
    lastAsked_ = now;
}

void Receiver::start(std::uint32_t now) {
    lastByte_ = lastAsked_ = now;
    if (first_) onHeader(*first_, now);
    else sendInit(now);
}

void Receiver::step(std::uint32_t now) {
    while (!wire_.empty() && !ended()) {
        lastByte_ = now;
        const std::uint8_t byte = wire_.take();
        if (stage_ == Stage::Over) {
            if (byte == 'O' && ++tries_ >= 2) finish(endOutcome_, false);
            continue;
        }
        const Event e = decoder_.feed(byte);
        switch (e.kind) {
            case Event::Kind::Header:
                onHeader(e.header, now);
                break;
            case Event::Kind::Data:
                onData(e.end, now);
                break;
            case Event::Kind::BadHeader:
            case Event::Kind::BadData:
                onDamage(now);
                break;
            case Event::Kind::Cancelled:
                fail(Outcome::CancelledByPeer, false);
                break;
            case Event::Kind::Nothing:
                break;
        }
    }
    if (!ended()) onTimeout(now);
}

void Receiver::onHeader(const Header& h, std::uint32_t now) {
    awaiting_ = CarriesData(h.type) ? h.type : 0xFF;
    // A sender that escapes every control character can make what looks like a header
    // start inside its subpackets.
    if (h.type == ZSINIT && (h.f0() & TESCCTL)) decoder_.headersCutSubpackets(false);
    switch (h.type) {
        case ZRQINIT:
            if (stage_ == Stage::WaitFile) sendInit(now);
            return;
        case ZDATA:
            if (stage_ != Stage::Data) return;
            dataOk_ = h.position() == position_;
            if (!dataOk_ && now - lastAsked_ >= kSilenceBeforeAsking / 3) askFrom(now);
            return;
        case ZEOF:
            if (stage_ == Stage::Data) onEof(h.position(), now);
            else if (stage_ == Stage::WaitFin) sendInit(now);   // our ZRINIT was lost
            return;
        case ZFIN:
            switch (stage_) {
                case Stage::WaitFile:
                    endOutcome_ = Outcome::LineFailure;   // the sender had nothing to send
                    break;
                case Stage::CheckPart:
                case Stage::CheckWhole:
                case Stage::Data:
                    endOutcome_ = Outcome::CancelledByPeer;   // it gave up before the file's end
                    if (part_) part_->close();
                    break;
                case Stage::WaitFin:
                    endOutcome_ = Outcome::Complete;
                    break;
                case Stage::Refused:
                    endOutcome_ = Outcome::CancelledHere;
                    break;
                case Stage::Over:
                    return;
            }
            sendHex(Header::At(ZFIN, 0));
            stage_ = Stage::Over;
            tries_ = 0;
            lastAsked_ = now;
            return;
        case ZCRC:
            if (stage_ == Stage::CheckPart || stage_ == Stage::CheckWhole) onCrc(h.position(), now);
            return;
        case ZABORT:
        case ZFERR:
        case ZCAN:
            fail(Outcome::CancelledByPeer, false);
            return;
        case ZNAK:
            if (stage_ == Stage::Data) askFrom(now);
            else if (stage_ == Stage::WaitFile || stage_ == Stage::WaitFin) sendInit(now);
            return;
        default:
            return;   // subpackets of ZSINIT, ZFILE, ZCOMMAND follow; nothing else concerns us
    }
}

void Receiver::onData(std::uint8_t end, std::uint32_t now) {
    const std::uint8_t of = awaiting_;
    if (end == ZCRCE || end == ZCRCW) awaiting_ = 0xFF;
    switch (of) {
        case ZSINIT:
            sendHex(Header::At(ZACK, 1));   // its attention string is not needed here
            return;
        case ZFILE:
            if (stage_ == Stage::WaitFile) onOffer(now);
            else if (stage_ == Stage::Data) askFrom(now);   // our answer to it was lost
            else if (stage_ == Stage::CheckPart) sendHex(Header::At(ZCRC, static_cast<std::uint32_t>(resumeAt_)));
            else if (stage_ == Stage::CheckWhole) sendHex(Header::At(ZCRC, 0));
            else if (stage_ == Stage::WaitFin) sendHex(Header::At(ZSKIP, 0));   // a second file: one is taken
            return;
        case ZDATA: {
            if (stage_ != Stage::Data || !dataOk_) return;
            const auto data = decoder_.data();
            if (!part_->write(data.data(), data.size())) {
                fail(Outcome::DiskError, true, false);
                return;
            }
            position_ += data.size();
            done_ = position_;
            errors_ = 0;
            progressed(now);
            if (end == ZCRCW || end == ZCRCQ) sendHex(Header::At(ZACK, static_cast<std::uint32_t>(position_)));
            return;
        }
        default:
            return;   // a command is never run
    }
}

void Receiver::onDamage(std::uint32_t now) {
    switch (stage_) {
        case Stage::WaitFile:
            sendHex(Header::At(ZNAK, 0));
            return;
        case Stage::Data:
            // Once asked, the sender's bytes still on the way are let pass until it starts again.
            if (!dataOk_) return;
            dataOk_ = false;
            if (++errors_ > kMostErrors) {
                fail(Outcome::LineFailure, true);
                return;
            }
            askFrom(now);
            return;
        default:
            return;
    }
}

void Receiver::onOffer(std::uint32_t now) {
    const Offer offer = ParseOffer(decoder_.data());
    if (offer.name.empty()) {
        sendHex(Header::At(ZSKIP, 0));
        return;
    }
    total_ = offer.size.value_or(0);
    if (options_.accept) {
        const bool taken = options_.accept(offer);
        // While the user was asked, the sender offered again: those offers are answered now.
        wire_.discard();
        decoder_.reset();
        now = platform::GetTickCount();
        lastByte_ = now;
        if (!taken) {
            sendHex(Header::At(ZSKIP, 0));
            stage_ = Stage::Refused;
            endOutcome_ = Outcome::CancelledHere;
            tries_ = 0;
            lastAsked_ = now;
            return;
        }
    }
    part_.emplace(target_, offer);
    resumeAt_ = part_->held();
    if (resumeAt_ > 0 && offer.size && resumeAt_ <= *offer.size) {
        // A transfer of this offer broke off before: is its part the sender's file?
        partCrc_ = part_->crcOf(resumeAt_);
        if (partCrc_) {
            stage_ = Stage::CheckPart;
            progressed(now);
            sendHex(Header::At(ZCRC, static_cast<std::uint32_t>(resumeAt_)));
            lastAsked_ = now;
            return;
        }
    }
    takeFrom(0, now);
}

void Receiver::takeFrom(std::uint64_t from, std::uint32_t now) {
    if (from == 0) wholeCrc_.reset();
    if (!part_->openAt(from)) {
        fail(Outcome::DiskError, true, false);
        return;
    }
    position_ = done_ = from;
    stage_ = Stage::Data;
    dataOk_ = false;
    progressed(now);
    askFrom(now);
}

void Receiver::onCrc(std::uint32_t crc, std::uint32_t now) {
    if (stage_ == Stage::CheckPart) {
        if (crc != *partCrc_) {
            takeFrom(0, now);   // another file under the same name, size and time
            return;
        }
        stage_ = Stage::CheckWhole;
        progressed(now);
        sendHex(Header::At(ZCRC, 0));   // 0: the whole file
        lastAsked_ = now;
        return;
    }
    wholeCrc_ = crc;
    takeFrom(resumeAt_, now);
}

void Receiver::onEof(std::uint32_t position, std::uint32_t now) {
    if (position != position_) {
        // Data was lost on the way to the end: it is asked for (unless it was just now:
        // this end is then the old stream's, still on its way).
        if (position > position_ && (dataOk_ || now - lastAsked_ >= kSilenceBeforeAsking / 3)) askFrom(now);
        return;
    }
    part_->close();
    // The sender's data is not the size it gave, or a file put together from an
    // earlier part is not the sender's: the file did not arrive.
    if ((total_ && position_ != total_) || (wholeCrc_ && part_->crcOf(position_) != wholeCrc_)) {
        fail(Outcome::LineFailure, true, false);
        return;
    }
    if (!part_->settle()) {
        fail(Outcome::DiskError, true, false);
        return;
    }
    total_ = done_ = position_;
    stage_ = Stage::WaitFin;
    tries_ = 0;
    progressed(now);
    sendInit(now);
}

void Receiver::onTimeout(std::uint32_t now) {
    const std::uint32_t silence = now - std::max(lastByte_, lastAsked_);
    switch (stage_) {
        case Stage::WaitFile:
            if (stalled(now, wire_.bytesIn() > 0 ? kStallLimit : kFirstAnswerLimit)) {
                fail(Outcome::TimedOut, true);
                return;
            }
            if (silence >= kSilenceBeforeAsking) sendInit(now);
            return;
        case Stage::CheckPart:
        case Stage::CheckWhole:
            // A sender that does not answer ZCRC gets the whole file asked for.
            if (silence >= kSilenceBeforeAsking) takeFrom(0, now);
            return;
        case Stage::Data:
            if (stalled(now, kStallLimit)) {
                fail(errors_ > 0 ? Outcome::LineFailure : Outcome::TimedOut, true);
                return;
            }
            if (silence >= kSilenceBeforeAsking) askFrom(now);
            return;
        case Stage::WaitFin:
        case Stage::Refused:
            if (silence < kSilenceBeforeAsking) return;
            if (++tries_ >= kEndTries) {
                finish(stage_ == Stage::WaitFin ? Outcome::Complete : Outcome::CancelledHere, false);
                return;
            }
            if (stage_ == Stage::WaitFin) sendInit(now);
            else sendHex(Header::At(ZSKIP, 0));
            return;
        case Stage::Over:
            if (now - lastAsked_ >= kWaitForOver) finish(endOutcome_, false);
            return;
    }
}

void Receiver::fail(Outcome outcome, bool tellPeer, bool keepPart) {
    // After the file was taken whole, what goes wrong with the session's end does not undo it.
    if (stage_ == Stage::WaitFin || (stage_ == Stage::Over && endOutcome_ == Outcome::Complete)) {
        finish(Outcome::Complete, false);
        return;
    }
    if (part_) {
        if (keepPart) part_->close();
        else part_->remove();
    }
    finish(outcome, tellPeer);
}

}  // namespace filepass::zmodem
