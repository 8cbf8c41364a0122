// Telling which protocol the peer speaks, and handing the transfer to it.
#include "components/filepass/file_transfer.h"

#include "components/filepass/crc.h"

namespace filepass {

namespace {

// One CAN alone proves nothing, because ZMODEM's ZDLE has the same byte value; two in a row count
// as a cancel.
bool SecondCan(std::uint8_t byte, std::uint8_t last) { return byte == CAN && last == CAN; }

}  // namespace

// ---- the sender ----

FileSender::FileSender(int port, std::string path, std::string name, zmodem::LineInfo line)
    : Transfer(port), path_(std::move(path)), name_(std::move(name)), line_(line) {}

// Sends nothing, but looks at once at whatever the receiver has already sent.
void FileSender::start(std::uint32_t now) { step(now); }

void FileSender::step(std::uint32_t now) {
    while (!wire_.empty()) {
        const std::uint8_t byte = wire_.take();
        const zmodem::Event e = decoder_.feed(byte);
        if (e.kind == zmodem::Event::Kind::Header && e.header.type == zmodem::ZRINIT) {
            // The header's bytes are already off the wire, so the decoded ZRINIT is passed along.
            handOver(std::make_unique<zmodem::Sender>(wire_, path_, name_, line_, &e.header));
            return;
        }
        if (e.kind == zmodem::Event::Kind::Cancelled || SecondCan(byte, last_)) {
            finish(Outcome::CancelledByPeer, false);
            return;
        }
        // A 'C' after ZDLE is the form of a binary ZMODEM header, not YMODEM's prompt.
        if (byte == CRC_START && last_ != zmodem::ZDLE) {
            // The prompt goes back on the wire so that the YMODEM sender reads it itself.
            wire_.unread(std::span(&byte, 1));
            handOver(std::make_unique<Sender>(wire_, path_, name_, line_.bitsPerSecond));
            return;
        }
        // Kept between steps, so a pair of CANs split over two arrivals is still recognised.
        last_ = byte;
    }
    // Nobody started: a receiver that declined sends nothing back.
    if (stalled(now, kSenderStartWait)) finish(Outcome::TimedOut, false);
}

// ---- the receiver ----

FileReceiver::FileReceiver(int port, std::string targetPath, zmodem::ReceiveOptions options)
    : Transfer(port), target_(std::move(targetPath)), options_(std::move(options)) {
    drainAfterFailure_ = true;
    if (options_.escapeControls) decoder_.headersCutSubpackets(false);
    // The decoder is set from the same options that InitFrame is given, and before any byte is
    // fed; it later moves to the ZMODEM receiver with these settings.
    decoder_.rawData(zmodem::OffersRaw(options_));
}

void FileReceiver::start(std::uint32_t now) {
    // While the two times are equal, no repeat has gone out yet, and step() uses the shorter first
    // wait, kYmodemAfter.
    started_ = lastAsked_ = now;
    if (!wire_.send(zmodem::InitFrame(options_))) finish(Outcome::LineFailure, false);
}

bool FileReceiver::gatherBlockZero(std::uint8_t byte) {
    if (block_.empty()) {
        if (byte != SOH && byte != STX) return false;
        // Marker, block number and its complement, then the data and two CRC bytes: 133 bytes in
        // all after SOH, 1029 after STX.
        blockLength_ = 3 + (byte == SOH ? 128 : 1024) + 2;
    }
    block_.push_back(byte);
    if (block_.size() < blockLength_) return false;
    const auto data = std::span<const std::uint8_t>(block_).subspan(3, blockLength_ - 5);
    const auto crc = static_cast<std::uint16_t>(block_[blockLength_ - 2] << 8 | block_[blockLength_ - 1]);
    // Block 0 carries number 0 and complement 0xFF. A stray SOH or STX can start a gathering, so
    // the CRC must hold too; otherwise the bytes are dropped and a later marker starts afresh.
    if (block_[1] == 0 && block_[2] == 0xFF && Crc16(data) == crc) return true;
    block_.clear();
    return false;
}

void FileReceiver::step(std::uint32_t now) {
    while (!wire_.empty()) {
        const std::uint8_t byte = wire_.take();
        if (gatherBlockZero(byte)) {
            // The whole block goes back, so the YMODEM receiver reads it from its first byte.
            wire_.unread(block_);
            handOver(std::make_unique<Receiver>(wire_, target_, false, options_.accept));
            return;
        }
        // Until the protocol is settled, the decoder sees the same bytes as the block gathering,
        // since either may turn out to be right.
        const zmodem::Event e = decoder_.feed(byte);
        if (e.kind == zmodem::Event::Kind::Cancelled || SecondCan(byte, last_)) {
            finish(Outcome::CancelledByPeer, false);
            return;
        }
        last_ = byte;
        if (e.kind != zmodem::Event::Kind::Header) continue;
        // Any header, even one that carries no data, ends the asking for YMODEM.
        zmodemHeard_ = true;
        if (zmodem::CarriesData(e.header.type)) {
            handOver(std::make_unique<zmodem::Receiver>(wire_, target_, options_, std::move(decoder_), e.header));
            return;
        }
        // A ZRQINIT is answered at once instead of at the next repeat.
        if (e.header.type == zmodem::ZRQINIT && !wire_.send(zmodem::InitFrame(options_))) {
            finish(Outcome::LineFailure, false);
            return;
        }
    }
    if (stalled(now, kFirstAnswerLimit)) {
        finish(Outcome::TimedOut, true);
        return;
    }
    // A ZMODEM sender answers the ZRINIT at once; one that has not spoken may know only YMODEM.
    if (now - lastAsked_ < (lastAsked_ == started_ ? kYmodemAfter : kAskAgain)) return;
    // The two offers take turns. With a silent peer, ZRINIT goes out at 0 ms, 'C' at about 2000,
    // ZRINIT at about 5000 and 'C' at about 8000. Once a ZMODEM header has come, each turn sends
    // ZRINIT.
    const bool ymodem = !zmodemHeard_ && askYmodemNext_;
    askYmodemNext_ = !askYmodemNext_;
    const bool sent = ymodem ? wire_.send(CRC_START) : wire_.send(zmodem::InitFrame(options_));
    if (!sent) finish(Outcome::LineFailure, false);
    lastAsked_ = now;
}

}  // namespace filepass
