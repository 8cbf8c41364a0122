// The two sides of the protocol stepped in turn over two joined in-memory lines on
// the test clock: files of every block shape arrive byte-identical, a damaged or
// lost block is asked for again, either side can cancel, a silent peer times out,
// and a file that cannot be read or written ends both sides.
#include <fstream>

#include "app/app_env.h"
#include "components/filepass/ymodem.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "stepped_sides.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;
using transfertest::FlipByteAt;
using transfertest::JoinedLines;
using transfertest::LoseBytesAt;
namespace fs = std::filesystem;

// Offsets in the sender's stream: block 0 (128 bytes of data), then 1024-byte blocks.
constexpr std::size_t kHeaderFrame = 133;
constexpr std::size_t kDataFrame = 1029;
constexpr std::size_t BlockStart(int n) { return kHeaderFrame + static_cast<std::size_t>(n - 1) * kDataFrame; }

class Protocol : public transfertest::SteppedSides {};

class FileSizes : public Protocol, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FileSizes, ArriveByteIdentical) {
    const std::string bytes = FileBytes(GetParam());
    Sender sender(sendPort_, Source(bytes), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_EQ(Received(), bytes);
    EXPECT_EQ(receiver.bytesDone(), bytes.size());
    EXPECT_EQ(Count(lines_.sentByB_, NAK), 1u) << "only the first EOT is asked for again";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileSizes, ::testing::Values(0, 1, 128, 129, 1024, 1025, 300 * 1024 + 7),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

TEST_F(Protocol, BlockZeroCarriesTheNameAndSize) {
    Sender sender(sendPort_, Source(FileBytes(5000)), "SALES.PRS");
    Receiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    ASSERT_GE(lines_.sentByA_.size(), kHeaderFrame);
    const std::string header(lines_.sentByA_.begin() + 3, lines_.sentByA_.begin() + 3 + 15);
    EXPECT_EQ(lines_.sentByA_[0], SOH);
    EXPECT_EQ(header, std::string("SALES.PRS\0" "5000", 14) + '\0');
    EXPECT_EQ(lines_.sentByB_.front(), CRC_START);
}

// Faults on the line that the transfer gets over, and whether the receiver had to
// ask for a block again (NAK) or the sender repeated one unasked (a lost answer).
struct LineFault {
    const char* name;
    bool towardsReceiver;
    std::function<transfertest::Fault()> make;
    bool nakExpected;
};

class LineFaults : public Protocol, public ::testing::WithParamInterface<LineFault> {};

TEST_P(LineFaults, AreRepairedByAskingAgain) {
    const LineFault& f = GetParam();
    (f.towardsReceiver ? lines_.aToB_ : lines_.bToA_) = f.make();
    const std::string bytes = FileBytes(5000);
    Sender sender(sendPort_, Source(bytes), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_EQ(Received(), bytes);
    // One NAK always answers the first EOT.
    EXPECT_EQ(Count(lines_.sentByB_, NAK) > 1, f.nakExpected);
    EXPECT_GT(lines_.sentByA_.size(), BlockStart(6) + 1 + kHeaderFrame) << "something was sent again";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LineFaults,
    ::testing::Values(
        LineFault{"DataByteChanged", true, [] { return FlipByteAt(BlockStart(2) + 500); }, true},
        LineFault{"BlockNumberChanged", true, [] { return FlipByteAt(BlockStart(3) + 2); }, true},
        LineFault{"CrcChanged", true, [] { return FlipByteAt(BlockStart(2) + kDataFrame - 1); }, true},
        LineFault{"BlockZeroChanged", true, [] { return FlipByteAt(40); }, true},
        LineFault{"BytesLostInABlock", true, [] { return LoseBytesAt(BlockStart(4) + 300, 10); }, true},
        // The receiver's stream: 'C', ACK of block 0, 'C', then one ACK per block.
        LineFault{"AnswerLost", false, [] { return LoseBytesAt(4, 1); }, false},
        LineFault{"PromptForDataLost", false, [] { return LoseBytesAt(2, 1); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Block 257 carries the number 1 again: when it is lost, the receiver asks for it
// with NAK as for any block, not with the prompt that asks for the first one.
TEST_F(Protocol, ABlockLostAfterTheNumbersWrapIsAskedForAgain) {
    lines_.aToB_ = LoseBytesAt(BlockStart(257), kDataFrame);
    const std::string bytes = FileBytes(300 * 1024);
    Sender sender(sendPort_, Source(bytes), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_EQ(Received(), bytes);
    EXPECT_EQ(Count(lines_.sentByB_, CRC_START), 3u) << "start, data, and the batch's end only";
    EXPECT_EQ(Count(lines_.sentByB_, NAK), 2u) << "the lost block and the first EOT";
}

TEST_F(Protocol, ALineThatDamagesEveryBlockEndsTheTransfer) {
    lines_.aToB_ = [](transfertest::Stream& chunk, std::size_t) {
        if (chunk.size() > 100) chunk[100] ^= 0x01;
    };
    Sender sender(sendPort_, Source(FileBytes(3000)), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(receiver.outcome(), Outcome::LineFailure);
    EXPECT_EQ(sender.outcome(), Outcome::CancelledByPeer);
}

// Either side's user cancels once part of the file has passed.
class Cancelling : public Protocol, public ::testing::WithParamInterface<bool> {};

TEST_P(Cancelling, EndsBothSidesAndTellsThePeer) {
    const bool receiverCancels = GetParam();
    Sender sender(sendPort_, Source(FileBytes(50000)), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    Transfer& canceller = receiverCancels ? static_cast<Transfer&>(receiver) : sender;
    Run(&sender, &receiver, 400000, [&] {
        if (receiver.bytesDone() >= 10000 && !canceller.outcome()) canceller.cancel();
    });
    EXPECT_EQ(receiverCancels ? receiver.outcome() : sender.outcome(), Outcome::CancelledHere);
    EXPECT_EQ(receiverCancels ? sender.outcome() : receiver.outcome(), Outcome::CancelledByPeer);
    EXPECT_LT(receiver.bytesDone(), 50000u);
    platform::ComStat stat;
    platform::GetCommError(receivePort_, &stat);
    EXPECT_EQ(stat.cbInQue, 0) << "the receiver leaves nothing of the transfer on its port";
}

INSTANTIATE_TEST_SUITE_P(Sides, Cancelling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Sender"; });

TEST_F(Protocol, ASenderWhosePeerNeverStartsWaitsAMinuteThenTimesOut) {
    Sender sender(sendPort_, Source(FileBytes(10)), "IN.BIN");
    Run(&sender, nullptr, kSenderStartWait - 1000);
    EXPECT_FALSE(sender.outcome()) << "still waiting for the peer's user";
    Run(&sender, nullptr, 2000);
    EXPECT_EQ(sender.outcome(), Outcome::TimedOut);
    EXPECT_TRUE(lines_.sentByA_.empty());
}

TEST_F(Protocol, AReceiverWhosePeerNeverStartsPromptsThenTimesOut) {
    Receiver receiver(receivePort_, Target());
    Run(nullptr, &receiver, 120000);
    EXPECT_EQ(receiver.outcome(), Outcome::TimedOut);
    EXPECT_EQ(lines_.sentByB_, transfertest::Stream(kStartTries, CRC_START));
}

// A sender that falls silent mid-file holds the receiver for the stated time without
// progress, and the receiver still asks for the block meanwhile.
TEST_F(Protocol, APeerThatFallsSilentMidFileTimesTheReceiverOut) {
    Sender sender(sendPort_, Source(FileBytes(20000)), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    bool silent = false;
    std::uint32_t silentSince = 0;
    lines_.aToB_ = [&](transfertest::Stream& chunk, std::size_t offset) {
        if (offset >= BlockStart(5) && !silent) {
            silent = true;
            silentSince = platform::GetTickCount();
        }
        if (silent) chunk.clear();
    };
    Run(nullptr, &receiver, 400000, [&] {
        if (!sender.outcome()) sender.poll();
    });
    EXPECT_EQ(receiver.outcome(), Outcome::TimedOut);
    EXPECT_EQ(receiver.bytesDone(), 4u * 1024u);
    const std::uint32_t held = platform::GetTickCount() - silentSince;
    EXPECT_GE(held, kStallLimit - kPromptAgain);
    EXPECT_LE(held, kStallLimit + 1000);
    EXPECT_GE(Count(lines_.sentByB_, NAK), 3u) << "the block is asked for while waiting";
}

// ---- a peer played from a script: the faults no well-behaved peer shows ----

using transfertest::Stream;

Stream YBlock(std::uint8_t number, Stream data) {
    data.resize(data.size() <= 128 ? 128 : 1024, PAD);
    Stream frame{static_cast<std::uint8_t>(data.size() == 1024 ? STX : SOH), number,
                 static_cast<std::uint8_t>(0xFF - number)};
    frame.insert(frame.end(), data.begin(), data.end());
    const std::uint16_t crc = Crc16(data);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

Stream BlockZero(const std::string& name, std::size_t size) {
    Stream data(name.begin(), name.end());
    data.push_back(0);
    const std::string digits = std::to_string(size);
    data.insert(data.end(), digits.begin(), digits.end());
    return YBlock(0, data);
}

Stream operator+(Stream a, const Stream& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ScriptedPeer : public Protocol {
protected:
    // What the far end of each port hears from the test, and what it said.
    void ToReceiver(const Stream& bytes) { platform::testing::MemoryPortFeed("receiving", bytes); }
    void ToSender(const Stream& bytes) { platform::testing::MemoryPortFeed("sending", bytes); }
    Stream FromReceiver() { return platform::testing::MemoryPortTake("receiving"); }
    Stream FromSender() { return platform::testing::MemoryPortTake("sending"); }
    // Steps one side alone until it ends; the test-clock time it took.
    std::uint32_t StepAlone(Transfer& t, std::uint32_t limitMs = 400000) {
        const std::uint32_t start = platform::GetTickCount();
        while (t.poll() && platform::GetTickCount() - start < limitMs) platform::PollStep();
        return platform::GetTickCount() - start;
    }
};

// The sender's data ends short of the size it gave in block 0: the receiver does not
// answer the end as taken (the sender would think the file arrived) but cancels.
TEST_F(ScriptedPeer, DataShortOfTheSizeInBlockZeroIsRefusedAndTheSenderTold) {
    Receiver receiver(receivePort_, Target());
    ToReceiver(BlockZero("IN.BIN", 5000) + YBlock(1, Stream(1024, 'a')) + YBlock(2, Stream(1024, 'b')) +
               Stream{EOT, EOT});
    StepAlone(receiver);
    EXPECT_EQ(receiver.outcome(), Outcome::LineFailure);
    EXPECT_EQ(FromReceiver(), (Stream{CRC_START, ACK, CRC_START, ACK, ACK, NAK} + Stream(8, CAN)));
}

// lrzsz cancels with ten CANs and ten backspaces, which may come in the middle of a
// block: the receiver sees them as soon as the line falls quiet.
class CancelInsideABlock : public ScriptedPeer, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CancelInsideABlock, IsTheRemoteCancelAtOnce) {
    Receiver receiver(receivePort_, Target());
    const Stream cancel = Stream(10, CAN) + Stream(10, BS);
    ToReceiver(BlockZero("IN.BIN", 5000) + Stream{STX, 1, 0xFE} + Stream(GetParam(), 'x') + cancel);
    const std::uint32_t took = StepAlone(receiver);
    EXPECT_EQ(receiver.outcome(), Outcome::CancelledByPeer);
    EXPECT_LE(took, 2 * kByteWait + 100) << "the quiet after the cancel, then the drain";
}

// Cut short far from the block's end, and running past it (the block's last bytes are CANs).
INSTANTIATE_TEST_SUITE_P(Places, CancelInsideABlock, ::testing::Values(300, 1020),
                         [](const auto& info) { return "After" + std::to_string(info.param) + "Bytes"; });

// A receiver that falls silent holds the sender for the stated time: a minute while it
// decides about the offer (its user may be asked), then the shorter stall limit.
struct QuietReceiver {
    const char* name;
    Stream answers;
    std::uint32_t limit;
};

class QuietReceivers : public ScriptedPeer, public ::testing::WithParamInterface<QuietReceiver> {};

TEST_P(QuietReceivers, TimeTheSenderOutWithinTheStatedTime) {
    Sender sender(sendPort_, Source(FileBytes(5000)), "IN.BIN");
    ToSender(GetParam().answers);
    const std::uint32_t took = StepAlone(sender);
    EXPECT_EQ(sender.outcome(), Outcome::TimedOut);
    EXPECT_GE(took, GetParam().limit);
    EXPECT_LE(took, GetParam().limit + kAnswerWait + 100);
    const Stream sent = FromSender();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Stream(sent.end() - 2, sent.end()), (Stream{CAN, CAN})) << "the receiver is told";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuietReceivers,
    ::testing::Values(QuietReceiver{"SilentOnTheOffer", {CRC_START}, kFirstAnswerLimit},
                      QuietReceiver{"SilentAfterTakingTheOffer", {CRC_START, ACK}, kStallLimit}),
    [](const auto& info) { return std::string(info.param.name); });

// A lost answer costs the sender seconds, and the batch's end (which rb never answers)
// is not waited for long. The receiver's stream for 5000 bytes: 'C', ACK of block 0,
// 'C', the ACKs of blocks 1 to 5 (at 3 to 7), NAK and ACK of the EOT, 'C', and the
// ACK of the end block at 11.
class LostAnswers : public Protocol, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LostAnswers, CostSecondsNotTens) {
    lines_.bToA_ = LoseBytesAt(GetParam(), 1);
    const std::string bytes = FileBytes(5000);
    Sender sender(sendPort_, Source(bytes), "IN.BIN");
    Receiver receiver(receivePort_, Target());
    const std::uint32_t start = platform::GetTickCount();
    std::uint32_t senderEnded = 0;
    Run(&sender, &receiver, 400000, [&] {
        if (sender.outcome() && !senderEnded) senderEnded = platform::GetTickCount();
    });
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_EQ(Received(), bytes);
    EXPECT_LE(senderEnded - start, kAnswerWait + 500);
}

INSTANTIATE_TEST_SUITE_P(Answers, LostAnswers, ::testing::Values(4, 11), [](const auto& info) {
    return info.param == 4 ? std::string("ToABlock") : std::string("ToTheBatchEnd");
});

// The second case also meets the first receiver's prompt, left on the line.
TEST_F(Protocol, AFileThatCannotBeReadOrWrittenEndsBothSides) {
    {
        Sender sender(sendPort_, (scratch_ / "MISSING.BIN").string(), "MISSING.BIN");
        Receiver receiver(receivePort_, Target());
        Run(&sender, &receiver);
        EXPECT_EQ(sender.outcome(), Outcome::DiskError);
        EXPECT_EQ(receiver.outcome(), Outcome::CancelledByPeer);
    }
    {
        Sender sender(sendPort_, Source(FileBytes(100)), "IN.BIN");
        Receiver receiver(receivePort_, (scratch_ / "no-such-dir" / "OUT.BIN").string());
        Run(&sender, &receiver);
        EXPECT_EQ(receiver.outcome(), Outcome::DiskError);
        EXPECT_EQ(sender.outcome(), Outcome::CancelledByPeer);
    }
}

}  // namespace
