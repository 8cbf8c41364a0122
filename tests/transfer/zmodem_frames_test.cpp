// ZMODEM's frames against what lrzsz puts on the line (headers recorded from sz and
// rz), every byte value through the escaping and back, and the decoder's answer to
// damage, flow-control bytes, over-long subpackets and the cancel sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "components/filepass/zmodem_frames.h"

namespace {

using namespace filepass::zmodem;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Everything the decoder reports for a stream, with the data of each subpacket.
struct Decoded {
    std::vector<Event> events;
    std::vector<Bytes> data;
};

Decoded DecodeAll(const Bytes& stream, Decoder& decoder) {
    Decoded out;
    for (std::uint8_t b : stream) {
        const Event e = decoder.feed(b);
        if (e.kind == Event::Kind::Nothing) continue;
        out.events.push_back(e);
        const auto d = decoder.data();
        out.data.emplace_back(d.begin(), d.end());
    }
    return out;
}

Decoded DecodeAll(const Bytes& stream) {
    Decoder decoder;
    return DecodeAll(stream, decoder);
}

TEST(ZmodemFrames, HeadersAreWrittenAsLrzszWritesThem) {
    // rz's ZRINIT (full duplex, overlapped I/O, CRC-32), sz's ZRQINIT, and sz's binary
    // CRC-32 headers for ZFILE and for ZDATA at 0.
    Bytes out;
    Encoder().hexHeader(Header::Flags(ZRINIT, CANFDX | CANOVIO | CANFC32), out);
    EXPECT_EQ(out, B("**\x18" "B0100000023be50\r\x8a\x11"));
    out.clear();
    Encoder().hexHeader(Header::At(ZRQINIT, 0), out);
    EXPECT_EQ(out, B("**\x18" "B00000000000000\r\x8a\x11"));
    out.clear();
    Encoder().binaryHeader(Header::At(ZFILE, 0), Check::Crc32, out);
    EXPECT_EQ(out, (Bytes{'*', 0x18, 'C', 0x04, 0, 0, 0, 0, 0xdd, 0x51, 0xa2, 0x33}));
    out.clear();
    Encoder().binaryHeader(Header::At(ZDATA, 0), Check::Crc32, out);
    EXPECT_EQ(out, (Bytes{'*', 0x18, 'C', 0x0a, 0, 0, 0, 0, 0xbc, 0xef, 0x92, 0x8c}));
}

TEST(ZmodemFrames, HeadersOfEveryFormReadBack) {
    const Header h = Header::At(ZRPOS, 0x12345678);
    for (int form = 0; form < 3; ++form) {
        Bytes out;
        Encoder e;
        if (form == 0) e.hexHeader(h, out);
        else e.binaryHeader(h, form == 1 ? Check::Crc16 : Check::Crc32, out);
        const Decoded d = DecodeAll(out);
        ASSERT_EQ(d.events.size(), 1u) << "form " << form;
        EXPECT_EQ(d.events[0].kind, Event::Kind::Header);
        EXPECT_EQ(d.events[0].header.type, ZRPOS);
        EXPECT_EQ(d.events[0].header.position(), 0x12345678u);
    }
}

// Every byte value, after every byte value (for the carriage return after '@').
Bytes AllPairs() {
    Bytes data;
    for (int a = 0; a < 256; ++a)
        for (int b : {0x0D, 0x8D, a}) {
            data.push_back(static_cast<std::uint8_t>(a));
            data.push_back(static_cast<std::uint8_t>(b));
        }
    return data;
}

struct EscapeCase {
    const char* name;
    Check check;
    bool controls;
};

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, EveryByteCrossesAndNoneALineMightEatIsRaw) {
    const Bytes data = AllPairs();
    Bytes frame;
    Encoder encoder(GetParam().controls);
    encoder.binaryHeader(Header::At(ZDATA, 0), GetParam().check, frame);
    const std::size_t headerEnd = frame.size();
    // Three subpackets, in 1000-byte pieces, ending as a stream does.
    for (std::size_t at = 0; at < data.size(); at += 1000) {
        const std::size_t n = std::min<std::size_t>(1000, data.size() - at);
        encoder.subpacket(std::span(data).subspan(at, n), at + n == data.size() ? ZCRCE : ZCRCG, GetParam().check,
                          frame);
    }
    for (std::size_t i = headerEnd; i < frame.size(); ++i) {
        const std::uint8_t c = frame[i];
        const std::uint8_t before = frame[i - 1];
        if (c == ZDLE) continue;
        EXPECT_TRUE(c != 0x10 && c != 0x11 && c != 0x13 && c != 0x90 && c != 0x91 && c != 0x93) << "raw " << int(c);
        if ((c & 0x7F) == 0x0D) {
            EXPECT_NE(before & 0x7F, '@') << "a raw CR after @ at " << i;
        }
        if (GetParam().controls && before != ZDLE) {
            EXPECT_NE(c & 0x60, 0) << "a raw control byte " << int(c);
        }
    }
    const Decoded d = DecodeAll(frame);
    Bytes back;
    ASSERT_FALSE(d.events.empty());
    EXPECT_EQ(d.events[0].kind, Event::Kind::Header);
    for (std::size_t i = 1; i < d.events.size(); ++i) {
        ASSERT_EQ(d.events[i].kind, Event::Kind::Data) << i;
        back.insert(back.end(), d.data[i].begin(), d.data[i].end());
    }
    EXPECT_EQ(back, data);
}

INSTANTIATE_TEST_SUITE_P(Forms, Escaping,
                         ::testing::Values(EscapeCase{"Crc32", Check::Crc32, false},
                                           EscapeCase{"Crc16", Check::Crc16, false},
                                           EscapeCase{"Crc32AllControls", Check::Crc32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Subpacket data to a receiver that takes it raw: DLE, XON, XOFF and their twins
// cross as they are (every other escape stays, the check bytes' too), and every
// byte value reads back through a decoder that takes data raw; a decoder that does
// not (any other receiver) finds the subpackets damaged, never wrong.
TEST(ZmodemFrames, RawDataEscapesOnlyZdleAndReadsBackWhereItIsTaken) {
    const Bytes data = AllPairs();
    auto frame = [&](bool raw) {
        Bytes out;
        Encoder encoder;
        encoder.rawData(raw);
        encoder.binaryHeader(Header::At(ZDATA, 0), Check::Crc32, out);
        for (std::size_t at = 0; at < data.size(); at += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, data.size() - at);
            encoder.subpacket(std::span(data).subspan(at, n), at + n == data.size() ? ZCRCE : ZCRCG, Check::Crc32, out);
        }
        return out;
    };
    const Bytes raw = frame(true);
    const Bytes escaped = frame(false);
    auto mightBeEaten = [](std::uint8_t b) { return (b & 0x7F) == 0x10 || (b & 0x7F) == 0x11 || (b & 0x7F) == 0x13; };
    const auto inData = static_cast<std::size_t>(std::count_if(data.begin(), data.end(), mightBeEaten));
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(raw.begin(), raw.end(), mightBeEaten)), inData);
    EXPECT_EQ(escaped.size() - raw.size(), inData) << "one escape fewer for each, no other change";

    Decoder taking;
    taking.rawData(true);
    const Decoded d = DecodeAll(raw, taking);
    Bytes back;
    ASSERT_GE(d.events.size(), 3u);
    for (std::size_t i = 1; i < d.events.size(); ++i) {
        ASSERT_EQ(d.events[i].kind, Event::Kind::Data) << i;
        back.insert(back.end(), d.data[i].begin(), d.data[i].end());
    }
    EXPECT_EQ(back, data);

    for (const Event& e : DecodeAll(raw).events) EXPECT_NE(e.kind, Event::Kind::Data) << "read as data without them";
}

// A decoder that takes data raw, against senders of both kinds and a line that puts
// flow-control bytes in: the subpacket's check tells which bytes are data.
struct RawReadCase {
    const char* name;
    bool sentRaw;
    bool takenRaw;
    Check check;
    bool xonsPutIn;
    Event::Kind expected;
};

class RawReading : public ::testing::TestWithParam<RawReadCase> {};

TEST_P(RawReading, KeepsTheDataTheSenderMeant) {
    const RawReadCase& c = GetParam();
    const Bytes data = B("\x11\x13 flow \x91\x93 control \x10\x90 and \x18 ZDLE");
    Bytes frame;
    Encoder encoder;
    encoder.rawData(c.sentRaw);
    encoder.binaryHeader(Header::At(ZDATA, 0), c.check, frame);
    const std::size_t headerEnd = frame.size();
    encoder.subpacket(data, ZCRCW, c.check, frame);
    if (c.xonsPutIn) {
        frame.insert(frame.begin() + static_cast<std::ptrdiff_t>(headerEnd + 8), 0x11);
        frame.insert(frame.begin() + static_cast<std::ptrdiff_t>(headerEnd + 3), 0x93);
    }
    Decoder decoder;
    decoder.rawData(c.takenRaw);
    const Decoded d = DecodeAll(frame, decoder);
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].kind, c.expected);
    if (c.expected == Event::Kind::Data) {
        EXPECT_EQ(d.data[1], data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawReading,
    ::testing::Values(RawReadCase{"EscapedToRaw", false, true, Check::Crc32, false, Event::Kind::Data},
                      RawReadCase{"EscapedWithXonsToRaw", false, true, Check::Crc32, true, Event::Kind::Data},
                      RawReadCase{"RawToRaw", true, true, Check::Crc32, false, Event::Kind::Data},
                      RawReadCase{"RawWithXonsToRaw", true, true, Check::Crc32, true, Event::Kind::BadData},
                      RawReadCase{"RawToOther", true, false, Check::Crc32, false, Event::Kind::BadData},
                      // CRC-16 subpackets are never taken raw: flow-control bytes there are skipped.
                      RawReadCase{"Crc16WithXonsToRaw", false, true, Check::Crc16, true, Event::Kind::Data}),
    [](const auto& info) { return std::string(info.param.name); });

// A subpacket after a ZDATA header, as the line brings it, changed by the case.
Bytes Subpacket(const Bytes& data) {
    Bytes out;
    Encoder e;
    e.binaryHeader(Header::At(ZDATA, 0), Check::Crc32, out);
    e.subpacket(data, ZCRCW, Check::Crc32, out);
    return out;
}

// sz --escape opens with a ZSINIT in hex whose subpacket (an empty attention
// string) follows the header's line end.
TEST(ZmodemFrames, ASubpacketAfterAHexHeaderStartsAfterItsLineEnd) {
    const Decoded d = DecodeAll(B("**\x18" "B02000000400c47\r\x8a\x11\x18@\x18k\xdd\xcd\x11"));
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].header.type, ZSINIT);
    EXPECT_EQ(d.events[0].header.f0(), TESCCTL);
    ASSERT_EQ(d.events[1].kind, Event::Kind::Data);
    EXPECT_EQ(d.events[1].end, ZCRCW);
    EXPECT_EQ(d.data[1], Bytes{0});
}

TEST(ZmodemFrames, FlowControlBytesOnTheWayAreSkipped) {
    Bytes frame = Subpacket(B("hello, world"));
    frame.insert(frame.begin() + 20, 0x11);
    frame.insert(frame.begin() + 8, 0x93);
    const Decoded d = DecodeAll(frame);
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].kind, Event::Kind::Data);
    EXPECT_EQ(d.data[1], B("hello, world"));
}

TEST(ZmodemFrames, DamageIsReportedAndTheNextHeaderReadAgain) {
    Bytes frame = Subpacket(Bytes(500, 'x'));
    frame[200] ^= 0x01;
    Bytes next;
    Encoder().hexHeader(Header::At(ZEOF, 500), next);
    frame.insert(frame.end(), next.begin(), next.end());
    const Decoded d = DecodeAll(frame);
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[1].kind, Event::Kind::BadData);
    EXPECT_EQ(d.events[2].kind, Event::Kind::Header);
    EXPECT_EQ(d.events[2].header.type, ZEOF);

    Bytes header;
    Encoder().hexHeader(Header::At(ZRPOS, 7), header);
    header[6] = 'x';   // not a hex digit
    EXPECT_EQ(DecodeAll(header).events.at(0).kind, Event::Kind::BadHeader);
}

// A frame cut short by the sender's restart: the new header inside the old subpacket
// ends it as damage and is read at once; not so on a line where every control
// character is escaped (there ZDLE 'A' is an escaped 0x01).
TEST(ZmodemFrames, AHeaderCuttingASubpacketIsRead) {
    Bytes frame = Subpacket(Bytes(500, 'x'));
    frame.resize(200);
    Bytes next;
    Encoder().binaryHeader(Header::At(ZDATA, 77), Check::Crc32, next);
    frame.insert(frame.end(), next.begin(), next.end());
    const Decoded d = DecodeAll(frame);
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[1].kind, Event::Kind::BadData);
    EXPECT_EQ(d.events[2].kind, Event::Kind::Header);
    EXPECT_EQ(d.events[2].header.position(), 77u);

    Decoder escaping;
    escaping.headersCutSubpackets(false);
    for (const Event& e : DecodeAll(frame, escaping).events) EXPECT_NE(e.header.position(), 77u);
}

TEST(ZmodemFrames, ASubpacketLongerThanAnyPeerSendsIsDamage) {
    const Decoded d = DecodeAll(Subpacket(Bytes(kMaxSubpacket + 1, 'x')));
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].kind, Event::Kind::BadData);
    EXPECT_EQ(DecodeAll(Subpacket(Bytes(kMaxSubpacket, 'x'))).events.at(1).kind, Event::Kind::Data);
}

TEST(ZmodemFrames, FiveCansCancelWhereverTheyComeButFourDoNot) {
    Bytes frame = Subpacket(Bytes(100, 'x'));
    Bytes cut(frame.begin(), frame.begin() + 40);
    const Bytes cancel = CancelSequence();
    cut.insert(cut.end(), cancel.begin(), cancel.end());
    const Decoded d = DecodeAll(cut);
    ASSERT_FALSE(d.events.empty());
    EXPECT_EQ(d.events.back().kind, Event::Kind::Cancelled);

    Bytes four(frame.begin(), frame.begin() + 40);
    four.insert(four.end(), 4, ZDLE);
    for (const Event& e : DecodeAll(four).events) EXPECT_NE(e.kind, Event::Kind::Cancelled);
}

}  // namespace
