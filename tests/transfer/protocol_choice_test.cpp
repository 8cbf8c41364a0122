// Which protocol the component's sides speak, told from what the peer says: ZMODEM
// between two of ours, YMODEM with a peer that knows only YMODEM on either side (the
// sender after a 'C', the receiver after a block 0), and neither when nobody answers.
#include "components/filepass/file_transfer.h"
#include "stepped_sides.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;

enum class Kind { Ours, YmodemOnly };

struct Pairing {
    const char* name;
    Kind sender;
    Kind receiver;
    bool zmodem;
};

class ProtocolChoice : public transfertest::SteppedSides, public ::testing::WithParamInterface<Pairing> {};

TEST_P(ProtocolChoice, FollowsWhatThePeerSpeaks) {
    const Pairing& p = GetParam();
    const std::string bytes = FileBytes(40000, 21);
    std::unique_ptr<Transfer> sender;
    std::unique_ptr<Transfer> receiver;
    if (p.sender == Kind::Ours) sender = std::make_unique<FileSender>(sendPort_, Source(bytes), "IN.BIN");
    else sender = std::make_unique<Sender>(sendPort_, Source(bytes), "IN.BIN");
    if (p.receiver == Kind::Ours) receiver = std::make_unique<FileReceiver>(receivePort_, Target());
    else receiver = std::make_unique<Receiver>(receivePort_, Target());
    Run(sender.get(), receiver.get());
    EXPECT_EQ(sender->outcome(), Outcome::Complete);
    EXPECT_EQ(receiver->outcome(), Outcome::Complete);
    EXPECT_TRUE(Received() == bytes) << "the file differs";
    // The sender's first frame: a binary ZMODEM header, or YMODEM's block 0.
    ASSERT_FALSE(lines_.sentByA_.empty());
    EXPECT_EQ(lines_.sentByA_[0], p.zmodem ? zmodem::ZPAD : SOH);
}

INSTANTIATE_TEST_SUITE_P(Pairings, ProtocolChoice,
                         ::testing::Values(Pairing{"OursAndOurs", Kind::Ours, Kind::Ours, true},
                                           Pairing{"OursToAYmodemReceiver", Kind::Ours, Kind::YmodemOnly, false},
                                           Pairing{"AYmodemSenderToOurs", Kind::YmodemOnly, Kind::Ours, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The receiver offers ZMODEM at once and asks for YMODEM only after a moment, then
// for both in turn; with nobody there it gives up after the stated first-answer time.
using ProtocolChoiceAlone = transfertest::SteppedSides;

TEST_F(ProtocolChoiceAlone, AReceiverWithNoSenderOffersBothThenGivesUp) {
    FileReceiver receiver(receivePort_, Target());
    const std::uint32_t start = platform::GetTickCount();
    std::uint32_t firstPrompt = 0;
    Run(nullptr, &receiver, 200000, [&] {
        if (!firstPrompt && std::count(lines_.sentByB_.begin(), lines_.sentByB_.end(), CRC_START) > 0)
            firstPrompt = platform::GetTickCount();
    });
    EXPECT_EQ(receiver.outcome(), Outcome::TimedOut);
    EXPECT_GE(platform::GetTickCount() - start, kFirstAnswerLimit);
    EXPECT_LE(platform::GetTickCount() - start, kFirstAnswerLimit + 2 * kQuietBeforeEnd);
    ASSERT_GE(lines_.sentByB_.size(), 3u);
    EXPECT_EQ(lines_.sentByB_[0], zmodem::ZPAD) << "ZRINIT first";
    EXPECT_GE(firstPrompt - start, kYmodemAfter);
    EXPECT_LE(firstPrompt - start, kYmodemAfter + 10);
}

}  // namespace
