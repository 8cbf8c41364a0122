// Over the internet modem (the program's port mapped to a "modem:" device) a file the
// peer offers comes only when the user says so, and a refusal reaches the sender;
// over a cable nothing is asked.
#include "real_component_env.h"

namespace {

using namespace platform;
using transfertest::FileBytes;
using transfertest::JoinedLines;
using transfertest::RealComponent;
using transfertest::kPeerStepMs;
namespace fs = std::filesystem;

struct OfferCase {
    const char* name;
    bool modem;      // the program's port is the internet modem's
    bool zmodem;     // the peer speaks ZMODEM (else only YMODEM)
    int answer;      // the user's answer to the question
};

class OfferQuestion : public RealComponent, public ::testing::WithParamInterface<OfferCase> {
protected:
    void TearDown() override {
        SetCommDevice("COM1", std::string("memory:") + apptest::kLine);
        RealComponent::TearDown();
    }
};

TEST_P(OfferQuestion, AsksOverTheModemOnlyAndTellsTheSender) {
    const OfferCase& c = GetParam();
    // The port stays open on its in-memory line; its device name is the modem's now.
    if (c.modem) SetCommDevice("COM1", "modem:loopback");
    const std::string bytes = FileBytes(150 * 1024 + 9);
    WriteFile("PEER.PRS", bytes);
    std::unique_ptr<filepass::Transfer> peer;
    if (c.zmodem) peer = std::make_unique<filepass::FileSender>(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    else peer = std::make_unique<filepass::Sender>(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    platform::testing::QueueMessageBoxAnswer(c.answer);
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(*peer); });
    PeerOffers("SALES.PRS");

    const bool asked = c.modem;
    const bool taken = !c.modem || c.answer == IDYES;
    std::vector<std::string> texts = BoxTexts();
    if (asked) {
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(Boxes()[0].text, "The other side offers the file\nSALES.PRS (153609 bytes).\nReceive it?");
        EXPECT_EQ(Boxes()[0].caption, filepass::kOfferCaption);
        EXPECT_EQ(Boxes()[0].flags & 0x0F, MB_YESNO);
        texts.erase(texts.begin());
    }
    EXPECT_EQ(peer->outcome(), taken ? filepass::Outcome::Complete : filepass::Outcome::CancelledByPeer);
    EXPECT_EQ(HasFile("SALES.PRS"), taken);
    if (taken) {
        EXPECT_TRUE(ReadFile(scratch_ / "SALES.PRS") == bytes);
    }
    EXPECT_EQ(texts, taken ? std::vector<std::string>{} : std::vector<std::string>{"File Transfer Canceled Locally"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfferQuestion,
    ::testing::Values(OfferCase{"ModemYesZmodem", true, true, IDYES}, OfferCase{"ModemNoZmodem", true, true, IDNO},
                      OfferCase{"ModemYesYmodem", true, false, IDYES}, OfferCase{"ModemNoYmodem", true, false, IDNO},
                      OfferCase{"CableAsksNothing", false, true, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
