// Bytes that arrive while no link is up, through the main window: only the start of
// a call opens the incoming-call dialog; a stray byte, or what one side sends when
// it gives up a call, opens nothing on the other side.
#include "link_env.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

class IncomingCall : public LinkEnv {
protected:
    int QueueLength() {
        ComStat stat;
        GetCommError(Link().portState[0], &stat);
        return stat.cbInQue;
    }
};

TEST_F(IncomingCall, BytesThatBeginNoCallOpenNothingAndAreDropped) {
    Start();
    const Bytes strays[] = {{'x'}, Text("\r"), {0xC0, 0x6B, 0x03}, Text("CONNECT\r\n"), Text(std::string(40, '\0'))};
    for (const Bytes& stray : strays) PeerSends(stray);
    EXPECT_EQ(LastDialog(71), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_EQ(QueueLength(), 0);
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(IncomingCall, ACallInPiecesOpensTheDialogOnceItsRingIsWhole) {
    Start();
    PeerSends(Text("xxRI"));
    EXPECT_EQ(LastDialog(71), nullptr);
    platform::testing::QueueDialogAction(71, [&](Hwnd) { Seconds(1); });
    PeerSends(Text("NG\r\nCONNECT\r\n"));
    ASSERT_NE(LastDialog(71), nullptr);
    EXPECT_EQ(Link().connected, 1) << "the bytes that opened it were read by its first poll";
    EXPECT_EQ(LineBytes(), Text("CONNECT\r\n"));
}

TEST_F(IncomingCall, TheBeginningOfARingHeldBeforeADialIsForgotten) {
    Start();
    PeerSends(Text("RIN"));
    platform::testing::QueueDialogAction(68, [](Hwnd dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    Command(84);
    const auto shown = platform::testing::ShownDialogs().size();
    PeerSends(Text("G\r\n"));
    EXPECT_EQ(platform::testing::ShownDialogs().size(), shown) << "no call from a RING split by a dial";
}

// One side gives up a call (its Cancel or its time-out); the other, idle, side is
// not called by what that sends.
struct GiveUpCase {
    const char* what;
    int dialog;            // the dialog given up on the first side: 68 dialling, 71 answering
    bool cancel;           // else its time-out
};

class GivingUp : public LinkEnv, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GivingUp, SendsNothingThatCallsTheOtherSide) {
    const GiveUpCase& c = GetParam();
    Start();
    platform::testing::QueueDialogAction(c.dialog, [&](Hwnd dialog) {
        if (c.cancel)
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        else
            Seconds(c.dialog == 68 ? 30 : 45);
    });
    if (c.dialog == 68)
        Command(84);
    else
        PeerSends(Text("RING\r\n"));
    const Bytes sent = LineBytes();
    platform::testing::ClearModalRecords();

    // What was sent because of giving up (after the dial text, if any) reaches a
    // side that is idle, as this one is now.
    const std::size_t dialText = c.dialog == 68 ? Text("RING\r\nCONNECT\r\n").size() : 0;
    ASSERT_GE(sent.size(), dialText);
    PeerSends(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(dialText), sent.end()));
    EXPECT_EQ(LastDialog(71), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, GivingUp,
                         ::testing::Values(GiveUpCase{"DialCancelled", 68, true}, GiveUpCase{"DialTimedOut", 68, false},
                                           GiveUpCase{"AnswerCancelled", 71, true},
                                           GiveUpCase{"AnswerTimedOut", 71, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
