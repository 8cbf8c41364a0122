// The cable link through the real main window: calling, answering, the packets sent
// after connecting, hanging up on either side, and the loss of the line.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <functional>

#include "link_env.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

// Runs the real program over an in-memory line and plays both the user and the peer. A test calls
// Start(), then places a call with command 84, receives one through a fed RING, or takes the
// connected state from Connect(). The dialogs are modal, so their script is queued under the
// dialog number before the command or bytes that open them; it runs while the dialog is up, moving
// the clock and feeding replies. Afterwards the recorded dialogs, box texts, link state and sent
// bytes are compared. LineBytes() takes the bytes it returns, so each later call sees just what
// was sent since.
class CableLink : public LinkEnv {};

TEST_F(CableLink, TheCalledSideFollowsRingAndConnectAndAnswersOnce) {
    Start();
    std::string afterRing;
    // The script runs inside PeerSends below, so it has to be queued first. It saves what it sees
    // in a local, because the dialog is gone by the time the checks run.
    platform::testing::QueueDialogAction(71, [&](Hwnd dialog) {
        Seconds(1);   // the first poll reads what opened the dialog
        afterRing = GetDlgItemText(dialog, 134);
        platform::testing::MemoryPortFeed(kLineName, Text("CONNECT\r\n"));
        Seconds(1);
    });
    PeerSends(Text("RING\r\n"));

    EXPECT_EQ(afterRing, "RING\r\n");
    const auto* dialog = LastDialog(71);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Incoming Call");
    EXPECT_TRUE(ShowedText(dialog, "CONNECT\r\n"));
    EXPECT_EQ(dialog->result, 1);
    EXPECT_EQ(Link().connected, 1);
    EXPECT_EQ(LineBytes(), Text("CONNECT\r\n")) << "exactly one answer, and no packet";
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(CableLink, TheCallingSideSendsTheDialTextAndThenItsStateAndPlacement) {
    Start();
    Bytes dialled;
    platform::testing::QueueDialogAction(68, [&](Hwnd) {
        // Taking the dial text here, before the reply is fed, separates it from the packets sent
        // once the link is up, which are read into sent further down.
        dialled = LineBytes();
        platform::testing::MemoryPortFeed(kLineName, Text("CONNECT\r\n"));
        Seconds(1);
    });
    Command(84);

    EXPECT_EQ(dialled, Text("RING\r\nCONNECT\r\n"));
    EXPECT_EQ(Link().connected, 1);
    const auto* notice = LastDialog(70);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->caption, "Connect Message");
    EXPECT_TRUE(ShowedText(notice, "CONNECT\r\n"));
    const Bytes sent = LineBytes();
    // The size is asserted first because the next check forms begin() + 4, which must not pass the
    // end of a shorter buffer.
    ASSERT_GE(sent.size(), 4u);
    // A packet is 0xC0, a type, the length of the whole packet, then its data. Here the type is
    // 0x6E (110), the length 4 and the data byte 1, the normal window state; 0 is iconic and 2
    // zoomed in the tests below.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0xC0, 0x6E, 0x04, 0x01})) << "normal state";
    ASSERT_GT(sent.size(), 6u);
    EXPECT_EQ(sent[4], 0xC0);
    EXPECT_EQ(sent[5], 82) << "then the placement";
}

TEST_F(CableLink, ADialThatIsNotAnsweredOrIsRefusedLeavesTheLinkDown) {
    Start();
    // Thirty seconds with no reply reach the dialling time-out. The lone carriage return after the
    // dial text in the bytes checked below is what gives up the attempt.
    platform::testing::QueueDialogAction(68, [&](Hwnd) { Seconds(30); });
    Command(84);
    EXPECT_EQ(Link().connected, 0);
    EXPECT_EQ(LineBytes(), Text("RING\r\nCONNECT\r\n\r"));
    EXPECT_EQ(BoxTexts().back(), "Modem Time-out during dial");

    platform::testing::QueueDialogAction(68, [&](Hwnd) {
        platform::testing::MemoryPortFeed(kLineName, Text("BUSY\r\n"));
        Seconds(1);
    });
    Command(84);
    EXPECT_EQ(Link().connected, 0);
    // A refusal is shown in the same dialog 70 that reports a successful connection, with the
    // reply's own text.
    EXPECT_TRUE(ShowedText(LastDialog(70), "BUSY\r\n"));

    platform::testing::QueueDialogAction(68, [&](Hwnd dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    Command(84);
    EXPECT_EQ(BoxTexts().back(), "Dialing Canceled By User");
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(CableLink, AnIncomingCallTimesOutOrIsCancelled) {
    Start();
    // A caller whose CONNECT never comes.
    platform::testing::QueueDialogAction(71, [&](Hwnd) { Seconds(45); });
    PeerSends(Text("RING\r\n"));
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(LineBytes().empty()) << "over a cable nothing is sent the peer could take for a call";
    EXPECT_EQ(BoxTexts().back(), "Modem Time-out While Receiving Call");

    // Cancelled before the dialog read anything: what the refused call sent is
    // discarded, so the dialog does not open again at once on the same bytes.
    const auto shownBefore = platform::testing::ShownDialogs().size();
    platform::testing::QueueDialogAction(71, [&](Hwnd dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // Two RINGs arrive but one dialog may open. If cancelling left either of them in the queue,
    // the bytes would open dialog 71 a second time and the count below would be two higher.
    PeerSends(Text("RING\r\nRING\r\n"));
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_EQ(BoxTexts().back(), "Dialing Canceled By User");
    EXPECT_EQ(platform::testing::ShownDialogs().size(), shownBefore + 1);
    platform::ComStat stat;
    // GetCommError fills in the queue counts as well as reporting errors; a cbInQue of 0 shows
    // that the input was emptied, not merely ignored.
    platform::GetCommError(Link().portState[0], &stat);
    EXPECT_EQ(stat.cbInQue, 0);
}

// A report of the dialling or the incoming-call dialog stays up for three seconds
// of the dialog's timer before the user dismisses it (a real box, with its own loop).
// The incoming call is one from a modem, which is given up with a carriage return.
struct ReportCase {
    const char* what;
    int dialog;
    int secondsBefore;   // of the dialog's timer before the report
    std::function<void(platform::Hwnd)> report;
    const char* box;
};

class ReportWhileTicking : public LinkEnv, public ::testing::WithParamInterface<ReportCase> {
protected:
    // Switches the modal seam off so that the report is a real QMessageBox running its own event
    // loop, and lets a 10 ms QTimer fire inside that loop. The program's clock thus goes on while
    // the box is up, which is when a dialog timer could report a second time. The seam is switched
    // on again afterwards for the rest of the tests.
    void KeepTickingUnderTheBox(const std::function<void()>& showsTheBox) {
        platform::testing::EnableModalSeam(false);
        int ticks = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            // Ticks 0, 1 and 2 each move the clock by 1000 ms; from the fourth tick on, every
            // visible message box is closed. Since the timer keeps firing, a wrongly shown second
            // box is closed too and fails the comparison instead of blocking the test.
            if (ticks++ < 3) {
                platform::testing::AdvanceClock(1000);
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->done(QMessageBox::Ok);
        });
        // The timer has to run before the box is shown, because showsTheBox() does not return
        // until the box has been dismissed.
        user.start(10);
        showsTheBox();
        user.stop();
        platform::testing::EnableModalSeam(true);
    }
};

TEST_P(ReportWhileTicking, IsMadeOnceAndSendsOneCarriageReturn) {
    const ReportCase& c = GetParam();
    Start();
    platform::testing::QueueDialogAction(c.dialog, [&](Hwnd dialog) {
        Seconds(c.secondsBefore);
        // Discards what was sent so far, such as the dial text of dialog 68, so that the final
        // check counts the bytes of the report alone.
        LineBytes();
        KeepTickingUnderTheBox([&] { c.report(dialog); });
    });
    if (c.dialog == 68) {
        Command(84);
    } else {
        // Set after Start(), so that it affects how this call is given up but not the start
        // itself. With the cable of the test above, the same time-out sends nothing.
        std::strcpy(Link().initString, "ATZ");
        PeerSends(Text("\r\nRING\r\n"));
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box}) << "no second report while the first is up";
    EXPECT_EQ(LineBytes(), Text("\r"));
    EXPECT_EQ(Link().connected, 0);
    EXPECT_FALSE(line::PortNotificationsMuted());
}

// Each case stops one second short of its limit: 29 of 30 seconds for dialling, 44 of 45 for
// answering. The time-out cases then add the last second. The cancel cases show their box at 29 or
// 44, and the three seconds that pass under it cross the limit, so a timer still counting would
// add a time-out report.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportWhileTicking,
    ::testing::Values(
        ReportCase{"DialTimeOut", 68, 29,
                   [](Hwnd) {
                       platform::testing::AdvanceClock(1000);
                       platform::testing::ProcessPendingMessages();
                   },
                   "Modem Time-out during dial"},
        ReportCase{"DialCancelledJustBeforeTheTimeOut", 68, 29,
                   [](Hwnd dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); }, "Dialing Canceled By User"},
        ReportCase{"AnswerTimeOut", 71, 44,
                   [](Hwnd) {
                       platform::testing::AdvanceClock(1000);
                       platform::testing::ProcessPendingMessages();
                   },
                   "Modem Time-out While Receiving Call"},
        ReportCase{"AnswerCancelledJustBeforeTheTimeOut", 71, 44,
                   [](Hwnd dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); }, "Dialing Canceled By User"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CableLink, HangingUpSendsThePacketAndShowsTheNotice) {
    Start();
    Connect();
    Command(85);
    EXPECT_EQ(LineBytes(), (Bytes{0xC0, 0x6B, 0x03}));
    const auto* notice = LastDialog(70);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->caption, "Hang Up Call");
    EXPECT_TRUE(ShowedText(notice, "Hanging Up Call To Remote"));
    EXPECT_EQ(Link().connected, 0);

    // The first hang-up has already cleared the link, so this one is refused with a box. Its
    // packet was taken by the LineBytes() above, hence empty means that nothing new was sent.
    Command(85);
    EXPECT_EQ(BoxTexts().back(), "Not Currently Connected, Cannot Hangup");
    EXPECT_TRUE(LineBytes().empty());
}

TEST_F(CableLink, ThePeersHangUpEndsTheLinkHere) {
    Start();
    Connect();
    PeerSends({0xC0, 0x6B, 0x03});
    const auto* notice = LastDialog(70);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(ShowedText(notice, "Remote Hanging Up Call"));
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(LineBytes().empty()) << "nothing is sent back";
    EXPECT_EQ(LastDialog(71), nullptr) << "no incoming call from a stale notification";
}

TEST_F(CableLink, CarrierLossEndsTheLinkButALineErrorDoesNot) {
    Start();
    Connect();
    // Both events come in one notification. The error decides how it is handled, so the carrier
    // change beside it does not end the link.
    platform::testing::MemoryPortRaiseEvent(kLineName, EV_ERR | EV_RLSD);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, 1) << "a line error with it is only cleared";

    platform::testing::MemoryPortRaiseEvent(kLineName, EV_RLSD | EV_RLSDS);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(ShowedText(LastDialog(70), "Remote Hanging Up Call"));
}

TEST_F(CableLink, ACarrierLostWhileTheLineIsLentOutLeavesItToItsBorrower) {
    Start();
    Connect();
    // A file transfer has the port to itself: the window's notifications are muted.
    ASSERT_TRUE(line::MutePortNotifications(line::PortId(Link())));
    platform::testing::MemoryPortRaiseEvent(kLineName, EV_RLSD | EV_RLSDS);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(ShowedText(LastDialog(70), "Remote Hanging Up Call"));
    EXPECT_TRUE(line::PortNotificationsMuted()) << "the borrower arms the port again when it is done";
    // Its bytes are not taken for an incoming call meanwhile.
    PeerSends({'R', 'I', 'N', 'G', '\r', '\n', 'x', 'x', 'x', 'x'});
    EXPECT_EQ(LastDialog(71), nullptr);
}

TEST_F(CableLink, PeerWindowStateIsAppliedWithoutAnAnswer) {
    Start();
    Connect();
    // State 0 makes the window iconic. Answering with a 0x6E packet would let two linked programs
    // send their state back and forth.
    PeerSends({0xC0, 0x6E, 0x04, 0x00});
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_EQ(app::State().displayState, 0);
    EXPECT_TRUE(LineBytes().empty()) << "no 110 back";
}

TEST_F(CableLink, BadInputNeverStopsTheNextGoodPacket) {
    Start();
    Connect();
    // A fixed seed gives the same 3000 bytes on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps modulo 2^32, and bits 16 to 23 of each value become the byte.
    std::uint32_t seed = 7;
    Bytes noise(3000);
    for (auto& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    PeerSends(noise);
    // Counted after the noise, which may have raised boxes of its own; only boxes added by the
    // packets below matter.
    const std::size_t boxes = Boxes().size();
    // Hostile names are refused before anything looks for them.
    for (const char* name : {"../../etc/passwd", "/etc/passwd", "C:\\WINDOWS\\WIN.INI", ".."}) {
        const std::string n = name;
        // The third byte counts the four header bytes plus the name, the fourth the name alone.
        // For \"..\" the packet is 0xC0, 18, 6, 2 and the two dots.
        Bytes p = {0xC0, 18, static_cast<std::uint8_t>(4 + n.size()), static_cast<std::uint8_t>(n.size())};
        p.insert(p.end(), n.begin(), n.end());
        PeerSends(p);
    }
    Bytes undos;
    // A hundred complete three-byte packets, 300 bytes in one send, which have to be taken apart
    // by their length bytes.
    for (int i = 0; i < 100; ++i) undos.insert(undos.end(), {0xC0, 0x6C, 0x03});
    PeerSends(undos);
    PeerSends({0xC0, 0x6E, 0x04, 0x02});
    EXPECT_TRUE(IsZoomed(window_)) << "the good packet after the noise is applied";
    EXPECT_EQ(Boxes().size(), boxes) << "no name was looked up";
    EXPECT_EQ(Link().connected, 1) << "unless the noise held a hang-up";
}

}  // namespace
