// The interpreter's calls: dialling and its outcomes, ringing and answering, data
// mode and the escape, the end of a call, and the strings of the program's
// "Internet Modem" type.
#include "hayes_fixture.h"

namespace modemtest {
namespace {

using modem::DialOutcome;
using Kind = Effect::Kind;

// Drives the interpreter through whole calls without sockets or a real clock. Text goes in through
// Type, time moves only through Wait, and the tests play the network's part by calling dialEnded,
// incomingCall, callerGone, fromNetwork and connectionLost. What the modem wants done comes back
// as effects, which Collect moves into the fixture's list and whose terminal bytes it returns.
// That list keeps growing until it is cleared, so a test that counts effects or reads them by
// index has to know what is already in it.
TEST_F(HayesTest, DialKeyedOnAKeypadCallsTheAddress) {
    Type("ATE0\r");
    effects.clear();
    EXPECT_EQ(Type("ATDT127*0*0*1#6401\r"), "");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, Kind::Dial);
    EXPECT_EQ(effects[0].address, (modem::Address{"127.0.0.1", 6401}));
    EXPECT_FALSE(modem.carrier());
    EXPECT_FALSE(modem.acceptsCall()) << "a caller meanwhile is turned away";
}

// The comma is dropped, so "1,2" looks up number 12, which the fixture's directory lists as
// peer.example:7000. ATDL must then reach the same address without a number being typed again.
TEST_F(HayesTest, DirectoryNumberAndRedial) {
    Type("ATE0\r");
    Type("ATDT1,2\r");
    ASSERT_EQ(Count(Kind::Dial), 1);
    EXPECT_EQ(effects.back().address, (modem::Address{"peer.example", 7000}));
    // A key typed while the dial is pending abandons it, which puts the modem back in command mode
    // for the ATDL below.
    EXPECT_EQ(Type("x"), "\r\nNO CARRIER\r\n");
    Type("ATDL\r");
    ASSERT_EQ(Count(Kind::Dial), 2);
    EXPECT_EQ(effects.back().address, (modem::Address{"peer.example", 7000}));
}

// The terminal's rate, rounded down to a modem rate, is the speed CONNECT reports.
TEST_F(HayesTest, ConnectReportsTheTerminalRate) {
    // Rates between two steps go down: 56000 shows 38400 and 250000 shows 115200. 110 lies below
    // the lowest step and shows 300, while 0 leaves the speed out. With ATV0 the speed is part of
    // the code, 18 for 38400 and 12 for 9600, ended by a bare carriage return.
    const struct {
        std::uint32_t rate;
        const char* typed;
        std::string shown;
    } cases[] = {
        {56000, "", "\r\nCONNECT 38400\r\n"}, {9600, "", "\r\nCONNECT 9600\r\n"},
        {14400, "", "\r\nCONNECT 14400\r\n"}, {1200, "", "\r\nCONNECT 1200\r\n"},
        {250000, "", "\r\nCONNECT 115200\r\n"}, {110, "", "\r\nCONNECT 300\r\n"},
        {0, "", "\r\nCONNECT\r\n"}, {56000, "ATX0\r", "\r\nCONNECT\r\n"},
        {56000, "ATV0\r", "18\r"}, {9600, "ATV0\r", "12\r"}, {56000, "ATQ1\r", ""},
    };
    for (const auto& c : cases) {
        // A new modem for each row keeps a V0, X0 or Q1 from one row out of the next.
        modem::Hayes fresh;
        modem = std::move(fresh);
        Type("ATE0\r");
        Type(c.typed);
        modem.setTerminalRate(c.rate);
        Type("ATDhost\r");
        modem.dialEnded(DialOutcome::Answered, now);
        EXPECT_EQ(Collect(), c.shown) << c.rate << " " << c.typed;
        EXPECT_TRUE(modem.carrier());
    }
}

// X decides which failures keep their own name. X0 turns both into NO CARRIER, X2 names only the
// missing dial tone, X3 names only the busy line, and the setting a new modem starts with names
// both.
TEST_F(HayesTest, DialOutcomesAsTheResultSetShowsThem) {
    const struct {
        DialOutcome outcome;
        const char* setup;
        std::string shown;
    } cases[] = {
        {DialOutcome::NoDialtone, "", "\r\nNO DIALTONE\r\n"}, {DialOutcome::Busy, "", "\r\nBUSY\r\n"},
        {DialOutcome::NoCarrier, "", "\r\nNO CARRIER\r\n"}, {DialOutcome::Busy, "ATV0\r", "7\r"},
        {DialOutcome::NoDialtone, "ATV0\r", "6\r"}, {DialOutcome::Busy, "ATX0\r", "\r\nNO CARRIER\r\n"},
        {DialOutcome::NoDialtone, "ATX0\r", "\r\nNO CARRIER\r\n"}, {DialOutcome::Busy, "ATX2\r", "\r\nNO CARRIER\r\n"},
        {DialOutcome::NoDialtone, "ATX2\r", "\r\nNO DIALTONE\r\n"},
        {DialOutcome::NoDialtone, "ATX3\r", "\r\nNO CARRIER\r\n"}, {DialOutcome::Busy, "ATX3\r", "\r\nBUSY\r\n"},
    };
    for (const auto& c : cases) {
        modem = modem::Hayes();
        Type("ATE0\r");
        Type(c.setup);
        Type("ATDhost.invalid\r");
        modem.dialEnded(c.outcome, now);
        EXPECT_EQ(Collect(), c.shown) << c.setup;
        EXPECT_FALSE(modem.carrier());
        EXPECT_TRUE(modem.acceptsCall()) << "idle again";
        modem.dialEnded(DialOutcome::Answered, now);
        EXPECT_EQ(Collect(), "") << "a late outcome of an ended dial changes nothing";
    }
}

TEST_F(HayesTest, NoAnswerAfterS7Seconds) {
    Type("ATE0S7=5\r");
    Type("ATDhost\r");
    // The clock stands at 100000 here, so S7=5 puts the deadline at 105000; the two waits below
    // stop at 104999 and then land exactly on it.
    EXPECT_EQ(modem.nextDeadline(), now + 5000);
    EXPECT_EQ(Wait(4999), "");
    EXPECT_EQ(Wait(1), "\r\nNO ANSWER\r\n");
    EXPECT_EQ(Count(Kind::HangUp), 1) << "the attempt is given up";
    Type("ATX0\r");
    Type("ATDhost\r");
    // S7 is still 5, as the modem was not replaced; X0 only changes the wording.
    EXPECT_EQ(Wait(5000), "\r\nNO CARRIER\r\n");
}

TEST_F(HayesTest, AKeyGivesUpTheDialButALineFeedDoesNot) {
    Type("ATE0\r");
    Type("ATDhost\r");
    // A terminal that ends its lines with CR LF sends the line feed when the dial is already under
    // way. If that counted as a key, each such dial would cancel itself.
    EXPECT_EQ(Type("\n"), "");
    EXPECT_EQ(Count(Kind::HangUp), 0);
    EXPECT_EQ(Type("\r"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(Count(Kind::HangUp), 1);
    // The carriage return that gave up the dial is used up by doing so and does not disturb the
    // next command.
    EXPECT_EQ(Type("AT\r"), "\r\nOK\r\n");
}

TEST_F(HayesTest, DataModeIsEightBitCleanBothWays) {
    Connected();
    std::string all;
    // The counter is an int because it has to reach 256 to end the loop.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Type(all + "AT\r+"), "") << "no echo, no commands online";
    EXPECT_EQ(Sent(), all + "AT\r+");
    const std::vector<std::uint8_t> back(all.begin(), all.end());
    modem.fromNetwork(back);
    EXPECT_EQ(Collect(), all);
}

// The escape needs the guard time (S12, 1 s) of silence before "+++", the three
// characters less than a guard time apart, and a guard time of silence after them.
TEST_F(HayesTest, EscapeOnlyWithItsGuardTimes) {
    // The failing rows miss one condition each: 999 ms of silence is 1 ms short, a gap of 1000 ms
    // is not less than the guard time, and an x after 500 ms or a fourth plus breaks the silence
    // that must follow. The last row shows that a failed attempt does not spoil a proper one
    // later.
    const struct {
        const char* name;
        std::vector<std::pair<modem::Millis, std::string>> typed;   // wait, then type
        bool escapes;
    } cases[] = {
        {"GuardedBeforeAndAfter", {{1000, "+"}, {100, "+"}, {100, "+"}}, true},
        {"AllAtOnce", {{1000, "+++"}}, true},
        {"NoSilenceBefore", {{999, "+++"}}, false},
        {"CharactersTooFarApart", {{1000, "+"}, {1000, "+"}, {1000, "+"}}, false},
        {"DataRightAfter", {{1000, "+++"}, {500, "x"}}, false},
        {"FourCharacters", {{1000, "+++"}, {100, "+"}}, false},
        {"AfterAFalseStart", {{1000, "++x"}, {1000, "+++"}}, true},
    };
    for (const auto& c : cases) {
        modem = modem::Hayes();
        effects.clear();
        Connected();
        std::string sent;
        std::string shown;
        for (const auto& [wait, text] : c.typed) {
            shown += Wait(wait);
            shown += Type(text);
            sent += text;
        }
        // The guard time after the last character is split into 999 ms and 1 ms, so an escape that
        // comes too early is caught as well as one that never comes.
        shown += Wait(999);
        EXPECT_EQ(shown, "") << c.name << ": nothing before the guard time after";
        shown += Wait(1);
        EXPECT_EQ(shown, c.escapes ? "\r\nOK\r\n" : "") << c.name;
        EXPECT_EQ(modem.inDataMode(), !c.escapes) << c.name;
        EXPECT_TRUE(modem.carrier()) << c.name << ": the call is kept";
        EXPECT_EQ(Sent(), sent) << c.name << ": the characters went to the far side as data";
        EXPECT_EQ(Count(Kind::HangUp), 0) << c.name;
    }
}

TEST_F(HayesTest, EscapeCharacterAndGuardTimeFromTheirRegisters) {
    // Set before the call, since online the same text would go to the far side as data. Connected
    // keeps the register, because it switches only the echo and the rate.
    Type("ATS2=200\r");
    Connected();
    Wait(2000);
    Type("+++");
    EXPECT_EQ(Wait(2000), "") << "S2 above 127: no escape";
    modem = modem::Hayes();
    Type("ATS12=0\r");
    Connected();
    // One write is split at the third plus: the first five bytes go to the network and "AT\r" runs
    // as a command. Hence two OKs, one for the escape and one for AT.
    EXPECT_EQ(Type("ab+++AT\r"), "\r\nOK\r\n\r\nOK\r\n") << "S12=0: at once, and the rest is a command";
    EXPECT_EQ(Sent(), "ab+++");
}

TEST_F(HayesTest, OnlineCommandModeThenBackOnlineThenHangUp) {
    Connected();
    Wait(1000);
    Type("+++");
    ASSERT_EQ(Wait(1000), "\r\nOK\r\n");
    const std::vector<std::uint8_t> meanwhile = {'z'};
    modem.fromNetwork(meanwhile);
    EXPECT_EQ(Collect(), "") << "far-side bytes are not shown in command mode";
    EXPECT_EQ(Type("ATS7?\r"), "\r\n050\r\n\r\nOK\r\n");
    EXPECT_EQ(Type("ATDother\r"), "\r\nERROR\r\n") << "no dial during a call";
    EXPECT_EQ(Type("ATA\r"), "\r\nERROR\r\n");
    // The answer is the CONNECT line alone, so the z received in command mode is not replayed by
    // the interpreter.
    EXPECT_EQ(Type("ATO\r"), "\r\nCONNECT 9600\r\n");
    EXPECT_TRUE(modem.inDataMode());
    Type("data");
    // The plus signs went out as data before they were known to be an escape; the commands typed
    // in between did not go out.
    EXPECT_EQ(Sent(), "+++data");
    Wait(1000);
    Type("+++");
    Wait(1000);
    effects.clear();
    EXPECT_EQ(Type("ATH0\r"), "\r\nOK\r\n");
    // The third effect is the OK for the terminal, so the line is hung up and the carrier dropped
    // before the command is confirmed.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].kind, Kind::HangUp);
    EXPECT_EQ(effects[1].kind, Kind::Carrier);
    EXPECT_FALSE(effects[1].carrierUp);
    EXPECT_FALSE(modem.carrier());
    EXPECT_TRUE(modem.acceptsCall());
}

// The far side's end of the call: NO CARRIER reaches the terminal before the
// carrier drops, so a program that discards its input when the carrier drops
// discards the text too.
TEST_F(HayesTest, CallEndedByTheFarSideGivesNoCarrierThenDropsTheCarrier) {
    for (bool inCommandMode : {false, true}) {
        modem = modem::Hayes();
        Connected();
        if (inCommandMode) {
            Wait(1000);
            Type("+++");
            Wait(1000);
            effects.clear();
        }
        modem.connectionLost();
        Collect();
        // Exactly two effects also means no HangUp: the far side has already ended the call.
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_EQ(effects[0].kind, Kind::Terminal);
        EXPECT_EQ(effects[0].bytes, "\r\nNO CARRIER\r\n");
        EXPECT_EQ(effects[1].kind, Kind::Carrier);
        EXPECT_FALSE(effects[1].carrierUp);
        EXPECT_EQ(Type("AT\r"), "\r\nOK\r\n") << "command mode again";
    }
}

TEST_F(HayesTest, IncomingCallRingsWithTheCallersAddressAndIsAnsweredByA) {
    Type("ATE0\r");
    modem.setTerminalRate(19200);
    modem.incomingCall("203.0.113.5", now);
    EXPECT_EQ(Collect(), "\r\nRING\r\n\r\nNMBR = 203.0.113.5\r\n");
    EXPECT_EQ(Wait(2999), "");
    EXPECT_EQ(Wait(1), "\r\nRING\r\n") << "the address only after the first ring";
    // S1 holds the number of rings so far, two at this point.
    EXPECT_EQ(Type("ATS1?\r"), "\r\n002\r\n\r\nOK\r\n");
    EXPECT_EQ(Type("ATA\r"), "\r\nCONNECT 19200\r\n");
    EXPECT_EQ(Count(Kind::Answer), 1);
    EXPECT_TRUE(modem.carrier());
    EXPECT_FALSE(modem.acceptsCall()) << "a second caller is turned away";
}

TEST_F(HayesTest, AutoAnswerAfterS0Rings) {
    for (int rings : {1, 3}) {
        modem = modem::Hayes();
        effects.clear();
        Type("ATE0S0=" + std::to_string(rings) + "\r");
        modem.incomingCall("198.51.100.7", now);
        std::string shown = Collect();
        // The first ring comes with incomingCall itself, so three rings take only two more
        // periods.
        for (int i = 1; i < rings; ++i) shown += Wait(modem::Hayes::kRingPeriodMs);
        EXPECT_EQ(Count(Kind::Answer), 1) << rings;
        EXPECT_TRUE(modem.inDataMode()) << rings;
        // The CONNECT line is 11 characters long, and its first occurrence must be the very end of
        // the text. It carries no speed because no terminal rate was set.
        EXPECT_EQ(shown.find("\r\nCONNECT\r\n"), shown.size() - 11) << shown;
    }
    modem = modem::Hayes();
    effects.clear();
    modem.incomingCall("198.51.100.7", now);
    Collect();
    Wait(60000);
    EXPECT_EQ(Count(Kind::Answer), 0) << "S0=0 never answers by itself";
}

TEST_F(HayesTest, RingingEndsWhenTheCallerLeavesOrIsHungUpOn) {
    Type("ATE0\r");
    modem.incomingCall("198.51.100.7", now);
    // The caller leaves before the first ring is collected; that ring is discarded below, and only
    // later ones would count as a failure.
    modem.callerGone();
    Collect();
    EXPECT_TRUE(modem.acceptsCall());
    EXPECT_EQ(Wait(10000), "") << "no more rings";
    modem.incomingCall("198.51.100.8", now);
    Collect();
    EXPECT_EQ(Type("ATH\r"), "\r\nOK\r\n");
    EXPECT_EQ(Count(Kind::HangUp), 1) << "the caller is turned away";
    EXPECT_TRUE(modem.acceptsCall());
    EXPECT_EQ(Type("ATA\r"), "\r\nNO CARRIER\r\n");
}

// The strings of the program's "Internet Modem" type, sent as the program sends
// them: the initialisation with its answer suffix, the dial prefix and number, and
// the hang-up with its guard times (3 s, "+++", 2 s, then 3 s later ATH0 CR LF).
TEST_F(HayesTest, TheProgramsInternetModemStrings) {
    modem.setTerminalRate(56000);
    // Echo is still on while this line is typed, so the answer holds the echoed text too and is
    // searched rather than compared.
    const std::string init = Type("AT&FE0V1X4S0=1\r");
    EXPECT_NE(init.find("OK\r\n"), std::string::npos) << init;
    modem.incomingCall("127.0.0.1", now);
    EXPECT_NE(Collect().find("CONNECT 38400\r\n"), std::string::npos) << "S0=1 answers the first ring";
    modem.connectionLost();
    Collect();

    EXPECT_EQ(Type("ATDT127*0*0*1#6401\r"), "");
    EXPECT_EQ(effects.back().address, (modem::Address{"127.0.0.1", 6401}));
    modem.dialEnded(DialOutcome::Answered, now);
    EXPECT_EQ(Collect(), "\r\nCONNECT 38400\r\n");
    // The literal is split before the 2 because "\x012" would be read as a single hex escape.
    Type(std::string("\xC0\x0C\x05\x01" "2", 5));
    Wait(3000);
    Type("+++");
    EXPECT_EQ(Wait(2000), "\r\nOK\r\n");
    effects.clear();
    Wait(3000);
    // The line feed after ATH0 falls outside a command line and adds nothing to the single OK.
    EXPECT_EQ(Type("ATH0\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Count(Kind::HangUp), 1);
    EXPECT_FALSE(modem.carrier());
}

}  // namespace
}  // namespace modemtest
