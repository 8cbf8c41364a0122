// ZMODEM's frames: headers (hex with CRC-16, binary with CRC-16 or CRC-32), data
// subpackets and their ends, and ZDLE escaping. The encoder escapes ZDLE, DLE, XON,
// XOFF and their parity-bit twins (0x18, 0x10, 0x11, 0x13, 0x90, 0x91, 0x93), a
// carriage return after '@' (0x0D, 0x8D: telnet-style lines eat them), and, when the
// peer asks, every control character. The decoder takes the line a byte at a time,
// skips flow-control bytes and noise, and reports each header and subpacket, checked.
//
// An extension between two sides of ours: a receiver that sets both bits of
// kTakesRaw in its ZRINIT's ZF1 (a pair that no other receiver sets: the protocol's
// published ZF1 flags are 0x01, 0x08 and 0x10) takes the data bytes of CRC-32
// subpackets raw but for ZDLE (and the carriage return after '@'): DLE, XON, XOFF
// and their twins cross unescaped, which on random data saves 2.3 % of the line.
// Headers and check bytes are escaped as always. Such a receiver reads a flow-control
// byte inside a CRC-32 subpacket as data, and a subpacket whose check then fails is
// checked again without the raw ones (a device on the way may put them in), so a
// sender that escapes them is read as before. A sender that does not know the bits
// ignores them, and ours sends raw only to a receiver that set them; it escapes again
// once the receiver asks for the same place a third time (a line that eats them).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace filepass::zmodem {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t ZPAD = '*', ZDLE = 0x18, ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C';

// Frame types.
inline constexpr std::uint8_t ZRQINIT = 0, ZRINIT = 1, ZSINIT = 2, ZACK = 3, ZFILE = 4, ZSKIP = 5, ZNAK = 6,
                              ZABORT = 7, ZFIN = 8, ZRPOS = 9, ZDATA = 10, ZEOF = 11, ZFERR = 12, ZCRC = 13,
                              ZCHALLENGE = 14, ZCOMPL = 15, ZCAN = 16, ZFREECNT = 17, ZCOMMAND = 18, ZSTDERR = 19;

// How a data subpacket ends: the frame goes on without a stop (ZCRCG), goes on and
// wants a ZACK (ZCRCQ), ends with a header next (ZCRCE), or ends and wants a ZACK (ZCRCW).
inline constexpr std::uint8_t ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k', ZRUB0 = 'l', ZRUB1 = 'm';

// What a receiver can do (ZRINIT's ZF0), and what a sender asks of the escaping (ZSINIT's ZF0).
inline constexpr std::uint8_t CANFDX = 0x01, CANOVIO = 0x02, CANBRK = 0x04, CANFC32 = 0x20, ESCCTL = 0x40,
                              ESC8 = 0x80;
inline constexpr std::uint8_t TESCCTL = 0x40;
// ZRINIT's ZF1: this receiver takes every data byte but ZDLE raw (see above). Both bits.
inline constexpr std::uint8_t kTakesRaw = 0xC0;
// ZFILE's ZF0: binary, no conversion.
inline constexpr std::uint8_t ZCBIN = 1;

// The longest subpacket taken: what lrzsz sends at most (8 KB).
inline constexpr std::size_t kMaxSubpacket = 8192;
// Five CANs in a row cancel the session, wherever they come.
inline constexpr int kCancelRun = 5;

enum class Check { Crc16, Crc32 };

// A header: the type and four bytes, ZP0..ZP3 (a position, low byte first), which
// are also the flags ZF3..ZF0 (ZF0 is the fourth byte).
struct Header {
    std::uint8_t type = 0;
    std::array<std::uint8_t, 4> p{};

    static Header At(std::uint8_t type, std::uint32_t position);
    static Header Flags(std::uint8_t type, std::uint8_t f0, std::uint8_t f1 = 0);
    std::uint32_t position() const;
    std::uint8_t f0() const { return p[3]; }
    std::uint8_t f1() const { return p[2]; }
};

// Builds frames into a buffer, keeping what the escaping of the next byte depends on.
class Encoder {
public:
    explicit Encoder(bool escapeControls = false) : escapeControls_(escapeControls) {}
    void escapeControls(bool on) { escapeControls_ = on; }
    // Subpacket data to a receiver that takes it raw: only ZDLE (and a carriage
    // return after '@') is escaped there; headers and check bytes stay as they are.
    // Every control character is still escaped when escapeControls is on.
    void rawData(bool on) { rawData_ = on; }
    void hexHeader(const Header& h, Bytes& out);
    void binaryHeader(const Header& h, Check check, Bytes& out);
    void subpacket(std::span<const std::uint8_t> data, std::uint8_t end, Check check, Bytes& out);

private:
    void put(std::uint8_t byte, Bytes& out);
    void putData(std::uint8_t byte, Bytes& out);
    void putRaw(std::uint8_t byte, Bytes& out);
    bool escapeControls_;
    bool rawData_ = false;
    std::uint8_t last_ = 0;
};

// The cancel sequence: CANs, with backspaces to wipe them from a terminal.
Bytes CancelSequence();

struct Event {
    enum class Kind { Nothing, Header, Data, BadHeader, BadData, Cancelled };
    Kind kind = Kind::Nothing;
    Header header;                 // Header
    Check check = Check::Crc16;    // of the header, and of the subpackets after it
    std::uint8_t end = 0;          // Data: how the subpacket ended
};

class Decoder {
public:
    // A header that starts inside a subpacket (ZPAD, ZDLE and a header's form, which
    // escaping never makes unless every control character is escaped) ends the
    // subpacket as damaged and is read: a frame cut short by the sender's restart
    // costs nothing more. Off for a line where every control character is escaped.
    void headersCutSubpackets(bool on) { headersCut_ = on; }
    // Flow-control bytes inside CRC-32 subpackets are data (a receiver that said it
    // takes data raw); a subpacket whose check fails with them is checked without them.
    void rawData(bool on) { rawData_ = on; }
    // Takes one byte from the line; the event it completes (mostly Nothing).
    Event feed(std::uint8_t byte);
    // The bytes of the subpacket of the last Data event.
    std::span<const std::uint8_t> data() const { return data_; }
    // Forgets any frame being read.
    void reset();

private:
    enum class State { Hunt, Pads, Form, HexHeader, HexTail, BinaryHeader, Data, DataCheck };
    Event onEscaped(std::uint8_t byte, bool frameEnd);
    Event headerRead(bool hex);
    // Whether the subpacket read holds its check (data_ then holds its bytes).
    bool checkHolds();
    Event fail(Event::Kind kind);

    State state_ = State::Hunt;
    bool escape_ = false;
    int canRun_ = 0;
    Check check_ = Check::Crc16;
    std::uint8_t hexHigh_ = 0;
    bool hexHalf_ = false;
    int hexTail_ = 0;          // bytes of a hex header's line end still to pass over
    std::array<std::uint8_t, 9> header_{};
    std::size_t headerBytes_ = 0;
    std::uint8_t end_ = 0;
    std::array<std::uint8_t, 4> crc_{};
    std::size_t crcBytes_ = 0;
    Bytes data_;
    std::vector<std::size_t> rawFlow_;   // where data_ holds flow-control bytes that came raw
    bool rawData_ = false;
    bool dataTaken_ = false;   // the last subpacket was handed out: the next one starts afresh
    bool headersCut_ = true;
    std::uint8_t beforeEscape_ = 0;   // the raw byte before the ZDLE being read
};

// Whether subpackets follow a header of this type.
bool CarriesData(std::uint8_t type);

}  // namespace filepass::zmodem
