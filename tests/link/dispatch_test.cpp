// The receive path's dispatch into remote commands, seen by a window that records
// every command with its payload block, as the main window's handlers receive it.
#include <functional>

#include "link_env.h"
#include "platform/memory.h"
#include "protocol/receive_ring.h"

namespace {

using linktest::Bytes;
using linktest::Text;

// Feeds raw packet bytes to a recorder window and compares the commands that come back. Deliver
// passes the bytes to ReceivePeerBytes, RecorderProc answers the dispatch command by calling
// DispatchPeerPacket, and the commands that follow land in the received list. That list,
// dispatchStuck and duringCommand are globals shared by the window procedure and the tests, so
// SetUp resets them for each test. The checks read the list straight after a delivery, without
// pumping messages themselves.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
using namespace platform;

struct Received {
    Message message;
    WParam id;
    std::vector<std::int16_t> values;
    std::string name;
    int state = -1;
    LParam lParam = 0;
    bool operator==(const Received&) const = default;
};

std::vector<Received> received;
bool dispatchStuck = false;
std::function<void(WParam)> duringCommand;

LResult RecorderProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    if (msg == WM_COMMAND && wParam == protocol::kDispatchCommand) {
        if (!dispatchStuck) protocol::DispatchPeerPacket(hwnd);
        return 0;
    }
    if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) {
        Received r{msg, wParam, {}, {}, -1, 0};
        if (msg == WM_SYSCOMMAND) {
            r.lParam = lParam;
        } else if (wParam == 74 || wParam == 103) {
            GlobalLockGuard lock(static_cast<Hglobal>(lParam));
            r.name = lock.get<char>();
        } else if (wParam == 110) {
            // For command 110 lParam is the address of a byte and not a global handle, so it must
            // be told apart before the handle branch below.
            r.state = *reinterpret_cast<const std::uint8_t*>(lParam);
        } else if (lParam) {
            const Hglobal block = static_cast<Hglobal>(lParam);
            GlobalLockGuard lock(block);
            const auto* v = lock.get<std::int16_t>();
            // The block's size gives the count: the seven fields of packet 104 make 14 bytes and
            // so 7 values. They are copied because the block is freed after the command.
            r.values.assign(v, v + GlobalSize(block) / 2);
        } else {
            r.lParam = lParam;
        }
        received.push_back(r);
        // The hook runs after the push, so inside it received.size() already counts this command.
        if (duringCommand) duringCommand(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Dispatch : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        WndClass wc;
        wc.proc = RecorderProc;
        wc.instance = 1;
        wc.className = "RecorderClass";
        RegisterClass(wc);
        recorder = CreateWindow("RecorderClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1);
        received.clear();
        dispatchStuck = false;
        duringCommand = nullptr;
        protocol::ClearReceiveRing();
        app::State().linkConfig.connected = 1;
    }
    void TearDown() override {
        DestroyWindow(recorder);
        // The hook may hold a lambda that captured the fixture, so it must not outlive the test.
        duringCommand = nullptr;
        AppEnv::TearDown();
    }
    void Deliver(const Bytes& bytes) {
        protocol::ReceivePeerBytes(recorder, static_cast<std::uint16_t>(bytes.size()), bytes.data());
    }
    Hwnd recorder = 0;
};

Bytes Packet(std::uint8_t code, std::initializer_list<std::string> fields) {
    Bytes p = {0xC0, code, 0};
    for (const auto& f : fields) {
        p.push_back(static_cast<std::uint8_t>(f.size()));
        p.insert(p.end(), f.begin(), f.end());
    }
    // Byte 2 holds the whole length, header included, and is known only once the fields are in:
    // Packet(78, {"12", "4"}) is 3 + 3 + 2 = 8 bytes. Being one byte, it limits a packet to 255.
    p[2] = static_cast<std::uint8_t>(p.size());
    return p;
}

TEST_F(Dispatch, EveryCodeBecomesItsCommandWithItsBlock) {
    // The peer sends system commands as signed 16-bit numbers: -4064 is 0xF020, SC_MINIMIZE.
    // Packet 110 is spelled out because its payload is a bare byte without a length prefix.
    const struct {
        Bytes packet;
        Received expected;
    } cases[] = {
        {Packet(10, {"2"}), {WM_COMMAND, 76, {2}}},
        {Packet(12, {"4"}), {WM_COMMAND, 75, {4}}},
        {Packet(14, {"-7"}), {WM_COMMAND, 77, {-7}}},
        {Packet(18, {"SALES.PRS"}), {WM_COMMAND, 74, {}, "SALES.PRS"}},
        {Packet(78, {"12", "4"}), {WM_COMMAND, 78, {12, 4}}},
        {Packet(79, {"0", "1"}), {WM_COMMAND, 79, {0, 1}}},
        {Packet(80, {"-4064"}), {WM_SYSCOMMAND, SC_MINIMIZE, {}, {}, -1, -1}},
        {Packet(82, {"10", "20", "640", "480"}), {WM_COMMAND, 82, {10, 20, 640, 480}}},
        {Packet(83, {}), {WM_COMMAND, 83}},
        {Packet(103, {"NOTES.TXT"}), {WM_COMMAND, 103, {}, "NOTES.TXT"}},
        {Packet(104, {"100", "-5", "1", "0", "3", "0", "255"}), {WM_COMMAND, 104, {100, -5, 1, 0, 3, 0, 255}}},
        {Packet(108, {}), {WM_COMMAND, 108}},
        {Packet(109, {}), {WM_COMMAND, 109}},
        {{0xC0, 0x6E, 0x04, 0x02}, {WM_COMMAND, 110, {}, {}, 2}},
    };
    const std::size_t blocks = GlobalBlockCount();
    for (const auto& c : cases) {
        received.clear();
        Deliver(c.packet);
        ASSERT_EQ(received.size(), 1u) << c.expected.id;
        EXPECT_EQ(received[0], c.expected) << c.expected.id;
    }
    EXPECT_EQ(GlobalBlockCount(), blocks) << "copies and payload blocks are freed";

    received.clear();
    // These three packets are framed correctly, yet must yield no command: a code absent from the
    // table, a system command other than minimising, and a name that leads out of its directory.
    Deliver({0xC0, 0x09, 0x03});
    Deliver(Packet(80, {"-4000"}));   // SC_CLOSE from the peer
    Deliver(Packet(18, {"../SALES.PRS"}));
    EXPECT_TRUE(received.empty());
}

TEST_F(Dispatch, PacketsArriveInOrderAcrossDeliveries) {
    Deliver(Join({Packet(12, {"1"}), Packet(12, {"2"}), Packet(12, {"3"})}));
    const Bytes split = Packet(12, {"4"});
    Deliver(Bytes(split.begin(), split.begin() + 3));
    EXPECT_EQ(received.size(), 3u) << "not before its last byte";
    Deliver(Bytes(split.begin() + 3, split.end()));
    ASSERT_EQ(received.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(received[i].values, std::vector<std::int16_t>{static_cast<std::int16_t>(i + 1)});
}

TEST_F(Dispatch, ANestedReceiveAppliesEveryPacketOnceInOrder) {
    // While the first command runs (as a dialog's nested loop would), more bytes come.
    duringCommand = [this](WParam) {
        // Only the first command delivers more, which keeps the nesting from repeating. Packet 2
        // is still waiting when 3 arrives, so a nested dispatch could overtake or repeat it.
        if (received.size() == 1) Deliver(Packet(12, {"3"}));
    };
    Deliver(Join({Packet(12, {"1"}), Packet(12, {"2"})}));
    ASSERT_EQ(received.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(received[i].values, std::vector<std::int16_t>{static_cast<std::int16_t>(i + 1)});
}

TEST_F(Dispatch, APacketWhoseCopyCannotBeMadeIsDroppedOnce) {
    platform::testing::FailNextAllocations(1);
    Deliver(Join({Packet(12, {"1"}), Packet(12, {"2"})}));
    ASSERT_EQ(received.size(), 1u) << "the scan goes on with the next packet";
    EXPECT_EQ(received[0].values, std::vector<std::int16_t>{2});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Error Allocating Memory - Aborting Load");
}

TEST_F(Dispatch, AFloodThatIsNotTakenOutIsRefusedNotWrittenOver) {
    dispatchStuck = true;
    Bytes undo;
    for (int i = 0; i < 1000; ++i) undo.insert(undo.end(), {0xC0, 0x6C, 0x03});
    for (int i = 0; i < 40; ++i) Deliver(undo);   // 120000 bytes
    // One slot of the ring stays empty, since equal read and write indexes mean an empty ring.
    const std::size_t kept = protocol::ReceiveRing::kSize - 1 + protocol::kReceiveBacklogBytes;
    EXPECT_EQ(protocol::RefusedPeerBytes(), 120000u - kept);
    EXPECT_TRUE(received.empty());

    dispatchStuck = false;
    Deliver({});
    EXPECT_EQ(received.size(), kept / 3) << "what was kept is applied, in order";
}

TEST_F(Dispatch, TheScanStopsAfterAHangUpThatResetsTheRing) {
    // Both packets come in one delivery, so the second is already in the ring when the hang-up
    // resets it; a scan that kept its old position would still run it.
    Deliver(Join({{0xC0, 0x6B, 0x03}, Packet(12, {"5"})}));
    EXPECT_EQ(app::State().linkConfig.connected, 0);
    EXPECT_TRUE(received.empty()) << "bytes after the hang-up are discarded with the ring";
    EXPECT_EQ(protocol::ReceiveRingReadIndex(), protocol::ReceiveRingWriteIndex());
}

}  // namespace
