// Modem initialisation over a real pseudo-terminal against the test peer, which
// plays a Hayes modem: it echoes the command and answers OK or ERROR.
#include <chrono>
#include <thread>

#include "link_env.h"
#include "support/child_process.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

using testsupport::SpawnProgram;
using testsupport::StopProgram;

// The test's own PATH is a scratch folder, so the tools are named by their place.
std::string Tool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
    return name;
}

class ModemPeer : public linktest::LinkEnv, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        LinkEnv::SetUp();
        // The peer answers in real time, so the 6-second answer wait runs on it too.
        platform::testing::UseRealClock();
        socat_ = testsupport::StartCable(scratch_ / "ttyA", scratch_ / "ttyB", Tool("socat"));
        peer_ = SpawnProgram({Tool("python3"), std::string(KRVN_SOURCE_DIR) + "/tests/peer/krvnpeer.py",
                       (scratch_ / "ttyB").string(), "modem", "--echo", "--reply", GetParam()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the peer opens its end
        WriteFile("MODEMS.INI", "[Devices]\nCOM1=" + (scratch_ / "ttyA").string() +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=-234\n[Modems]\n"
                                    "Default Modem=Hayes\nDefault Init=ATZ\n");
    }
    void TearDown() override {
        StopProgram(peer_);
        StopProgram(socat_);
        LinkEnv::TearDown();
    }
    pid_t socat_ = -1;
    pid_t peer_ = -1;
};

TEST_P(ModemPeer, InitialisesOrReportsTheFailure) {
    const bool ok = GetParam() == "ok";
    platform::testing::QueueMessageBoxAnswer(IDNO);
    Start();
    const auto* dialog = LastDialog(67);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ShowedText(dialog, ok ? "Hayes Initialized" : "Hayes Initialization Failed"));
    EXPECT_EQ(dialog->result, ok ? 1 : 0);
    if (ok) {
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Link().portState[0], 0) << "the port stays open";
    } else {
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "Default Modem Initialization Failed. Setup Modem?");
        EXPECT_EQ(Link().portState[0], 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ModemPeer, ::testing::Values("ok", "error"));

}  // namespace
