// The link sign after a transfer: what was sent, where a received file was written,
// or what stopped it, until the call ends.
#include "app/link_sign.h"
#include "transfer_env.h"

namespace {

using transfertest::TransferEnv;
namespace fs = std::filesystem;

class TransferOutcome : public TransferEnv {};

TEST_F(TransferOutcome, TheSignSaysWhatHappenedAndWhereAReceivedFileWent) {
    StartConnected();
    const struct {
        std::int16_t result;
        bool sending;
        std::string says;
    } cases[] = {
        {0, true, "sent SEND.PRS"},
        {0, false, "received NEW.PRS into " + (scratch_ / "NEW.PRS").string()},
        {-2, false, "receiving NEW.PRS stopped: cancelled by the other side"},
        {-3, true, "sending SEND.PRS stopped: timed out"},
    };
    WriteFile("SEND.PRS", "x");
    for (const auto& c : cases) {
        answer() = c.result;
        fs::remove(scratch_ / "NEW.PRS");
        if (c.sending) {
            platform::testing::QueueFileDialogAnswer((scratch_ / "SEND.PRS").string(), 1);
            Command(86);
        } else {
            PeerOffers("NEW.PRS");
        }
        EXPECT_EQ(app::LinkSignText(), "In a call over COM1, Null Modem - " + c.says);
    }
    // The call ends: the next one starts without it.
    app::State().linkConfig.connected = 0;
    app::RefreshLinkSign();
    app::State().linkConfig.connected = 1;
    EXPECT_EQ(app::LinkSignText(), "In a call over COM1, Null Modem");
}

}  // namespace
