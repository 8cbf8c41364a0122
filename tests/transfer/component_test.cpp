// The real transfer component (FILEPASS.so) through the running program, with the
// peer's side of the protocol on a line the test joins to the program's: a file
// sent and one received byte-identical (with a YMODEM peer and with a ZMODEM one)
// while the main window's receive handling stays off the port, at the pace of the
// line rather than of a timer, Cancel in the progress dialog, a peer that falls
// silent, and a sender whose peer never starts.
#include "real_component_env.h"

namespace {

using namespace platform;
using transfertest::FileBytes;
using transfertest::JoinedLines;
using transfertest::RealComponent;
using transfertest::kPeerStepMs;
namespace fs = std::filesystem;

TEST_F(RealComponent, SendsAFileThePeerReceivesWhole) {
    const std::string bytes = FileBytes(200 * 1024 + 3);
    WriteFile("SALES.PRS", bytes);
    filepass::Receiver peer(peerPort_, (scratch_ / "PEER.PRS").string());
    platform::testing::QueueFileDialogAnswer((scratch_ / "SALES.PRS").string(), 1);
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(peer); });
    Command(86);

    EXPECT_EQ(peer.outcome(), filepass::Outcome::Complete);
    EXPECT_EQ(ReadFile(scratch_ / "PEER.PRS"), bytes);
    EXPECT_TRUE(Boxes().empty());
    const transfertest::Stream offer = OfferPacket("SALES.PRS");
    ASSERT_GT(lines_.sentByA_.size(), offer.size());
    EXPECT_TRUE(std::equal(offer.begin(), offer.end(), lines_.sentByA_.begin())) << "the name goes first";
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Progress()->caption, "File Transfer");
    EXPECT_TRUE(ShowedText(Progress(), "Sending SALES.PRS"));
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(RealComponent, ReceivesAFileAndTheLinkGoesOnAfterwards) {
    const std::string bytes = FileBytes(120 * 1024);
    WriteFile("PEER.PRS", bytes);
    filepass::Sender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(peer); });
    PeerOffers("SALES.PRS");

    EXPECT_EQ(peer.outcome(), filepass::Outcome::Complete);
    EXPECT_EQ(ReadFile(scratch_ / "SALES.PRS"), bytes);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(ShowedText(Progress(), "Receiving SALES.PRS"));
    // The receive path takes packets again: the peer hangs up.
    PeerSends({0xC0, 107, 3});
    EXPECT_EQ(Link().connected, 0);
}

// With a peer that speaks ZMODEM, the program's component does too, both ways.
TEST_F(RealComponent, SpeaksZmodemWithAZmodemPeerBothWays) {
    const std::string bytes = FileBytes(300 * 1024 + 11);
    WriteFile("SALES.PRS", bytes);
    {
        filepass::FileReceiver peer(peerPort_, (scratch_ / "PEER.PRS").string());
        platform::testing::QueueFileDialogAnswer((scratch_ / "SALES.PRS").string(), 1);
        platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(peer); });
        Command(86);
        EXPECT_EQ(peer.outcome(), filepass::Outcome::Complete);
        EXPECT_TRUE(ReadFile(scratch_ / "PEER.PRS") == bytes);
        const transfertest::Stream offer = OfferPacket("SALES.PRS");
        ASSERT_GT(lines_.sentByA_.size(), offer.size());
        EXPECT_EQ(lines_.sentByA_[offer.size()], filepass::zmodem::ZPAD) << "a ZMODEM header after the name";
    }
    lines_ = JoinedLines(apptest::kLine, kPeerLine);
    {
        filepass::FileSender peer(peerPort_, (scratch_ / "SALES.PRS").string(), "SALES.PRS");
        platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(peer); });
        PeerOffers("COPY.PRS");
        EXPECT_EQ(peer.outcome(), filepass::Outcome::Complete);
        EXPECT_TRUE(ReadFile(scratch_ / "COPY.PRS") == bytes);
        ASSERT_FALSE(lines_.sentByB_.empty());
        EXPECT_EQ(lines_.sentByB_[0], filepass::zmodem::ZPAD);
    }
    EXPECT_TRUE(Boxes().empty());
}

// The component's own loop answers each block as it arrives: a peer stepped every
// millisecond passes a block a millisecond, where a dialog stepped by a timer would
// take a tick of the timer for each one.
TEST_F(RealComponent, ReceivingKeepsThePaceOfTheLineNotOfATimer) {
    constexpr std::size_t kBlocks = 100;
    const std::string bytes = FileBytes(kBlocks * 1024);
    WriteFile("PEER.PRS", bytes);
    filepass::Sender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    std::uint32_t firstData = 0;
    std::uint32_t lastData = 0;
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) {
        RunPeer(peer, [&] {
            if (peer.bytesDone() > 0 && !firstData) firstData = GetTickCount();
            if (peer.bytesDone() == bytes.size() && !lastData) lastData = GetTickCount();
            return false;
        }, 1);
    });
    PeerOffers("SALES.PRS");

    EXPECT_EQ(peer.outcome(), filepass::Outcome::Complete);
    EXPECT_EQ(ReadFile(scratch_ / "SALES.PRS"), bytes);
    ASSERT_GT(lastData, firstData);
    EXPECT_LE(lastData - firstData, 2 * kBlocks);
}

TEST_F(RealComponent, CancelInTheProgressDialogEndsBothSidesAndLeavesNoFile) {
    WriteFile("PEER.PRS", FileBytes(100 * 1024));
    filepass::Sender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd dialog) {
        RunPeer(peer, [&] { return peer.bytesDone() >= 20 * 1024; });
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        RunPeer(peer);
    });
    PeerOffers("SALES.PRS");

    EXPECT_EQ(peer.outcome(), filepass::Outcome::CancelledByPeer);
    EXPECT_FALSE(HasFile("SALES.PRS"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Canceled Locally"});
    EXPECT_FALSE(line::PortNotificationsMuted());
}

// The part received goes beside the target, never under its name, and stays there
// for a later transfer of the same file.
TEST_F(RealComponent, APeerThatFallsSilentMidFileLeavesNoPartialFile) {
    WriteFile("PEER.PRS", FileBytes(100 * 1024));
    filepass::Sender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    auto partSize = [&]() -> std::uintmax_t {
        for (const auto& e : fs::directory_iterator(scratch_))
            if (e.path().filename().string().rfind(".SALES.PRS.", 0) == 0) return e.file_size();
        return 0;
    };
    bool partWritten = false;
    bool targetWritten = true;
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) {
        RunPeer(peer, [&] { return peer.bytesDone() >= 10 * 1024; });
        partWritten = partSize() >= 9 * 1024;
        targetWritten = HasFile("SALES.PRS");
        // The peer says no more; the program's side waits out its time-outs.
    });
    PeerOffers("SALES.PRS");

    EXPECT_TRUE(partWritten);
    EXPECT_FALSE(targetWritten);
    EXPECT_FALSE(HasFile("SALES.PRS"));
    EXPECT_GE(partSize(), 9u * 1024u) << "the part stays aside";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Timed-Out"});
}

TEST_F(RealComponent, ASenderWhosePeerNeverStartsEndsOnItsOwn) {
    WriteFile("SALES.PRS", "slides");
    platform::testing::QueueFileDialogAnswer((scratch_ / "SALES.PRS").string(), 1);
    const std::uint32_t start = GetTickCount();
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [](Hwnd) {});
    Command(86);
    EXPECT_GE(GetTickCount() - start, filepass::kSenderStartWait);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Timed-Out"});
    EXPECT_EQ(LineBytes(), OfferPacket("SALES.PRS")) << "only the name went out";
}


}  // namespace
