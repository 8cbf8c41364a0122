// Received packets turned into remote commands: numbers, names from the peer, and
// the codes that ask something else of the window.
#include <gtest/gtest.h>

#include "bytes.h"
#include "platform/types.h"
#include "protocol/packet_decode.h"

namespace {

using protocol::DecodePeerPacket;
using protocol::RemoteAction;
using protocol_test::Bytes;
using protocol_test::Join;
using protocol_test::Text;
using Kind = RemoteAction::Kind;

// Feeds hand-built peer packets to the decoder and checks the kind, id, name or state offset that
// comes back. NamePacket frames a text as C0, code, total length, text length and characters; the
// total counts the four bytes in front, so "4" travels as C0, code, 05, 01, 34. Numbers use the
// same frame because they are sent as decimal text. The tests go from parsing one number field,
// through names that are accepted or dropped, to codes that yield another kind than Command.
Bytes NamePacket(std::uint8_t code, const std::string& name) {
    return Join({{0xC0, code, static_cast<std::uint8_t>(4 + name.size()), static_cast<std::uint8_t>(name.size())},
                 Text(name)});
}

Bytes NumberPacket(std::uint8_t code, const std::string& number) {
    return NamePacket(code, number);
}

TEST(NumberFromField, TakesSignAndDigitsUpToTheFirstOtherCharacter) {
    const struct {
        const char* text;
        // The parsed number is cut to 16 bits: 65535 becomes -1, and 999999999 (0x3B9AC9FF) keeps
        // 0xC9FF, which is -13825.
        std::int16_t value;
    } cases[] = {
        {"4", 4},          {"0", 0},        {"-5", -5},     {"-32768", -32768}, {"32767", 32767},
        {"65535", -1},     {"12abc", 12},   {"abc", 0},     {"-", 0},           {" 7", 7},
        {"+3", 3},         {"999999999", static_cast<std::int16_t>(999999999 & 0xFFFF)},
    };
    for (const auto& c : cases) EXPECT_EQ(protocol::NumberFromField(c.text), c.value) << c.text;
}

TEST(PeerNames, OnlyBareFileNamesAreTaken) {
    const struct {
        // A std::string rather than a char pointer, so that the entry with a zero byte inside
        // keeps all its 9 characters.
        std::string name;
        bool taken;
    } cases[] = {
        {"SALES.PRS", true},     {"logo.bmp", true},       {"NO_EXT", true},
        {"../SALES.PRS", false}, {"..", false},            {"A..B", false},
        {"/etc/passwd", false},  {"dir/SALES.PRS", false}, {"C:SALES.PRS", false},
        {"C:\\AUTOEXEC.BAT", false}, {"\\\\host\\share", false},
        {std::string("SA\0ES.PRS", 9), false}, {"TAB\tNAME", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol::IsBareFileName(c.name), c.taken) << c.name;
        for (std::uint8_t code : {std::uint8_t{18}, std::uint8_t{103}}) {
            const RemoteAction a = DecodePeerPacket(NamePacket(code, c.name));
            EXPECT_EQ(a.kind, c.taken ? Kind::Command : Kind::Drop) << c.name;
            if (c.taken) {
                // Code 18 is turned into command 74, while 103 keeps its own number.
                EXPECT_EQ(a.id, code == 18 ? 74 : 103);
                EXPECT_EQ(a.name, c.name);
            }
        }
    }
}

TEST(PeerPackets, CodesThatAskSomethingElseOfTheWindow) {
    const RemoteAction hangUp = DecodePeerPacket(Bytes{0xC0, 0x6B, 0x03});
    EXPECT_EQ(hangUp.kind, Kind::HangUp);

    const RemoteAction state = DecodePeerPacket(Bytes{0xC0, 0x6E, 0x04, 0x00});
    EXPECT_EQ(state.kind, Kind::WindowState);
    EXPECT_EQ(state.id, 110);
    // Offset 3 is the byte right after C0, the code and the length.
    EXPECT_EQ(state.stateOffset, 3u);

    // The peer may minimise, maximise and restore through code 80, nothing else.
    const RemoteAction minimise = DecodePeerPacket(NumberPacket(80, std::to_string(std::int16_t(0xF020))));
    // 0xF020 does not fit a signed 16-bit number, so it travels as "-4064" and has to come back as
    // the unsigned command.
    EXPECT_EQ(minimise.kind, Kind::SystemCommand);
    EXPECT_EQ(minimise.id, platform::SC_MINIMIZE);
    EXPECT_EQ(DecodePeerPacket(NumberPacket(80, std::to_string(std::int16_t(0xF060)))).kind, Kind::Drop)
        << "the peer cannot close this window";

    // This packet is framed correctly, so it is the unknown code 9 that gets it dropped.
    EXPECT_EQ(DecodePeerPacket(Bytes{0xC0, 0x09, 0x03}).kind, Kind::Drop);
    EXPECT_EQ(DecodePeerPacket(Bytes{0xC0, 0x6C}).kind, Kind::Drop) << "truncated";
    EXPECT_EQ(DecodePeerPacket(Bytes{0xC0, 0x6C, 0x03, 0x00}).kind, Kind::Drop) << "longer than its length";
}

}  // namespace
