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

#include "components/filepass/filepass.h"

namespace {

TEST(ProgressText, SaysTheShareTheRateAndTheTimeLeftOnceTheyCanBeJudged) {
    const struct {
        std::uint64_t done, total, moved;
        std::uint32_t ms;
        const char* says;
    } cases[] = {
        {0, 78000, 0, 0, "0 of 78,000 bytes (0 %)"},
        {41000, 78000, 41000, 200, "41,000 of 78,000 bytes (52 %)"},   // too soon for a rate
        {41000, 78000, 41000, 10000, "41,000 of 78,000 bytes (52 %), 4 KB/s, 10 s left"},
        {3000000, 7000000, 2000000, 1000, "3,000,000 of 7,000,000 bytes (42 %), 1.9 MB/s, 2 s left"},
        {78000, 78000, 78000, 20000, "78,000 of 78,000 bytes (100 %), 4 KB/s"},
        {5000, 0, 5000, 1000, "5,000 bytes, 5 KB/s"},   // a sender that gave no size
        {65 * 60 * 100, 70 * 60 * 100 + 6000, 100, 1000, "390,000 of 426,000 bytes (91 %), 100 bytes/s, 6 min 0 s left"},
    };
    for (const auto& c : cases) EXPECT_EQ(filepass::ProgressText(c.done, c.total, c.moved, c.ms), c.says);
}

}  // namespace
