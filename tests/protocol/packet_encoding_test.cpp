// Peer packets as they go on the line, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "app/state.h"
#include "bytes.h"
#include "link/link_config.h"
#include "protocol/packet_decode.h"
#include "protocol/peer_packets.h"

namespace {

using protocol::EncodePeerPacket;
using protocol::PacketData;
using protocol_test::Bytes;
using protocol_test::Hex;

// Encodes peer packets and compares them with exact bytes, then decodes encoded packets to show
// that both directions agree. Each number is a length byte followed by decimal text, and the
// packet's third byte is the total length. Besides its arguments the encoder reads the tool table
// and the link configuration in the global application state. Tests change both, so the fixture
// resets that state before and after each test.
class PacketEncoding : public ::testing::Test {
protected:
    void SetUp() override { app::ResetState(); }
    void TearDown() override { app::ResetState(); }
};

// One row of the byte table: the four arguments of EncodePeerPacket and the bytes they must give.
// An empty expected means that nothing is sent.
struct EncodeCase {
    const char* what;
    std::uint16_t code;
    PacketData data;
    std::int16_t first;
    std::int16_t second;
    Bytes expected;
};

TEST_F(PacketEncoding, BytesOnTheLine) {
    // Lengths can be checked by hand: the placement has 3 header bytes, then 1+2, 1+3, 1+3 and 1+3
    // for its four numbers, 18 in all or 0x12. Code 110 differs, as its state is one raw byte and
    // not text.
    const EncodeCase cases[] = {
        {"next slide to index 4", 12, {}, 4, 0, {0xC0, 0x0C, 0x05, 0x01, 0x34}},
        {"previous slide to index 0", 10, {}, 0, 0, {0xC0, 0x0A, 0x05, 0x01, 0x30}},
        {"show slide 12", 14, {}, 12, 0, {0xC0, 0x0E, 0x06, 0x02, 0x31, 0x32}},
        {"minimise carries a zero byte", 110, {}, 0, 0, {0xC0, 0x6E, 0x04, 0x00}},
        {"maximise", 110, {}, 0, 2, {0xC0, 0x6E, 0x04, 0x02}},
        {"undo", 108, {}, 0, 0, {0xC0, 0x6C, 0x03}},
        {"close show", 83, {}, 0, 0, {0xC0, 0x53, 0x03}},
        {"board clear", 109, {}, 0, 0, {0xC0, 0x6D, 0x03}},
        {"horizontal line down", 78, {}, 0, 1, {0xC0, 0x4E, 0x07, 0x01, 0x30, 0x01, 0x31}},
        {"vertical thumb at -32768", 79, {}, -32768, 4,
         {0xC0, 0x4F, 0x0C, 0x06, '-', '3', '2', '7', '6', '8', 0x01, '4'}},
        {"placement", 82, {nullptr, 10, -20, 640, 480}, 0, 0,
         {0xC0, 0x52, 0x12, 2, '1', '0', 3, '-', '2', '0', 3, '6', '4', '0', 3, '4', '8', '0'}},
        {"an unknown code puts nothing on the line", 9, {}, 1, 1, {}},
        {"hang-up without a link puts nothing on the line", 107, {}, 0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(EncodePeerPacket(c.code, c.data, c.first, c.second)), Hex(c.expected)) << c.what;
}

TEST_F(PacketEncoding, PointerEventTakesWidthAndColourFromTheToolRow) {
    // The first argument, 1, selects this row, so the width and colour set here must turn up in
    // the packet.
    app::State().toolTable[1].width = 3;
    app::State().toolTable[1].color = 0xFF;
    // After the header come 100, -5, tool 1, second argument 0, width 3, and the colour as upper
    // half 0 and lower half 255. With their length bytes that makes 22 bytes, 0x16.
    const Bytes expected = {0xC0, 0x68, 0x16, 0x03, 0x31, 0x30, 0x30, 0x02, 0x2D, 0x35, 0x01,
                            0x31, 0x01, 0x30, 0x01, 0x33, 0x01, 0x30, 0x03, 0x32, 0x35, 0x35};
    EXPECT_EQ(Hex(EncodePeerPacket(104, {nullptr, 100, -5}, 1, 0)), Hex(expected));

    // A lower colour half of 0x8000 or more travels as a negative number.
    app::State().toolTable[0].color = 0x0012FF00;
    const Bytes pointer = EncodePeerPacket(104, {nullptr, 1, 2}, 0, 2);
    const auto decoded = protocol::DecodePeerPacket(pointer);
    // Asserted because the next lines index elements 5 and 6. The colour 0x0012FF00 splits into
    // 0x0012 and 0xFF00, and the latter read as signed 16 bits is -256.
    ASSERT_EQ(decoded.values.size(), 7u);
    EXPECT_EQ(decoded.values[5], 0x12);
    EXPECT_EQ(decoded.values[6], -256);

    EXPECT_TRUE(EncodePeerPacket(104, {nullptr, 1, 2}, 2, 0).empty()) << "no tool row 2";
}

TEST_F(PacketEncoding, NamePacketsCarryTheBareNameAndRewriteTheCallersPath) {
    struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"C:\\SHOWS\\SALES.PRS", "SALES.PRS"},
        {"/home/ann/shows/SALES.PRS", "SALES.PRS"},
        {"C:LOGO.BMP", "LOGO.BMP"},
        {"PLAIN.PCX", "PLAIN.PCX"},
    };
    for (auto& c : cases) {
        // A copy, because the encoder writes the bare name back into the string it is given.
        std::string path = c.path;
        const Bytes bytes = EncodePeerPacket(18, {&path}, 0, 0);
        EXPECT_EQ(path, c.name) << c.path;
        // Four bytes stand before the name; asserted first so that reading bytes 2 and 3 and the
        // range from 4 stays within the packet.
        ASSERT_EQ(bytes.size(), 4 + c.name.size()) << c.path;
        EXPECT_EQ(bytes[2], bytes.size());
        EXPECT_EQ(bytes[3], c.name.size());
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()), c.name);
    }
    std::string sales = "C:\\SHOWS\\SALES.PRS";
    EXPECT_EQ(Hex(EncodePeerPacket(18, {&sales}, 0, 0)), "C0 12 0D 09 53 41 4C 45 53 2E 50 52 53");

    // A name too long for the peer to accept is not sent; the caller still gets it short.
    std::string longPath = "/d/" + std::string(140, 'N') + ".PRS";
    // The bare name is 144 characters long here. Refusing the packet and shortening the path are
    // separate results, so both are checked.
    EXPECT_TRUE(EncodePeerPacket(103, {&longPath}, 0, 0).empty());
    EXPECT_EQ(longPath, std::string(140, 'N') + ".PRS");
}

TEST_F(PacketEncoding, HangUpPacketOnlyOverAConnectedCable) {
    auto& link = app::State().linkConfig;
    link.connected = 1;
    EXPECT_EQ(Hex(EncodePeerPacket(107, {}, 0, 0)), "C0 6B 03");
    // A non-empty init string is what makes this a modem link. The link stays connected, so it
    // alone accounts for the missing packet.
    std::strcpy(link.initString, "ATZ");
    EXPECT_TRUE(EncodePeerPacket(107, {}, 0, 0).empty()) << "no 107 over a modem link";
}

// What one side encodes, the other decodes into the twin command with the same values.
TEST_F(PacketEncoding, EveryMirroredActionDecodesIntoItsTwin) {
    std::string name = "/x/DECK.PRS";
    struct {
        std::uint16_t code;
        PacketData data;
        std::int16_t first, second;
        // The id the receiver gets: 10, 12 and 14 become 76, 75 and 77, while the other codes in
        // this table keep their number.
        std::uint16_t command;
        // For code 104 the last three values are not arguments: they are the width 1 and the
        // colour halves 0 and 1 of tool row 1 as ResetState leaves it.
        std::vector<std::int16_t> values;
    } cases[] = {
        {10, {}, 7, 0, 76, {7}},
        {12, {}, 32767, 0, 75, {32767}},
        {14, {}, -1, 0, 77, {-1}},
        {78, {}, 120, 4, 78, {120, 4}},
        {79, {}, 0, 3, 79, {0, 3}},
        {82, {nullptr, -8, -8, 1936, 1056}, 0, 0, 82, {-8, -8, 1936, 1056}},
        {104, {nullptr, -32768, 32767}, 1, 2, 104, {-32768, 32767, 1, 2, 1, 0, 1}},
        {108, {}, 0, 0, 108, {}},
        {109, {}, 0, 0, 109, {}},
        {83, {}, 0, 0, 83, {}},
    };
    for (const auto& c : cases) {
        const auto action = protocol::DecodePeerPacket(EncodePeerPacket(c.code, c.data, c.first, c.second));
        EXPECT_EQ(action.kind, protocol::RemoteAction::Kind::Command) << c.code;
        EXPECT_EQ(action.id, c.command) << c.code;
        EXPECT_EQ(action.values, c.values) << c.code;
    }
    // Loading is checked apart from the table because it carries a name instead of numbers; the
    // folder is gone after the round trip.
    const auto load = protocol::DecodePeerPacket(EncodePeerPacket(18, {&name}, 0, 0));
    EXPECT_EQ(load.id, 74);
    EXPECT_EQ(load.name, "DECK.PRS");
}

}  // namespace
