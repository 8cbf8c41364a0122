// Two sides of a transfer on two in-memory ports ("sending" on COM1, "receiving" on
// COM2) that the test joins as a cable would, stepped in turn on the test clock.
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "app/app_env.h"
#include "components/filepass/transfer.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "two_lines.h"

namespace transfertest {

class SteppedSides : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        platform::SetCommDevice("COM1", "memory:sending");
        platform::SetCommDevice("COM2", "memory:receiving");
        sendPort_ = platform::OpenComm("COM1", 4096, 4096);
        receivePort_ = platform::OpenComm("COM2", 4096, 4096);
        ASSERT_EQ(sendPort_, 0);
        ASSERT_EQ(receivePort_, 1);
    }
    void TearDown() override {
        platform::CloseComm(sendPort_);
        platform::CloseComm(receivePort_);
        platform::SetCommDevice("COM1", "");
        platform::SetCommDevice("COM2", "");
        AppEnv::TearDown();
    }

    // Steps both sides (either may be missing) until both have ended or the time is up.
    void Run(filepass::Transfer* sender, filepass::Transfer* receiver, std::uint32_t limitMs = 400000,
             const std::function<void()>& each = nullptr) {
        bool sending = sender != nullptr;
        bool receiving = receiver != nullptr;
        const std::uint32_t start = platform::GetTickCount();
        while ((sending || receiving) && platform::GetTickCount() - start < limitMs) {
            if (sending) sending = sender->poll();
            lines_.join();
            if (receiving) receiving = receiver->poll();
            lines_.join();
            if (each) each();
            platform::PollStep();
        }
    }

    std::string Received() const {
        std::ifstream in(scratch_ / "OUT.BIN", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Target() const { return (scratch_ / "OUT.BIN").string(); }
    std::string Source(const std::string& bytes) {
        WriteFile("IN.BIN", bytes);
        return (scratch_ / "IN.BIN").string();
    }
    std::size_t Count(const transfertest::Stream& s, std::uint8_t byte) const {
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), byte));
    }

    int sendPort_ = -1;
    int receivePort_ = -1;
    JoinedLines lines_{"sending", "receiving"};
};

}  // namespace transfertest
