// Both of our sides on a paced, noisy line of our own (pacing_relay between two
// pseudo-terminals, 115200 bit/s, about one byte in 1,000 changed) on the real clock:
// the file crosses whole although the line damages it again and again. (Throughput
// on paced lines is measured by bench_transfer, not here.)
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app_env.h"
#include "components/filepass/file_transfer.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "support/child_process.h"
#include "two_lines.h"

namespace {

using namespace filepass;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One thread plays both ends: the fixture starts a relay process that joins two pseudo-terminals,
// opens them as COM1 and COM2, and the test polls a sender on the first and a receiver on the
// second until both end. The order in SetUp matters, because the device paths can be opened only
// after the relay has created them.
class PacedLine : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        // The relay is a separate process, so real time has to pass here for its bytes to arrive.
        platform::testing::UseRealClock();
        relay_ = testsupport::SpawnProgram({std::string(KRVN_BINARY_DIR) + "/bin/pacing_relay",
                                            (scratch_ / "ttyA").string(), (scratch_ / "ttyB").string(), "--rate",
                                            "115200", "--errors", "0.001", "--seed", "3"});
        // Spawning returns before the terminals exist, so look every 10 ms, and give up after 5 s
        // rather than hang.
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!(fs::exists(scratch_ / "ttyA") && fs::exists(scratch_ / "ttyB")) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(scratch_ / "ttyB")) << "the relay did not start";
        for (int i = 0; i < 2; ++i) {
            const std::string name = i == 0 ? "COM1" : "COM2";
            platform::SetCommDevice(name, (scratch_ / (i == 0 ? "ttyA" : "ttyB")).string());
            ports_[i] = platform::OpenComm(name, 4096, 4096);
            ASSERT_EQ(ports_[i], i);
            platform::Dcb dcb;
            dcb.id = static_cast<std::uint8_t>(i);
            // This does not set the pace: a pseudo-terminal does not slow bytes to its baud rate,
            // the relay's --rate does.
            dcb.baudRate = platform::CBR_38400;
            ASSERT_EQ(platform::SetCommState(dcb), 0);
        }
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp failed, and a port that was not opened is
        // then still -1.
        for (int i = 0; i < 2; ++i)
            if (ports_[i] >= 0) platform::CloseComm(ports_[i]);
        testsupport::StopProgram(relay_);
        platform::SetCommDevice("COM1", "");
        platform::SetCommDevice("COM2", "");
        AppEnv::TearDown();
    }

    int ports_[2] = {-1, -1};
    pid_t relay_ = -1;
};

TEST_F(PacedLine, ANoisyLineStillDeliversTheFileWhole) {
    const std::string bytes = transfertest::FileBytes(24 * 1024, 51);
    WriteFile("IN.BIN", bytes);
    FileSender sender(ports_[0], (scratch_ / "IN.BIN").string(), "IN.BIN", {115200, false});
    FileReceiver receiver(ports_[1], (scratch_ / "OUT.BIN").string());
    bool sending = true;
    bool receiving = true;
    // At ten bits a byte, 24 KiB needs about 2.1 s at 115200 bit/s; the rest of the minute is room
    // for repeats.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while ((sending || receiving) && Clock::now() < until) {
        if (sending) sending = sender.poll();
        if (receiving) receiving = receiver.poll();
        // Wait only when neither side moved, so bytes already there are handled without delay.
        if (!sender.moved() && !receiver.moved()) platform::PollStep();
    }
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    std::ifstream in(scratch_ / "OUT.BIN", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes) << "the file differs";
}

}  // namespace
