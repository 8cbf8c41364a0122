// lrzsz (sz, rz, sb, rb) on the far end of a socat pseudo-terminal pair, the near end
// open as COM1 at 38400 bit/s, on the real clock: the tools run in their own folder
// with the terminal as their standard input and output.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "app/app_env.h"
#include "components/filepass/transfer.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "support/child_process.h"

namespace transfertest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The full path of a program on the given search path; empty when there is none.
inline std::string FindProgram(const std::string& name, const std::string& searchPath) {
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        const std::size_t colon = std::min(searchPath.find(':', start), searchPath.size());
        const fs::path candidate = fs::path(searchPath.substr(start, colon - start)) / name;
        if (colon > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = colon + 1;
    }
    return std::string();
}

class LrzszEnv : public apptest::AppEnv {
protected:
    void SetUp() override {
        // The program's environment has a PATH of its own; the tools are looked up first.
        const char* path = std::getenv("PATH");
        const std::string searchPath = path ? path : "/usr/bin:/bin";
        for (const char* tool : {"sb", "rb", "sz", "rz", "socat"}) tools_[tool] = FindProgram(tool, searchPath);
        AppEnv::SetUp();
        for (const auto& [tool, found] : tools_)
            ASSERT_FALSE(found.empty()) << tool << " is missing (scripts/install-deps.sh installs lrzsz and socat)";
        platform::testing::UseRealClock();
        fs::create_directories(scratch_ / "far");
        socat_ = testsupport::StartCable(scratch_ / "ttyA", scratch_ / "ttyB", tools_["socat"]);
        ASSERT_TRUE(fs::exists(scratch_ / "ttyB")) << "socat did not start";
        platform::SetCommDevice("COM1", (scratch_ / "ttyA").string());
        port_ = platform::OpenComm("COM1", 4096, 4096);
        ASSERT_EQ(port_, 0);
        platform::Dcb dcb;
        dcb.id = 0;
        dcb.baudRate = platform::CBR_38400;
        ASSERT_EQ(platform::SetCommState(dcb), 0);
    }

    void TearDown() override {
        testsupport::StopProgram(tool_);
        if (port_ >= 0) platform::CloseComm(port_);
        testsupport::StopProgram(socat_);
        platform::SetCommDevice("COM1", "");
        AppEnv::TearDown();
    }

    // Starts a program; with a terminal, in the far folder with the terminal as its
    // standard input and output. The names are made before the fork: the child
    // only makes system calls (see SpawnProgram).
    pid_t Spawn(const std::vector<std::string>& args, const fs::path& terminal) {
        const std::string far = (scratch_ / "far").string();
        const std::string line = terminal.string();
        const std::string log = (scratch_ / "tool.log").string();
        return testsupport::SpawnProgram(args, [&] {
            if (::chdir(far.c_str()) != 0) ::_exit(126);
            const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0) ::_exit(125);
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd >= 0) ::dup2(logFd, 2);
        });
    }

    // The tool's exit status once it has ended (waiting up to 20 s), or -1.
    int ToolStatus() {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            int status = 0;
            if (::waitpid(tool_, &status, WNOHANG) == tool_) {
                tool_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void RunToEnd(filepass::Transfer& t) {
        const auto until = Clock::now() + std::chrono::seconds(90);
        while (t.poll() && Clock::now() < until) platform::PollStep();
    }

    std::string Contents(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string ToolLog() const { return Contents(scratch_ / "tool.log"); }
    // What the far side wrote, for a failure's message.
    std::string Listing() const {
        std::string out;
        for (const auto& e : fs::directory_iterator(scratch_ / "far"))
            out += e.path().filename().string() + " " + std::to_string(e.file_size()) + "\n";
        return out;
    }

    std::map<std::string, std::string> tools_;
    int port_ = -1;
    pid_t socat_ = -1;
    pid_t tool_ = -1;
};

}  // namespace transfertest
