// Modem initialisation over a real pseudo-terminal against the test peer, which
// plays a Hayes modem: it echoes the command and answers OK or ERROR.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "link_env.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives a test that crashed
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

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
        socat_ = Spawn({Tool("socat"), "pty,raw,echo=0,link=" + (scratch_ / "ttyA").string(),
                        "pty,raw,echo=0,link=" + (scratch_ / "ttyB").string()});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(scratch_ / "ttyB") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        peer_ = Spawn({Tool("python3"), std::string(KRVN_SOURCE_DIR) + "/tests/peer/krvnpeer.py",
                       (scratch_ / "ttyB").string(), "modem", "--echo", "--reply", GetParam()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the peer opens its end
        WriteFile("MODEMS.INI", "[Devices]\nCOM1=" + (scratch_ / "ttyA").string() +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=-234\n[Modems]\n"
                                    "Default Modem=Hayes\nDefault Init=ATZ\n");
    }
    void TearDown() override {
        Stop(peer_);
        Stop(socat_);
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
