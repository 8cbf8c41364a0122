// The comm driver on in-memory lines: opening, queues, the receive threshold and
// time-out, muting, events, errors and closed ports.
#include <chrono>
#include <thread>

#include "comm_env.h"

namespace {

using commtest::CommEnv;
using commtest::Notification;
using namespace platform;
using Bytes = std::vector<std::uint8_t>;

// Plays both ends of one line: Open maps a port to an in-memory line and gives it a valid rate,
// Feed sends as the far end, and Read drains the driver. Feed is tied to the line "m3", so it
// suits tests that call Open with its default line.
class MemoryPort : public CommEnv {
protected:
    int Open(const char* port = "COM3", const char* line = "memory:m3") {
        SetCommDevice(port, line);
        const int id = OpenComm(port, 4096, 4096);
        Dcb dcb;
        // SetCommState takes no separate port argument; the id inside the block selects the port.
        dcb.id = static_cast<std::uint8_t>(id);
        dcb.baudRate = 2400;
        EXPECT_EQ(SetCommState(dcb), 0);
        return id;
    }
    static void Feed(const Bytes& bytes) { platform::testing::MemoryPortFeed("m3", bytes); }
    static Bytes Read(int id) {
        Bytes out;
        // One read is not enough when more was fed than the input queue holds, because bytes held
        // back move in as room is made. For 10000 bytes and a queue of 4096 it takes at least
        // three rounds, such as 4096, 4096 and 1808.
        for (;;) {
            ComStat stat;
            // This call also clears the error word, so a test that checks a line error must do so
            // before it calls Read.
            GetCommError(id, &stat);
            if (!stat.cbInQue) return out;
            Bytes chunk(stat.cbInQue);
            const int got = ReadComm(id, chunk.data(), static_cast<int>(chunk.size()));
            out.insert(out.end(), chunk.begin(), chunk.begin() + got);
        }
    }
};

TEST_F(MemoryPort, OpensByNameOnTheMappedDevice) {
    // With no mapping set by the test, device numbers run one below port numbers: COM1 is ttyS0
    // and COM4 is ttyS3.
    EXPECT_EQ(GetCommDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(GetCommDevice("COM4"), "/dev/ttyS3");
    // Identifiers count from zero in the same way, so COM3 gives 2, which the rest of this test
    // uses directly.
    EXPECT_EQ(Open(), 2) << "COM3's identifier";
    EXPECT_TRUE(platform::testing::MemoryPortIsOpen("m3"));
    EXPECT_EQ(OpenComm("COM3", 4096, 4096), -2) << "already open";
    EXPECT_EQ(OpenComm("COM5", 4096, 4096), -1);
    SetCommDevice("COM2", "memory:shut");
    // Here the port name is known and free; it is the line behind it that refuses.
    platform::testing::MemoryPortSetOpenable("shut", false);
    EXPECT_LT(OpenComm("COM2", 4096, 4096), 0);

    Dcb rate;
    rate.id = 2;
    for (std::uint16_t speed : {std::uint16_t{300}, CBR_9600, CBR_56000}) {
        rate.baudRate = speed;
        EXPECT_EQ(SetCommState(rate), 0) << speed;
    }
    rate.baudRate = 0;
    EXPECT_LT(SetCommState(rate), 0) << "no rate";
    // The refused rate of 0 left the line as it was, so it still shows the last rate of the loop.
    EXPECT_EQ(platform::testing::MemoryPortState("m3")->baudRate, CBR_56000);

    EXPECT_EQ(CloseComm(2), 0);
    EXPECT_FALSE(platform::testing::MemoryPortIsOpen("m3"));
    // A closed port does nothing and reports failure.
    std::uint8_t byte = 0;
    EXPECT_LT(ReadComm(2, &byte, 1), 0);
    EXPECT_LT(WriteComm(2, &byte, 1), 0);
    EXPECT_NE(GetCommError(2, nullptr), 0);
    EXPECT_FALSE(EnableCommNotification(2, window, 10, 0));
}

TEST_F(MemoryPort, ReceiveNotificationAtTenBytesOrAfterTheLineFallsQuiet) {
    const int id = Open();
    SetCommEventMask(id, 0xFFFF);
    ASSERT_TRUE(EnableCommNotification(id, window, 10, 0));
    // Nine bytes stay one short of the threshold of 10. The single byte fed next reaches it and
    // brings one notification for the whole ten.
    Feed(Bytes(9, 'a'));
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 0);
    Feed({'b'});
    auto got = Dispatched();
    EXPECT_EQ(CountFlag(got, CN_RECEIVE), 1);
    EXPECT_EQ(got.front().port, id);
    EXPECT_EQ(CountFlag(got, CN_TRANSMIT), 0) << "output threshold 0 never notifies";
    // Emptying the queue matters for the next step: the 3-byte packet must start from nothing, or
    // the ten old bytes would still count towards the threshold.
    EXPECT_EQ(Read(id).size(), 10u);

    // A 3-byte packet is not left lying below the threshold.
    Feed({0xC0, 0x6B, 0x03});
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 0);
    // Stands in for the receive time-out, so this part needs no real waiting.
    platform::testing::MemoryPortQuiet("m3");
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 1);
    EXPECT_EQ(Read(id), (Bytes{0xC0, 0x6B, 0x03}));

    // The same with the driver's own 100 ms, in real time.
    Feed({0xC0, 0x6C, 0x03});
    int receives = 0;
    // The loop ends at the first notification; the 3 seconds only bound the wait on a slow
    // machine, so a missing notification fails the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!receives && std::chrono::steady_clock::now() < until) {
        receives = CountFlag(Dispatched(), CN_RECEIVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(receives, 1);
}

TEST_F(MemoryPort, MutedPortSendsEventsButNoReceiveNotifications) {
    const int id = Open();
    SetCommEventMask(id, 0xFFFF);
    // A threshold of -1 mutes that direction, while the window stays registered and still gets
    // CN_EVENT.
    EnableCommNotification(id, window, -1, -1);
    Feed(Bytes(40, 'x'));
    platform::testing::MemoryPortQuiet("m3");
    platform::testing::MemoryPortRaiseEvent("m3", EV_RLSD | EV_RLSDS);
    const auto got = Dispatched();
    EXPECT_EQ(CountFlag(got, CN_RECEIVE), 0);
    EXPECT_GE(CountFlag(got, CN_EVENT), 1);
    // Reading returns the recorded events and clears those named in the argument, which is why the
    // same call right after it gives 0.
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF) & (EV_RLSD | EV_RLSDS), EV_RLSD | EV_RLSDS);
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF), 0) << "read and cleared";

    // Arming again notifies the bytes that waited meanwhile.
    EnableCommNotification(id, window, 10, 0);
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 1);
}

TEST_F(MemoryPort, BytesBeyondTheInputQueueWaitAndArriveInOrder) {
    const int id = Open();
    Bytes sent(10000);
    // Neighbouring bytes differ by 7 modulo 256, so a lost or swapped byte shows in the
    // comparison: byte 36 is 252 and byte 37 is 259 - 256 = 3.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
    Feed(sent);
    ComStat stat;
    GetCommError(id, &stat);
    // The other 10000 - 4096 = 5904 bytes wait outside the queue until Read makes room.
    EXPECT_EQ(stat.cbInQue, 4096) << "the queue holds its size";
    EXPECT_EQ(Read(id), sent);
}

TEST_F(MemoryPort, DiscardingTheInputQueueDropsWhatWaits) {
    const int id = Open();
    // 6000 bytes overfill the queue of 4096, leaving 1904 waiting behind it. The flush has to drop
    // those too, or they would move up and Read would return them.
    Feed(Bytes(6000, 'z'));
    EXPECT_EQ(FlushComm(id, 1), 0);
    EXPECT_TRUE(Read(id).empty());
    Feed({'n', 'e', 'w'});
    EXPECT_EQ(Read(id), (Bytes{'n', 'e', 'w'}));
}

TEST_F(MemoryPort, LineErrorsSetTheErrorWordAndTheErrorEvent) {
    const int id = Open();
    SetCommEventMask(id, 0xFFFF);
    EnableCommNotification(id, window, 10, 0);
    platform::testing::MemoryPortSetError("m3", CE_FRAME);
    EXPECT_EQ(CountFlag(Dispatched(), CN_EVENT), 1);
    EXPECT_TRUE(GetCommEventMask(id, 0xFFFF) & EV_ERR);
    // The error word and the event word are separate: reading the event above did not clear the
    // error, and this read clears it for the next call.
    EXPECT_EQ(GetCommError(id, nullptr), CE_FRAME);
    EXPECT_EQ(GetCommError(id, nullptr), 0) << "cleared by reading";

    // Events outside the mask are not recorded.
    SetCommEventMask(id, EV_RXCHAR);
    platform::testing::MemoryPortRaiseEvent("m3", EV_RLSD);
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF), 0);
}

TEST_F(MemoryPort, WritesReachTheFarEndWhole) {
    const int id = Open();
    const Bytes packet = {0xC0, 0x68, 0x11, 0x11, 0x13, 0x00};
    EXPECT_EQ(WriteComm(id, packet.data(), static_cast<int>(packet.size())), 6);
    // A write of no bytes succeeds with 0 and adds nothing, so the far end still holds exactly one
    // packet.
    EXPECT_EQ(WriteComm(id, packet.data(), 0), 0);
    EXPECT_EQ(platform::testing::MemoryPortTake("m3"), packet);
}

// A far end that answers what it hears, some time later on the test clock, as a
// modem answers a command.
TEST_F(MemoryPort, AFarEndHearsEachWriteAndAnswersLater) {
    // A guard object, so that the real clock comes back even when an ASSERT leaves the test early.
    // It is set up before the port opens, so the whole life of the port runs on the test clock.
    struct TestClock {
        TestClock() { platform::testing::UseTestClock(); }
        ~TestClock() { platform::testing::UseRealClock(); }
    } clock;
    const int id = Open();
    SetCommEventMask(id, 0xFFFF);
    ASSERT_TRUE(EnableCommNotification(id, window, 10, 0));
    std::vector<Bytes> heard;
    // The handler holds a reference to heard, a local of this test, so it must not run once the
    // test body has ended. It is called during WriteComm, which lets heard be checked straight
    // after the write.
    platform::testing::MemoryPortOnWrite("m3", [&](const Bytes& written) {
        heard.push_back(written);
        platform::testing::MemoryPortFeedLater("m3", {'\r', '\n', 'O', 'K', '\r', '\n'}, 300);
    });
    const Bytes command = {'A', 'T', '\r'};
    ASSERT_EQ(WriteComm(id, command.data(), 3), 3);
    EXPECT_EQ(heard, std::vector<Bytes>{command});
    EXPECT_EQ(platform::testing::MemoryPortTake("m3"), command) << "the write is kept for the test as well";

    // The answer is due 300 ms after the write, so 299 must show nothing and one more millisecond
    // must deliver all six bytes.
    platform::testing::AdvanceClock(299);
    EXPECT_TRUE(Read(id).empty()) << "not before its time";
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 0);
    platform::testing::AdvanceClock(1);
    EXPECT_EQ(CountFlag(Dispatched(), CN_RECEIVE), 1) << "below the threshold, notified as the line falls quiet";
    EXPECT_EQ(Read(id), (Bytes{'\r', '\n', 'O', 'K', '\r', '\n'}));

    // An empty handler detaches the far end; the write below still succeeds with 3, though heard
    // stays at one entry.
    platform::testing::MemoryPortOnWrite("m3", {});
    ASSERT_EQ(WriteComm(id, command.data(), 3), 3);
    EXPECT_EQ(heard.size(), 1u) << "a far end that was stopped hears nothing more";
}

}  // namespace
