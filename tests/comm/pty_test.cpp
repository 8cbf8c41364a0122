// The comm driver on a real pseudo-terminal pair (socat): what one end writes the
// other reads unchanged, flow-control characters included, with the notifications
// of a real line.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "comm_env.h"
#include "support/child_process.h"

namespace {

using commtest::CommEnv;
using namespace platform;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The driver holds one end of a socat pair as COM1, and the test holds the other as the plain
// descriptor far_. WriteFar and ReadFar act as the remote side, while ReadPort goes through the
// driver and pumps its notifications.
class PseudoTerminal : public CommEnv {
protected:
    void SetUp() override {
        CommEnv::SetUp();
        dir_ = fs::temp_directory_path() / ("krvn-pty-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        socat_ = testsupport::StartCable(dir_ / "ttyA", dir_ / "ttyB");
        ASSERT_TRUE(fs::exists(dir_ / "ttyB")) << "socat did not start";
        // Non-blocking, so that ReadFar can keep pumping messages and stop at its deadline while
        // no data is there.
        far_ = ::open((dir_ / "ttyB").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(far_, 0);
        // The far end is put in raw mode before the port opens. Otherwise the terminal could echo,
        // edit lines or act on 0x11 and 0x13 itself, and the tests would measure that instead of
        // the driver.
        termios t{};
        ::tcgetattr(far_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(far_, TCSANOW, &t);

        SetCommDevice("COM1", (dir_ / "ttyA").string());
        id_ = OpenComm("COM1", 4096, 4096);
        // The Dcb below names port 0 outright, so any other identifier has to stop the setup here.
        ASSERT_EQ(id_, 0);
        Dcb dcb;
        dcb.id = 0;
        dcb.baudRate = CBR_9600;
        dcb.flags = 0x0301;   // binary, XON/XOFF both ways, as the program stores it
        dcb.xonChar = 0x11;
        dcb.xoffChar = 0x13;
        // The limits are a quarter and three quarters of the 4096-byte queue.
        dcb.xonLim = 1024;
        dcb.xoffLim = 3072;
        ASSERT_EQ(SetCommState(dcb), 0);
        SetCommEventMask(id_, 0xFFFF);
        EnableCommNotification(id_, window, 10, 0);
    }

    // Runs even when an ASSERT stopped SetUp halfway, which is why far_ and id_ start at -1. Both
    // ends are closed before socat is stopped, and the directory holding its links goes after
    // that.
    void TearDown() override {
        CloseComm(id_);
        if (far_ >= 0) ::close(far_);
        StopSocat();
        fs::remove_all(dir_);
        CommEnv::TearDown();
    }

    void StopSocat() { testsupport::StopProgram(socat_); }

    // A partial write counts as a failure, which suits the short packets sent here. The ASSERT
    // leaves only this helper, so the calling test goes on.
    void WriteFar(const Bytes& b) { ASSERT_EQ(::write(far_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

    // Returns what came within 5 seconds, even if that is less than want, so a stall shows up as a
    // failed comparison. It can also return more than want, as it takes up to 512 bytes at a time.
    Bytes ReadFar(std::size_t want) {
        Bytes out;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (out.size() < want && Clock::now() < until) {
            // The driver's messages are dispatched on this thread, so they would stand still if
            // the loop only read.
            platform::testing::ProcessPendingMessages();
            std::uint8_t buf[512];
            const ssize_t n = ::read(far_, buf, sizeof buf);
            if (n > 0) out.insert(out.end(), buf, buf + n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return out;
    }

    // Reads the port until want bytes came, collecting the notifications meanwhile.
    Bytes ReadPort(std::size_t want, std::vector<commtest::Notification>* seen = nullptr) {
        Bytes out;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (out.size() < want && Clock::now() < until) {
            // Dispatched empties the shared list, so without seen the notifications that arrive
            // during the wait are dropped; a test that needs them must pass a vector.
            auto got = Dispatched();
            if (seen) seen->insert(seen->end(), got.begin(), got.end());
            ComStat stat;
            GetCommError(id_, &stat);
            if (stat.cbInQue) {
                Bytes chunk(stat.cbInQue);
                const int n = ReadComm(id_, chunk.data(), static_cast<int>(chunk.size()));
                out.insert(out.end(), chunk.begin(), chunk.begin() + n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return out;
    }

    fs::path dir_;
    pid_t socat_ = -1;
    int far_ = -1;
    int id_ = -1;
};

// A pointer packet of length 17 and a placement packet of length 19: their length
// bytes are XON and XOFF.
const Bytes kPointer17 = {0xC0, 0x68, 0x11, 1, '1', 1, '2', 1, '1', 1, '0', 1, '1', 1, '0', 1, '1'};
// Three leading bytes and four groups of a count and three digits make 3 + 4 * 4 = 19, which is
// 0x13, the XOFF character.
const Bytes kPlacement19 = {0xC0, 0x52, 0x13, 3, '1', '0', '0', 3, '1', '2', '0', 3, '6', '4', '0', 3, '4', '8', '0'};

TEST_F(PseudoTerminal, FlowControlCharactersPassBothWays) {
    // The joined 36 bytes have XON at index 2 and XOFF at index 19. A line that acted on them
    // would swallow both and might stop after the second, so the comparison would fail.
    Bytes out = kPointer17;
    out.insert(out.end(), kPlacement19.begin(), kPlacement19.end());
    ASSERT_EQ(WriteComm(id_, out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    EXPECT_EQ(ReadFar(out.size()), out);

    WriteFar(out);
    std::vector<commtest::Notification> seen;
    EXPECT_EQ(ReadPort(out.size(), &seen), out);
    // At least one, not exactly one: a real line may deliver the 36 bytes in several pieces.
    EXPECT_GE(CountFlag(seen, CN_RECEIVE), 1);
}

TEST_F(PseudoTerminal, AShortPacketIsNotifiedAfterTheReceiveTimeOut) {
    // Three bytes are below the threshold of 10, so the notification can only come from the
    // time-out.
    WriteFar({0xC0, 0x6B, 0x03});
    int receives = 0;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (!receives && Clock::now() < until) {
        receives = CountFlag(Dispatched(), CN_RECEIVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(receives, 1);
    EXPECT_EQ(ReadPort(3), (Bytes{0xC0, 0x6B, 0x03}));
}

// A far end that reads slowly (a slow line) fills the terminal's queue: the driver
// holds what does not fit and hands it on as the line takes it; the device is not lost.
TEST_F(PseudoTerminal, AFullLineQueueHoldsTheBytesInsteadOfLosingTheDevice) {
    Bytes out(256 * 1024);
    // The added i / 251 breaks the 256-byte period of i * 7, so that a lost block of 256 bytes
    // shows as well. Byte 0 is 0, but byte 256 is 1792 + 1 = 1793, or 1 modulo 256.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    for (std::size_t at = 0; at < out.size(); at += 4096) {
        // Nothing reads the far end during these 64 writes, yet each must be accepted whole; the
        // driver has to keep what the terminal cannot take.
        ASSERT_EQ(WriteComm(id_, out.data() + at, 4096), 4096) << "at " << at;
        platform::testing::ProcessPendingMessages();
    }
    EXPECT_EQ(GetCommEventMask(id_, 0xFFFF) & EV_RLSDS, 0) << "no carrier loss";
    // Compared as a bool, so that a failure does not print the contents of two 256 KB vectors.
    EXPECT_TRUE(ReadFar(out.size()) == out) << "every byte arrives, in order";
}

TEST_F(PseudoTerminal, AVanishedFarEndCountsAsALostCarrier) {
    ::close(far_);
    // Tells TearDown that the descriptor is already closed; closing the number again could hit a
    // file opened since.
    far_ = -1;
    StopSocat();
    std::uint16_t events = 0;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (!(events & EV_RLSD) && Clock::now() < until) {
        // Reading clears the events, so they are gathered across rounds; otherwise a bit seen in
        // an earlier round would be missing from the check below.
        if (CountFlag(Dispatched(), CN_EVENT)) events |= GetCommEventMask(id_, 0xFFFF);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(events & (EV_RLSD | EV_RLSDS), EV_RLSD | EV_RLSDS);
    std::uint8_t byte = 0;
    EXPECT_LT(WriteComm(id_, &byte, 1), 0) << "the line is gone";
}

}  // namespace
