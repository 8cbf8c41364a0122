// The ReceiveRing and the framing scan, with a dispatch that takes each packet out
// as command 119 does and records it.
#include <gtest/gtest.h>

#include <random>

#include "bytes.h"
#include "protocol/packet_decode.h"
#include "protocol/packet_layout.h"
#include "protocol/receive_ring.h"
#include "protocol/receive_scan.h"

namespace {

using protocol::ReceiveRing;
using protocol::ScanEnd;
using protocol_test::Bytes;
using protocol_test::Hex;
using protocol_test::Join;

// Feeds deliveries of bytes to a ReceiveRing and checks which packets ScanRing finds and how each
// scan ends. A packet is 0xC0, a code, its total length and then its contents: this one is code
// 12, five bytes long, with a field of one character, "4". Deliver appends and scans, the scan
// calls TakeOne with a packet at the read position, and TakeOne moves it from the ring to taken.
// The ring outlives a delivery, so an unfinished packet waits there for the next.
const Bytes kNext4 = {0xC0, 0x0C, 0x05, 0x01, 0x34};
const Bytes kUndo = {0xC0, 0x6C, 0x03};
const Bytes kHangUp = {0xC0, 0x6B, 0x03};
const Bytes kMinimise = {0xC0, 0x6E, 0x04, 0x00};

class Framing : public ::testing::Test {
protected:
    // Appends a delivery and scans it, as ReceivePeerBytes does.
    ScanEnd Deliver(const Bytes& bytes) {
        EXPECT_EQ(ring.append(bytes), bytes.size());
        return protocol::ScanRing(ring, [this] { TakeOne(); });
    }

    void TakeOne() {
        // Byte 2 holds the length of the whole packet, header included; at() only looks, and take
        // below removes the bytes.
        const std::size_t length = ring.at(2);
        Bytes packet(length);
        ring.take(length, packet.data());
        taken.push_back(packet);
    }

    std::vector<std::string> TakenHex() const {
        std::vector<std::string> out;
        for (const auto& p : taken) out.push_back(Hex(p));
        return out;
    }

    ReceiveRing ring;
    std::vector<Bytes> taken;
};

TEST_F(Framing, PacketsOfOneDeliveryAreTakenInOrder) {
    EXPECT_EQ(Deliver(Join({kNext4, kUndo, kMinimise})), ScanEnd::Empty);
    EXPECT_EQ(TakenHex(), (std::vector<std::string>{Hex(kNext4), Hex(kUndo), Hex(kMinimise)}));
}

TEST_F(Framing, ASplitPacketWaitsForItsLastByte) {
    // Four of the five bytes stated have come, so the packet stays in the ring.
    EXPECT_EQ(Deliver({0xC0, 0x0C, 0x05, 0x01}), ScanEnd::Partial);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(Deliver({0x34}), ScanEnd::Empty);
    EXPECT_EQ(TakenHex(), std::vector<std::string>{Hex(kNext4)});
    // Even a header split after its start byte.
    EXPECT_EQ(Deliver({0xC0}), ScanEnd::Partial);
    EXPECT_EQ(Deliver({0x6C, 0x03}), ScanEnd::Empty);
    EXPECT_EQ(taken.size(), 2u);
}

TEST_F(Framing, APacketAtTheEndOfTheBufferIsCopiedInTwoPieces) {
    // Moves both indexes to 4094 in a ring of 4096, so the next packet lies at 4094, 4095, 0, 1
    // and 2 and the read index ends at 3.
    const Bytes filler(4094, 0x00);
    ASSERT_EQ(ring.append(filler), filler.size());
    ring.skip(filler.size());
    ASSERT_EQ(ring.readIndex(), 4094);
    EXPECT_EQ(Deliver(kNext4), ScanEnd::Empty);
    EXPECT_EQ(TakenHex(), std::vector<std::string>{Hex(kNext4)});
    EXPECT_EQ(ring.readIndex(), kNext4.size() - 2);
}

TEST_F(Framing, NoiseBeforeAStartByteIsSkipped) {
    EXPECT_EQ(Deliver(Join({{0x00, 0x41, 0x0D, 0x0A, 0xFF}, kUndo})), ScanEnd::Empty);
    EXPECT_EQ(TakenHex(), std::vector<std::string>{Hex(kUndo)});
}

TEST_F(Framing, TheScanStopsAfterAHangUpPacket) {
    EXPECT_EQ(Deliver(Join({kHangUp, kUndo})), ScanEnd::AfterHangUp);
    EXPECT_EQ(TakenHex(), std::vector<std::string>{Hex(kHangUp)});
    EXPECT_EQ(ring.unread(), kUndo.size());
    // Not reset: the packet behind it goes with the next delivery.
    EXPECT_EQ(Deliver({}), ScanEnd::Empty);
    EXPECT_EQ(taken.back(), kUndo);
}

TEST_F(Framing, AnUnknownCodeIsConsumedWithoutADispatch) {
    EXPECT_EQ(Deliver({0xC0, 0x09, 0x03}), ScanEnd::Empty);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(ring.unread(), 0u);
}

// A damaged packet never stalls the ring nor swallows the good packet behind it.
TEST_F(Framing, DamagedPacketsAreDroppedAndTheNextGoodOneIsTaken) {
    // Each damaged packet has a good one right behind it. Where the length promises more than
    // came, as 0xFF with only five bytes following, the scan must not wait for the rest: code 0x6C
    // cannot be that long. In the count of 128 the length does add up, 0x84 being 132 = 4 + 128,
    // so the count itself is what must be refused.
    const struct {
        const char* what;
        Bytes damaged;
    } cases[] = {
        {"length below 3", {0xC0, 0x0C, 0x02}},
        {"length 0", {0xC0, 0x6C, 0x00}},
        {"field running past the packet", {0xC0, 0x0C, 0x05, 0x04, 0x31}},
        {"count of 128", Join({{0xC0, 0x12, 0x84, 0x80}, Bytes(128, 'A')})},
        {"number of 10 characters", Join({{0xC0, 0x0C, 0x0E, 0x0A}, Bytes(10, '1')})},
        {"empty field", {0xC0, 0x0C, 0x04, 0x00}},
        {"missing second field", {0xC0, 0x4E, 0x05, 0x01, 0x31}},
        {"fields short of the length", {0xC0, 0x0C, 0x08, 0x01, 0x31, 0x41, 0x41, 0x41}},
        {"empty packet with a long length", {0xC0, 0x6C, 0xFF}},
        {"state packet without its byte", {0xC0, 0x6E, 0x03}},
    };
    for (const auto& c : cases) {
        taken.clear();
        ring.clear();
        EXPECT_EQ(Deliver(Join({c.damaged, kNext4})), ScanEnd::Empty) << c.what;
        ASSERT_FALSE(taken.empty()) << c.what;
        EXPECT_EQ(taken.back(), kNext4) << c.what;
        // A damaged packet may still reach the dispatch, but decoding must then turn it into Drop.
        for (const auto& p : taken) {
            if (p != kNext4) {
                EXPECT_EQ(protocol::DecodePeerPacket(p).kind, protocol::RemoteAction::Kind::Drop) << c.what;
            }
        }
    }
}

// Whatever noise came before, the line is in step again within one longest packet.
TEST_F(Framing, RandomBytesNeverHoldBackTheGoodPacketsBehindThem) {
    // A fixed seed gives the same noise in each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        taken.clear();
        ring.clear();
        Bytes noise(random() % 600);
        // About a quarter of the bytes are start bytes, which makes many false headers.
        for (auto& b : noise) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xC0 : random());
        Deliver(noise);
        // These 300 bytes are more than the 255 a length byte can state, so a false packet begun
        // in the noise is complete before the last good one comes.
        for (int i = 0; i < 100; ++i) Deliver(kUndo);
        ASSERT_GE(taken.size(), 1u) << "round " << round;
        EXPECT_EQ(taken.back(), kUndo) << "round " << round;
        EXPECT_EQ(ring.unread(), 0u) << "round " << round;
        for (const auto& p : taken) {
            ASSERT_GE(p.size(), 3u);
            protocol::DecodePeerPacket(p);   // must stay inside the copy (ASan build)
        }
    }
}

TEST(ReceiveRing, NeverOverwritesUnreadBytes) {
    ReceiveRing ring;
    const Bytes block(5000, 0x55);
    // One place stays free, so that equal indexes mean an empty ring: of 5000 bytes 4095 fit.
    EXPECT_EQ(ring.append(block), ReceiveRing::kSize - 1);
    EXPECT_EQ(ring.unread(), ReceiveRing::kSize - 1);
    EXPECT_EQ(ring.append(block), 0u);
    ring.skip(10);
    // Skipping ten unread bytes makes room for just ten of the 5000 offered.
    EXPECT_EQ(ring.append(block), 10u);
    ring.reset();
    EXPECT_EQ(ring.unread(), 0u);
    EXPECT_EQ(ring.readIndex(), ring.writeIndex());
}

}  // namespace
