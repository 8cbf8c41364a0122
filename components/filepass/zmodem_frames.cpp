// ZMODEM frames: building and reading headers and subpackets.
#include "components/filepass/zmodem_frames.h"

#include <algorithm>

#include "components/filepass/crc.h"

namespace filepass::zmodem {

namespace {

constexpr std::uint8_t XON = 0x11, XOFF = 0x13, CR = 0x0D, BS = 0x08;
constexpr char kHexDigits[] = "0123456789abcdef";

// The parity bit is ignored, so 0x91 and 0x93 count as XON and XOFF too.
bool IsFlowControl(std::uint8_t byte) { return (byte & 0x7F) == XON || (byte & 0x7F) == XOFF; }

bool MustEscape(std::uint8_t byte, std::uint8_t last, bool controls) {
    switch (byte) {
        case ZDLE:
        case 0x10:
        case 0x90:
        case XON:
        case 0x91:
        case XOFF:
        case 0x93:
            return true;
        default:
            break;
    }
    // A CR is escaped only behind an '@', so the answer depends on the byte that went out before
    // it; callers must pass the last byte as it stood on the line.
    if ((byte & 0x7F) == CR && (last & 0x7F) == '@') return true;
    // True for 0x00 to 0x1F and 0x80 to 0x9F, the control characters with and without the parity
    // bit.
    return controls && (byte & 0x60) == 0;
}

// Subpacket data to a receiver that takes it raw.
bool MustEscapeRaw(std::uint8_t byte, std::uint8_t last) {
    return byte == ZDLE || ((byte & 0x7F) == CR && (last & 0x7F) == '@');
}

std::size_t CheckBytes(Check check) { return check == Check::Crc32 ? 4 : 2; }

// The check bytes of some bytes as the line carries them: CRC-16 high byte first,
// CRC-32 low byte first.
std::array<std::uint8_t, 4> CheckOf(std::span<const std::uint8_t> bytes, std::uint8_t extra, bool withExtra,
                                    Check check) {
    // With CRC-16 only the first two entries are filled; callers take CheckBytes(check) of them
    // and leave the rest alone.
    std::array<std::uint8_t, 4> out{};
    if (check == Check::Crc32) {
        Crc32 crc;
        crc.update(bytes);
        if (withExtra) crc.update(extra);
        const std::uint32_t v = crc.value();
        for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    } else {
        std::uint16_t crc = Crc16(bytes);
        if (withExtra) crc = Crc16Update(crc, std::span(&extra, 1));
        out[0] = static_cast<std::uint8_t>(crc >> 8);
        out[1] = static_cast<std::uint8_t>(crc & 0xFF);
    }
    return out;
}

int HexValue(std::uint8_t c) {
    c &= 0x7F;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- headers ----

Header Header::At(std::uint8_t type, std::uint32_t position) {
    Header h;
    h.type = type;
    // Low byte first: position 0x12345 becomes 45 23 01 00, which position() puts together again.
    for (int i = 0; i < 4; ++i) h.p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(position >> (8 * i));
    return h;
}

Header Header::Flags(std::uint8_t type, std::uint8_t f0, std::uint8_t f1) {
    Header h;
    h.type = type;
    // Flags run the other way from positions: the first flag byte sits in the last of the four
    // places.
    h.p[3] = f0;
    h.p[2] = f1;
    return h;
}

std::uint32_t Header::position() const {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The decoder picks its next state by this answer. After a type that is not named here it hunts
// for the next header, and subpackets behind it would be passed over.
bool CarriesData(std::uint8_t type) {
    return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND || type == ZSTDERR;
}

// ---- encoding ----

void Encoder::putRaw(std::uint8_t byte, Bytes& out) {
    out.push_back(byte);
    // Remembers the byte as sent, after any escaping, because MustEscape judges a CR by it. The
    // ZDLE put before an escaped byte is not recorded.
    last_ = byte;
}

void Encoder::put(std::uint8_t byte, Bytes& out) {
    if (MustEscape(byte, last_, escapeControls_)) {
        out.push_back(ZDLE);
        // Flipping this bit moves a control character into the printable range: XON, 0x11, goes
        // out as ZDLE 0x51, and the decoder flips it back.
        byte ^= 0x40;
    }
    putRaw(byte, out);
}

void Encoder::putData(std::uint8_t byte, Bytes& out) {
    // Escaping all controls wins over raw data. Headers and check bytes go through put() in either
    // case, so only subpacket contents are ever sent raw.
    if (!rawData_ || escapeControls_) {
        put(byte, out);
        return;
    }
    if (MustEscapeRaw(byte, last_)) {
        out.push_back(ZDLE);
        byte ^= 0x40;
    }
    putRaw(byte, out);
}

void Encoder::hexHeader(const Header& h, Bytes& out) {
    std::array<std::uint8_t, 5> body{h.type, h.p[0], h.p[1], h.p[2], h.p[3]};
    // A hex header carries CRC-16 whatever check the session uses, and the decoder expects that.
    // Its digits need no escaping, so all of it goes through putRaw.
    const auto crc = CheckOf(body, 0, false, Check::Crc16);
    for (std::uint8_t b : {ZPAD, ZPAD, ZDLE, ZHEX}) putRaw(b, out);
    auto hex = [&](std::uint8_t b) {
        putRaw(static_cast<std::uint8_t>(kHexDigits[b >> 4]), out);
        putRaw(static_cast<std::uint8_t>(kHexDigits[b & 0xF]), out);
    };
    for (std::uint8_t b : body) hex(b);
    hex(crc[0]);
    hex(crc[1]);
    putRaw(CR, out);
    putRaw(0x8A, out);   // line feed with the parity bit, as the protocol's own senders do
    // An XON restarts a peer whose flow control stopped; not after the session's last words.
    if (h.type != ZACK && h.type != ZFIN) putRaw(XON, out);
}

void Encoder::binaryHeader(const Header& h, Check check, Bytes& out) {
    std::array<std::uint8_t, 5> body{h.type, h.p[0], h.p[1], h.p[2], h.p[3]};
    putRaw(ZPAD, out);
    putRaw(ZDLE, out);
    // This byte tells the receiver how many check bytes follow the five of the body: four for
    // ZBIN32, two for ZBIN.
    putRaw(check == Check::Crc32 ? ZBIN32 : ZBIN, out);
    for (std::uint8_t b : body) put(b, out);
    const auto crc = CheckOf(body, 0, false, check);
    for (std::size_t i = 0; i < CheckBytes(check); ++i) put(crc[i], out);
}

void Encoder::subpacket(std::span<const std::uint8_t> data, std::uint8_t end, Check check, Bytes& out) {
    // An estimate, not a limit: 1024 data bytes reserve 1104. Data with many escapes can need
    // nearly twice its size, and the vector then grows.
    out.reserve(out.size() + data.size() + data.size() / 16 + 16);
    for (std::uint8_t b : data) putData(b, out);
    putRaw(ZDLE, out);
    putRaw(end, out);
    // The check covers the data before escaping and the end code, but not the ZDLE between them,
    // so a damaged end code is noticed as well.
    const auto crc = CheckOf(data, end, true, check);
    for (std::size_t i = 0; i < CheckBytes(check); ++i) put(crc[i], out);
}

Bytes CancelSequence() {
    Bytes out(8, ZDLE);
    out.insert(out.end(), 8, BS);
    return out;
}

// ---- decoding ----

void Decoder::reset() {
    // canRun_ is left alone on purpose of the count: a run of CANs that also breaks a header or
    // subpacket still adds up to a cancel.
    state_ = State::Hunt;
    escape_ = false;
    beforeEscape_ = 0;
    data_.clear();
    rawFlow_.clear();
    dataTaken_ = false;
}

Event Decoder::fail(Event::Kind kind) {
    reset();
    Event e;
    e.kind = kind;
    return e;
}

Event Decoder::feed(std::uint8_t byte) {
    // A finished subpacket stays in data_ until the next byte is fed, so the caller must use it
    // before feeding again.
    if (dataTaken_) {
        data_.clear();
        rawFlow_.clear();
        dataTaken_ = false;
    }
    // Counted ahead of the state machine, so a cancel is seen in every state. Any other byte
    // starts the count anew, and an escaped ZDLE in data never forms a run.
    canRun_ = byte == ZDLE ? canRun_ + 1 : 0;
    if (canRun_ >= kCancelRun) {
        canRun_ = 0;
        return fail(Event::Kind::Cancelled);
    }
    switch (state_) {
        case State::Hunt:
            if ((byte & 0x7F) == ZPAD) state_ = State::Pads;
            return {};
        case State::Pads:
            if ((byte & 0x7F) == ZPAD) return {};
            state_ = byte == ZDLE ? State::Form : State::Hunt;
            return {};
        case State::Form:
            headerBytes_ = 0;
            hexHalf_ = false;
            escape_ = false;
            switch (byte & 0x7F) {
                case ZHEX:
                    check_ = Check::Crc16;
                    state_ = State::HexHeader;
                    return {};
                case ZBIN:
                    check_ = Check::Crc16;
                    state_ = State::BinaryHeader;
                    return {};
                case ZBIN32:
                    check_ = Check::Crc32;
                    state_ = State::BinaryHeader;
                    return {};
                default:
                    state_ = State::Hunt;
                    return {};
            }
        case State::HexHeader: {
            const int v = HexValue(byte);
            if (v < 0) return fail(Event::Kind::BadHeader);
            if (!hexHalf_) {
                hexHigh_ = static_cast<std::uint8_t>(v);
                hexHalf_ = true;
                return {};
            }
            hexHalf_ = false;
            header_[headerBytes_++] = static_cast<std::uint8_t>(hexHigh_ << 4 | v);
            // Seven bytes are five of body and two of CRC-16, read from fourteen digits.
            return headerBytes_ == 7 ? headerRead(true) : Event{};
        }
        case State::HexTail: {
            // A hex header ends its line (CR, LF); subpackets that follow one start after it.
            const std::uint8_t c = byte & 0x7F;
            // One CR is skipped, then one LF, with or without parity. Any other byte is already
            // the subpacket's first and falls through to be decoded below.
            if (hexTail_ == 2 && c == CR) {
                hexTail_ = 1;
                return {};
            }
            state_ = State::Data;
            if (c == 0x0A) return {};
            break;
        }
        case State::BinaryHeader:
        case State::Data:
        case State::DataCheck:
            break;
    }
    // The escaped states.
    if (IsFlowControl(byte)) {
        // Flow control is dropped, and a pending escape waits for the byte after it: ZDLE XON 0x51
        // still gives 0x11. The XON behind a hex header is dropped here too, since such a header
        // sets CRC-16.
        if (!rawData_ || escape_ || state_ != State::Data || check_ != Check::Crc32) return {};
        // Data to a receiver that takes it raw, or a byte put in on the way: the check tells.
        if (data_.size() >= 2 * kMaxSubpacket) return fail(Event::Kind::BadData);
        // The index is noted before the push, so the list is in ascending order; checkHolds()
        // relies on that to take these bytes out in one pass.
        rawFlow_.push_back(data_.size());
        data_.push_back(byte);
        beforeEscape_ = byte;
        return {};
    }
    if (escape_) {
        if (byte == ZDLE) return {};   // part of a run of CANs, counted above
        escape_ = false;
        const std::uint8_t form = byte & 0x7F;
        // ZPAD, ZDLE and a form byte can also be plain data from a sender that escapes controls,
        // where ZDLE 'A' means 0x01. Hence this reading applies only with headersCut_ set.
        if (headersCut_ && (state_ == State::Data || state_ == State::DataCheck) && (beforeEscape_ & 0x7F) == ZPAD &&
            (form == ZBIN || form == ZHEX || form == ZBIN32)) {
            // A header began: the subpacket it cut is damaged, and the header is read.
            reset();
            state_ = State::Form;
            // The form byte is fed again to choose the header's kind. That step yields no event of
            // its own, so nothing is lost by returning the damage instead.
            feed(byte);
            Event cut;
            cut.kind = Event::Kind::BadData;
            return cut;
        }
        switch (byte) {
            case ZCRCE:
            case ZCRCG:
            case ZCRCQ:
            case ZCRCW:
                return onEscaped(byte, true);
            case ZRUB0:
                // 0x7F and 0xFF have codes of their own because flipping the bit would give 0x3F
                // and 0xBF, which the test below rejects.
                return onEscaped(0x7F, false);
            case ZRUB1:
                return onEscaped(0xFF, false);
            default:
                // A valid escaped byte lies in 0x40 to 0x5F, or the same range with parity. ZDLE
                // 0x31 fits neither and means damage.
                if ((byte & 0x60) != 0x40)
                    return fail(state_ == State::BinaryHeader ? Event::Kind::BadHeader : Event::Kind::BadData);
                return onEscaped(byte ^ 0x40, false);
        }
    }
    if (byte == ZDLE) {
        escape_ = true;
        return {};
    }
    beforeEscape_ = byte;
    return onEscaped(byte, false);
}

Event Decoder::onEscaped(std::uint8_t byte, bool frameEnd) {
    switch (state_) {
        case State::BinaryHeader:
            if (frameEnd) return fail(Event::Kind::BadHeader);
            header_[headerBytes_++] = byte;
            return headerBytes_ == 5 + CheckBytes(check_) ? headerRead(false) : Event{};
        case State::Data:
            if (frameEnd) {
                end_ = byte;
                crcBytes_ = 0;
                state_ = State::DataCheck;
                return {};
            }
            // Raw flow-control bytes are not counted, as checkHolds() may yet remove them; a full
            // subpacket with some put in on the way must still pass.
            if (data_.size() - rawFlow_.size() >= kMaxSubpacket) return fail(Event::Kind::BadData);
            data_.push_back(byte);
            return {};
        case State::DataCheck: {
            if (frameEnd) return fail(Event::Kind::BadData);
            crc_[crcBytes_++] = byte;
            if (crcBytes_ < CheckBytes(check_)) return {};
            if (!checkHolds()) return fail(Event::Kind::BadData);
            Event e;
            e.kind = Event::Kind::Data;
            e.check = check_;
            e.end = end_;
            dataTaken_ = true;
            // After ZCRCG and ZCRCQ another subpacket of the same frame follows directly; ZCRCE
            // and ZCRCW end the frame, so a new header must come.
            state_ = (end_ == ZCRCG || end_ == ZCRCQ) ? State::Data : State::Hunt;
            return e;
        }
        default:
            return {};
    }
}

bool Decoder::checkHolds() {
    auto holds = [&](std::span<const std::uint8_t> data) {
        const auto expected = CheckOf(data, end_, true, check_);
        return std::equal(crc_.begin(), crc_.begin() + static_cast<std::ptrdiff_t>(crcBytes_), expected.begin());
    };
    // The bytes are tried as they arrived, then with all the raw flow-control bytes removed, never
    // with only some. For 'a' XON 'b' that means three bytes, then two.
    if (data_.size() <= kMaxSubpacket && holds(data_)) return true;
    if (rawFlow_.empty()) return false;
    // Without the flow-control bytes that came raw: a sender that escapes them, and a device that put some in.
    Bytes without;
    without.reserve(data_.size() - rawFlow_.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < data_.size(); ++i) {
        if (next < rawFlow_.size() && rawFlow_[next] == i) {
            ++next;
            continue;
        }
        without.push_back(data_[i]);
    }
    if (!holds(without)) return false;
    // The caller must see the bytes the check agreed with, so the cleaned copy replaces the data.
    data_ = std::move(without);
    rawFlow_.clear();
    return true;
}

Event Decoder::headerRead(bool hex) {
    const std::span<const std::uint8_t> body(header_.data(), 5);
    const auto expected = CheckOf(body, 0, false, check_);
    const std::size_t n = CheckBytes(check_);
    // CheckOf gives the bytes in line order for both checks, so they compare directly with those
    // received behind the body.
    if (!std::equal(header_.begin() + 5, header_.begin() + 5 + static_cast<std::ptrdiff_t>(n), expected.begin()))
        return fail(Event::Kind::BadHeader);
    Event e;
    e.kind = Event::Kind::Header;
    e.check = check_;
    e.header.type = header_[0];
    for (std::size_t i = 0; i < 4; ++i) e.header.p[i] = header_[1 + i];
    data_.clear();
    rawFlow_.clear();
    escape_ = false;
    // A binary header's data starts with the very next byte, while a hex header first has its line
    // end to pass. Without data, the hunt skips that line end as noise.
    state_ = !CarriesData(e.header.type) ? State::Hunt : hex ? State::HexTail : State::Data;
    hexTail_ = 2;
    return e;
}

}  // namespace filepass::zmodem
