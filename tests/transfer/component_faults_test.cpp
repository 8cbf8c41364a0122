// Faults through the running program with ZMODEM peers, each with its message within
// the stated time and nothing left under the target's name: a peer killed or
// cancelling mid-file, a full disk on either side, a local cancel, a silent peer
// while sending, a sender whose data is shorter than its size.
#include <signal.h>
#include <sys/resource.h>

#include "real_component_env.h"

namespace {

using namespace platform;
using transfertest::FileBytes;
using transfertest::JoinedLines;
using transfertest::RealComponent;
using transfertest::kPeerStepMs;
namespace fs = std::filesystem;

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


}  // namespace
