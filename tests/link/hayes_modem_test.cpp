// The modem link against a Hayes modem on the line that answers as real ones do, a
// moment after each command: its answers to an abort and to the hang-up command are
// not taken for an incoming call, numeric results (ATV0) and NO ANSWER are
// understood, and a "NO CARRIER" it reports while its carrier line stays on (AT&C0)
// ends the call.
#include <cstring>

#include "hayes_line.h"
#include "link_env.h"
#include "platform/clock.h"

namespace {

using linktest::Bytes;
using linktest::HayesLine;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

// Runs the modem link against a HayesLine that answers on the test clock, by default 300 ms after
// a command, and checks that those late answers are read for what they are. A test sets the
// modem's behaviour, starts the program, then dials, receives or hangs up while queued actions
// drive the dialogs; the recorded dialogs, boxes and heard commands are checked afterwards.
// StartWithTheModem discards the line bytes and dialog records of the initialisation, so that
// later checks see just the call.
constexpr std::uint16_t kNumber = 106;
constexpr std::uint16_t kDial = 129;

class HayesModem : public LinkEnv {
protected:
    void SetUp() override {
        LinkEnv::SetUp();
        modem.Listen();
        UseModem("ATZ", "", "ATDT");
    }
    // The link joins these strings: init and suffix make the start-up command ("ATZV0" and "S0=0"
    // are heard as "ATZV0S0=0"), prefix and number the dial command ("ATDT5550100").
    void UseModem(const std::string& init, const std::string& suffix, const std::string& prefix) {
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=2400\n[Modems]\nDefault Modem=Hayes\n"
                                    "Default Init=" + init + "\nDefault Suffix=" + suffix +
                                    "\nDefault Prefix=" + prefix + "\nDefault Hangup=ATH0\n");
    }
    void StartWithTheModem() {
        Start();
        // Reading the line empties it, so that later checks do not find the initialisation's
        // bytes.
        LineBytes();
        platform::testing::ClearModalRecords();
    }
    // Dials number from the keypad; dialling drives dialog 68, afterwards runs once the
    // dialling dialog has ended and the keypad is back, then the keypad is cancelled.
    void DialFromTheKeypad(const std::string& number, std::function<void(Hwnd)> dialling,
                           std::function<void()> afterwards = [] {}) {
        // The actions nest: the command at the end opens dialog 69, whose action queues one for
        // dialog 68 before pressing Dial, because that message returns only when the dialling is
        // over.
        platform::testing::QueueDialogAction(69, [=, this](Hwnd keypad) {
            SetDlgItemText(keypad, kNumber, number);
            platform::testing::QueueDialogAction(68, dialling);
            SendMessage(keypad, WM_COMMAND, kDial, 0);
            // After a connection there is nothing to cancel, so afterwards runs only for a dial
            // that failed.
            if (IsWindow(keypad) && Link().connected == 0) {
                afterwards();
                SendMessage(keypad, WM_COMMAND, IDCANCEL, 0);
            }
        });
        Command(84);
    }
    HayesLine modem{kLineName};
};

struct AbortCase {
    const char* what;
    bool cancel;     // else the 30-second time-out
    bool numeric;
    const char* report;
};

class AbortedDial : public HayesModem, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortedDial, TheModemsAnswerToTheAbortOpensNoIncomingCall) {
    const AbortCase& c = GetParam();
    // Set before the start so that the answer to ATZ is a code too. dialResult stays empty, so the
    // modem keeps dialling until the lone carriage return and then sends NO CARRIER, or 3 when
    // numeric.
    modem.numeric = c.numeric;
    StartWithTheModem();
    std::uint32_t keypadBackAt = 0;
    DialFromTheKeypad(
        "5550100",
        [&](Hwnd dialling) {
            if (c.cancel)
                SendMessage(dialling, WM_COMMAND, IDCANCEL, 0);
            else
                Seconds(30);
        },
        [&] {
            // Taken once the Dial message has returned, so it shows whether the dialling waited
            // for the modem's 300 ms answer.
            keypadBackAt = GetTickCount();
            Seconds(50);   // long enough for a call the answer opened to time out as well
        });

    ASSERT_EQ(modem.commands, (std::vector<std::string>{"ATZ", "ATDT5550100", ""}));
    EXPECT_EQ(LastDialog(71), nullptr) << "no Incoming Call over the keypad";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.report}) << "and no second error later";
    ASSERT_TRUE(modem.abortHeardAt);
    EXPECT_GE(keypadBackAt, *modem.abortHeardAt + modem.delayMs) << "the dialling ends once the answer is in";
    EXPECT_FALSE(line::PortNotificationsMuted());
}

INSTANTIATE_TEST_SUITE_P(Aborts, AbortedDial,
                         ::testing::Values(AbortCase{"Cancel", true, false, "Dialing Canceled By User"},
                                           AbortCase{"TimeOut", false, false, "Modem Time-out during dial"},
                                           AbortCase{"NumericTimeOut", false, true, "Modem Time-out during dial"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(HayesModem, TheModemsAnswerToAGivenUpCallOpensNoSecondOne) {
    StartWithTheModem();
    // Without this the modem would ignore the lone carriage return and send no NO CARRIER that
    // could be mistaken for a call.
    modem.ringing = true;
    std::uint32_t closedAt = 0;
    platform::testing::QueueDialogAction(71, [&](Hwnd dialog) {
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        closedAt = GetTickCount();
    });
    PeerSends(Text("\r\nRING\r\n"));
    // Longer than the 45 seconds after which an unanswered incoming call gives up, so a second one
    // would leave its error box.
    Seconds(50);
    EXPECT_EQ(LineBytes(), Text("\r"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Dialing Canceled By User"});
    ASSERT_TRUE(modem.abortHeardAt);
    EXPECT_GE(closedAt, *modem.abortHeardAt + modem.delayMs) << "the dialog ends once the answer is in";
}

TEST_F(HayesModem, TheModemsAnswerToTheHangUpCommandOpensNoIncomingCall) {
    StartWithTheModem();
    Connect();
    // In a call the modem reacts only to "+++". Were it not online, it would gather the escape
    // sequence into the next command, hear "+++ATH0" and ignore it, as that does not begin with
    // AT.
    modem.online = true;
    modem.hangupDelayMs = 3500;   // it hangs up slowly: its OK comes after the notice
    Command(85);
    EXPECT_TRUE(ShowedText(LastDialog(70), "Hanging Up Call To Remote"));
    EXPECT_EQ(modem.commands.back(), "ATH0");
    ASSERT_TRUE(modem.hangUpHeardAt);
    EXPECT_GE(GetTickCount(), *modem.hangUpHeardAt + modem.hangupDelayMs) << "the hang-up ends once the OK is in";
    Seconds(50);
    EXPECT_EQ(LastDialog(71), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Link().connected, 0);
    EXPECT_FALSE(line::PortNotificationsMuted());
}

// The modem echoes the initialisation (which ends in a digit) and answers with a code.
struct InitCase {
    const char* what;
    std::string result;
    bool accepts;
    std::string shown;
};

class NumericInitialisation : public HayesModem, public ::testing::WithParamInterface<InitCase> {};

TEST_P(NumericInitialisation, IsUnderstood) {
    const InitCase& c = GetParam();
    // The echoed command ends in "0" and a carriage return, which looks just like the code for OK.
    // In the ERROR case the line carries "ATZV0S0=0\r4\r", so a reader that took the echo for the
    // result would report success.
    UseModem("ATZV0", "S0=0", "ATDT");
    modem.numeric = true;
    modem.commandResult = c.result;
    platform::testing::QueueMessageBoxAnswer(IDNO);
    // Start is called directly because StartWithTheModem would clear the record of dialog 67 that
    // is checked below.
    Start();
    EXPECT_EQ(modem.commands, std::vector<std::string>{"ATZV0S0=0"});
    ASSERT_NE(LastDialog(67), nullptr);
    EXPECT_TRUE(ShowedText(LastDialog(67), c.shown));
    EXPECT_EQ(LastDialog(67)->result, c.accepts ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, NumericInitialisation,
                         ::testing::Values(InitCase{"Ok", "OK", true, "Hayes Initialized"},
                                           InitCase{"Error", "ERROR", false, "Hayes Initialization Failed"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct DialCase {
    const char* what;
    bool numeric;
    std::string result;
    std::string shown;
    bool connects;
};

class DialResult : public HayesModem, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialResult, EndsTheDialAsItsWordsWould) {
    const DialCase& c = GetParam();
    modem.numeric = c.numeric;
    modem.dialResult = c.result;
    StartWithTheModem();
    DialFromTheKeypad("5550100", [](Hwnd) { Seconds(1); });
    EXPECT_EQ(Link().connected, c.connects ? 1 : 0);
    ASSERT_NE(LastDialog(70), nullptr);
    EXPECT_TRUE(ShowedText(LastDialog(70), c.shown));
    EXPECT_EQ(LastDialog(70)->caption, "Connect Message");
    EXPECT_TRUE(BoxTexts().empty()) << "no time-out";
}

// CONNECT 2400 arrives as "10", which begins with the code 1 of a plain CONNECT, so the whole
// number up to the carriage return must be read.
INSTANTIATE_TEST_SUITE_P(
    Results, DialResult,
    ::testing::Values(DialCase{"NumericConnect", true, "CONNECT", "CONNECT\r\n", true},
                      DialCase{"NumericConnect2400", true, "CONNECT 2400", "CONNECT 2400\r\n", true},
                      DialCase{"NumericBusy", true, "BUSY", "BUSY\r\n", false},
                      DialCase{"NumericNoCarrier", true, "NO CARRIER", "NO CARRIER\r\n", false},
                      DialCase{"NumericNoAnswer", true, "NO ANSWER", "NO ANSWER\r\n", false},
                      DialCase{"VerbalNoAnswer", false, "NO ANSWER", "NO ANSWER\r\n", false},
                      DialCase{"VerbalConnect2400", false, "CONNECT 2400", "CONNECT 2400\r\n", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(HayesModem, ADigitDialledWithoutPrefixIsNotItsOwnConnect) {
    UseModem("ATZ", "", "");
    // The start-up still needs the Hayes modem to answer ATZ. The handler set after it takes over
    // the line, since HayesLine would not answer a dial text without AT.
    StartWithTheModem();
    // The modem echoes "1" and a carriage return, then reports 3 (NO CARRIER).
    platform::testing::MemoryPortOnWrite(kLineName, [&](const Bytes& written) {
        if (written == Text("1\r")) platform::testing::MemoryPortFeedLater(kLineName, Text("1\r3\r"), 100);
    });
    DialFromTheKeypad("1", [](Hwnd) { Seconds(1); });
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(ShowedText(LastDialog(70), "NO CARRIER\r\n"));
}

TEST_F(HayesModem, NumericRingAndConnectAnswerACall) {
    StartWithTheModem();
    std::string afterRing;
    platform::testing::QueueDialogAction(71, [&](Hwnd dialog) {
        Seconds(1);
        afterRing = GetDlgItemText(dialog, 134);
        platform::testing::MemoryPortFeed(kLineName, Text("1\r"));
        Seconds(1);
    });
    PeerSends(Text("2\r"));
    EXPECT_EQ(afterRing, "RING\r\n");
    EXPECT_TRUE(ShowedText(LastDialog(71), "CONNECT\r\n"));
    EXPECT_EQ(Link().connected, 1);
    EXPECT_TRUE(LineBytes().empty()) << "a modem link answers nothing itself";
}

struct CarrierLossCase {
    const char* what;
    bool modemLink;
    std::vector<Bytes> deliveries;
    bool hangsUp;
};

class NoCarrierWhileConnected : public HayesModem, public ::testing::WithParamInterface<CarrierLossCase> {};

TEST_P(NoCarrierWhileConnected, EndsTheCallOnlyAsAModemsOwnLine) {
    const CarrierLossCase& c = GetParam();
    StartWithTheModem();
    // Clearing the initialisation string makes this a link over a cable, where the same text must
    // not end the call; it is done before Connect so that the whole call runs that way.
    if (!c.modemLink) std::strcpy(Link().initString, "");
    Connect();
    for (const Bytes& d : c.deliveries) PeerSends(d);
    EXPECT_EQ(Link().connected, c.hangsUp ? 0 : 1);
    EXPECT_EQ(ShowedText(LastDialog(70), "Remote Hanging Up Call"), c.hangsUp);
    EXPECT_EQ(LastDialog(71), nullptr);
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Its 14 bytes (2 + 10 + 2) set the lengths in kNamePacket: 14 for the field and 4 + 14 = 18 for
// the packet, so a change here must change both. It stands first because that constant copies it
// during initialisation.
const Bytes kNoCarrier = Text("\r\nNO CARRIER\r\n");
// Packet 18 whose name field holds the very line (a name the receiver refuses).
const Bytes kNamePacket = Joined({{0xC0, 18, 18, 14}, kNoCarrier});
const Bytes kUndoPacket = {0xC0, 108, 3};

// The call ends when the line, with both its line ends, is the last thing received, even if split
// over two deliveries or preceded by a packet. With bytes after it or a packet around it the call
// goes on, and a bare code 3 is not enough either.
INSTANTIATE_TEST_SUITE_P(
    Lines, NoCarrierWhileConnected,
    ::testing::Values(CarrierLossCase{"Whole", true, {kNoCarrier}, true},
                      CarrierLossCase{"InTwoDeliveries", true, {Text("\r\nNO CAR"), Text("RIER\r\n")}, true},
                      CarrierLossCase{"AfterAPacket", true, {Joined({kUndoPacket, kNoCarrier})}, true},
                      CarrierLossCase{"FollowedByAPacket", true, {Joined({kNoCarrier, kUndoPacket})}, false},
                      CarrierLossCase{"FollowedByMoreBytes", true, {Joined({kNoCarrier, Text("x")})}, false},
                      CarrierLossCase{"InsideAPacket", true, {kNamePacket}, false},
                      CarrierLossCase{"WithoutItsLineEnds", true, {Text("NO CARRIER")}, false},
                      CarrierLossCase{"Numeric", true, {Text("3\r")}, false},
                      CarrierLossCase{"OverACable", false, {kNoCarrier}, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
