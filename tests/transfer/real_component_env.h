// The real transfer component (FILEPASS.so) through the running program, with a peer
// side of the protocol on a line of its own that the test joins to the program's line
// and steps from inside the progress dialog.
#pragma once

#include "components/filepass/file_transfer.h"
#include "platform/clock.h"
#include "transfer_env.h"
#include "two_lines.h"

namespace transfertest {

using namespace platform;

// How far the test clock moves each time the peer has taken a step.
constexpr std::uint32_t kPeerStepMs = 5;

class RealComponent : public TransferEnv {
protected:
    void SetUp() override {
        TransferEnv::SetUp();
        UseComponent("");
        StartConnected();
        SetCommDevice("COM2", std::string("memory:") + kPeerLine);
        peerPort_ = OpenComm("COM2", 4096, 4096);
        ASSERT_GE(peerPort_, 0);
    }
    void TearDown() override {
        CloseComm(peerPort_);
        SetCommDevice("COM2", "");
        TransferEnv::TearDown();
    }

    // Inside the progress dialog: steps the peer until it has ended (or until stop
    // says so), with the program's timers running, then lets the program see the
    // peer's last answers.
    void RunPeer(filepass::Transfer& peer, const std::function<bool()>& stop = nullptr,
                 std::uint32_t stepMs = kPeerStepMs) {
        bool going = true;
        for (int after = 0; after < 400;) {
            if (going) going = peer.poll() && !(stop && stop());
            else ++after;
            lines_.join();
            platform::testing::AdvanceClock(stepMs);
            platform::testing::ProcessPendingMessages();
            lines_.join();
        }
    }

    const platform::testing::ShownDialog* Progress() const { return LastDialog(filepass::kProgressDialog); }

    int peerPort_ = -1;
    JoinedLines lines_{apptest::kLine, kPeerLine};
};

}  // namespace transfertest
