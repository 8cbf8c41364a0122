// The real transfer component (FILEPASS.so) through the running program, with the
// peer's side of the protocol on a line the test joins to the program's: a file
// sent and one received byte-identical while the main window's receive handling
// stays off the port, Cancel in the progress dialog, a peer that falls silent, and
// a sender whose peer never starts.
#include <signal.h>
#include <sys/resource.h>

#include "components/filepass/file_transfer.h"
#include "transfer_env.h"
#include "platform/clock.h"
#include "two_lines.h"

namespace {

using namespace platform;
using transfertest::FileBytes;
using transfertest::JoinedLines;
using transfertest::TransferEnv;
namespace fs = std::filesystem;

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


// ---- faults through the program, each with its message within the stated time and
// nothing left under the target's name ----

// A file size limit stands in for a full disk while it lives.
class DiskLimit {
public:
    explicit DiskLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit old_ {};
    void (*previous_)(int) = nullptr;
};

// The program receives from a ZMODEM peer that breaks off once 60 KB have passed.
enum class PeerFault { Killed, CancelsMidFile };

class ReceivingFaults : public RealComponent, public ::testing::WithParamInterface<PeerFault> {};

TEST_P(ReceivingFaults, EndWithTheirMessageInTheStatedTime) {
    WriteFile("PEER.PRS", FileBytes(400 * 1024));
    filepass::FileSender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    std::uint32_t brokeAt = 0;
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) {
        RunPeer(peer, [&] { return peer.bytesDone() >= 60 * 1024; });
        brokeAt = GetTickCount();
        // Killed: the peer says nothing more. Cancelling: its cancel goes out mid-subpacket.
        if (GetParam() == PeerFault::CancelsMidFile) {
            peer.cancel();
            RunPeer(peer);
        }
    });
    PeerOffers("SALES.PRS");
    const std::uint32_t took = GetTickCount() - brokeAt;
    EXPECT_FALSE(HasFile("SALES.PRS"));
    if (GetParam() == PeerFault::Killed) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Timed-Out"});
        EXPECT_LE(took, filepass::kStallLimit + 2000);
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Canceled by Remote System"});
        EXPECT_LE(took, 400 * kPeerStepMs + 100) << "at once (within the peer's last steps)";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ReceivingFaults, ::testing::Values(PeerFault::Killed, PeerFault::CancelsMidFile),
                         [](const auto& info) {
                             return info.param == PeerFault::Killed ? std::string("PeerKilled")
                                                                    : std::string("PeerCancelsMidFile");
                         });

TEST_F(RealComponent, AFullDiskHereIsADiskErrorAndThePeerIsTold) {
    WriteFile("PEER.PRS", FileBytes(400 * 1024));
    filepass::FileSender peer(peerPort_, (scratch_ / "PEER.PRS").string(), "SALES.PRS");
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) { RunPeer(peer); });
    {
        const DiskLimit limit(100 * 1024);
        PeerOffers("SALES.PRS");
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer caused a Disk Error"});
    EXPECT_EQ(peer.outcome(), filepass::Outcome::CancelledByPeer);
    EXPECT_FALSE(HasFile("SALES.PRS"));
}

TEST_F(RealComponent, APeerWhoseDiskFillsUpCancelsOurSending) {
    WriteFile("SALES.PRS", FileBytes(400 * 1024));
    filepass::FileReceiver peer(peerPort_, (scratch_ / "PEER.PRS").string());
    platform::testing::QueueFileDialogAnswer((scratch_ / "SALES.PRS").string(), 1);
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) {
        const DiskLimit limit(100 * 1024);
        RunPeer(peer);
    });
    Command(86);
    EXPECT_EQ(peer.outcome(), filepass::Outcome::DiskError);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Canceled by Remote System"});
}

// Our user cancels a file we send, or the peer falls silent while we send.
TEST_F(RealComponent, SendingEndsOnCancelOrOnASilentPeer) {
    WriteFile("SALES.PRS", FileBytes(400 * 1024));
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "silent peer");
        platform::testing::ClearModalRecords();
        lines_ = JoinedLines(apptest::kLine, kPeerLine);
        filepass::FileReceiver peer(peerPort_, (scratch_ / (cancel ? "A.PRS" : "B.PRS")).string());
        std::uint32_t brokeAt = 0;
        platform::testing::QueueFileDialogAnswer((scratch_ / "SALES.PRS").string(), 1);
        platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd dialog) {
            RunPeer(peer, [&] { return peer.bytesDone() >= 60 * 1024; });
            brokeAt = GetTickCount();
            if (cancel) {
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                RunPeer(peer);
            }
        });
        Command(86);
        if (cancel) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Canceled Locally"});
            EXPECT_EQ(peer.outcome(), filepass::Outcome::CancelledByPeer);
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Transfer Timed-Out"});
            EXPECT_LE(GetTickCount() - brokeAt, filepass::kStallLimit + 2000);
        }
        EXPECT_FALSE(line::PortNotificationsMuted());
    }
}

// A sender whose offer says more than its data holds: no file, and no message of
// the Parts' four (the result is a failure of the line).
TEST_F(RealComponent, ASenderWhoseDataIsShorterThanItsSizeLeavesNoFile) {
    namespace z = filepass::zmodem;
    z::Encoder e;
    transfertest::Stream script;
    e.binaryHeader(z::Header::Flags(z::ZFILE, z::ZCBIN), z::Check::Crc32, script);
    const std::string offer = std::string("SALES.PRS") + '\0' + "5000 0 100644 0 1 5000" + '\0';
    e.subpacket(transfertest::Stream(offer.begin(), offer.end()), z::ZCRCW, z::Check::Crc32, script);
    e.binaryHeader(z::Header::At(z::ZDATA, 0), z::Check::Crc32, script);
    e.subpacket(transfertest::Stream(3000, 'd'), z::ZCRCE, z::Check::Crc32, script);
    e.binaryHeader(z::Header::At(z::ZEOF, 3000), z::Check::Crc32, script);
    std::uint32_t start = 0;
    platform::testing::QueueDialogAction(filepass::kProgressDialog, [&](Hwnd) {
        start = GetTickCount();
        platform::testing::MemoryPortFeed(apptest::kLine, script);
    });
    PeerOffers("SALES.PRS");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(HasFile("SALES.PRS"));
    EXPECT_LE(GetTickCount() - start, 2 * filepass::kQuietBeforeEnd + 200);
}


// ---- over the internet modem an offered file comes only when the user says so ----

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
