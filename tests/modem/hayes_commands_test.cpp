// The interpreter's command lines: what a terminal gets back for what it types.
#include "hayes_fixture.h"

namespace modemtest {
namespace {

// Types command lines into an idle interpreter and compares everything the terminal gets back,
// byte for byte. Most of the cases are rows of a table: the parameterised test switches echo off,
// types the row's text and compares the answer. The tests after the table cover echo, the line
// length limit and stray control characters. As the fixture is built anew for each test, a row
// starts from factory settings and cannot affect another.
struct LineCase {
    const char* name;
    std::string typed;      // after "ATE0\r" (echo off)
    std::string answered;   // everything the terminal got for it
};

class CommandLines : public HayesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CommandLines, AnswerAsAHayesModem) {
    Type("ATE0\r");
    EXPECT_EQ(Type(GetParam().typed), GetParam().answered);
}

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

// ATZ brings back the echo along with the other settings, which is why the rows that reset expect
// the next "ATS7?\r" in the answer. A row with several lines expects their answers joined in
// order, in the form each setting gives: after ATV0, OK is "0\r" and ERROR is "4\r".
INSTANTIATE_TEST_SUITE_P(
    Hayes, CommandLines,
    ::testing::Values(
        LineCase{"BareAt", "AT\r", kOk}, LineCase{"LowerCase", "at\r", kOk}, LineCase{"MixedCase", "aT\r", kOk},
        LineCase{"TextBeforeTheCommandIsIgnored", "xyz\r\nAT\r", kOk},
        LineCase{"SeveralCommandsInOneLine", "ATQ0V1X4S0=2S0?\r", "\r\n002\r\n" + kOk},
        LineCase{"SpacesAreIgnored", "AT S7 = 20 S7 ?\r", "\r\n020\r\n" + kOk},
        LineCase{"NumericResults", "ATV0\rAT\rATFOO\r", "0\r0\r4\r"},
        LineCase{"QuietShowsNothing", "ATQ1\rAT\rATFOO\r", ""},
        LineCase{"QuietStillShowsWhatWasAskedFor", "ATQ1S12?\r", "\r\n050\r\n"},
        LineCase{"FactoryRegisters", "ATS0?S2?S7?S12?\r",
                 "\r\n000\r\n\r\n043\r\n\r\n050\r\n\r\n050\r\n" + kOk},
        LineCase{"ResetGivesBackVerbalResults", "ATV0S7=9\rATZ\rATS7?\r", "0\r" + kOk + "ATS7?\r\r\n050\r\n" + kOk},
        LineCase{"FactorySettingsGiveBackVerbalResults", "ATV0\rAT&F\r", "0\r" + kOk},
        LineCase{"WhatFollowsZIsNotRun", "ATZS7=9\rATS7?\r", kOk + "ATS7?\r\r\n050\r\n" + kOk},
        LineCase{"Product", "ATI0\r", "\r\nPC Corvane Internet Modem\r\n" + kOk},
        LineCase{"Settings", "ATV1Q0X3I4\r", "\r\nE0 Q0 V1 X3\r\n" + kOk},
        LineCase{"HarmlessCommandsOfOtherModems", "ATL1M0&C1&D2&K0&W\r", kOk},
        LineCase{"UnknownCommand", "ATJ\r", kError}, LineCase{"UnknownAmpersandCommand", "AT&Q\r", kError},
        LineCase{"LoneAmpersand", "AT&\r", kError},
        LineCase{"EchoArgumentOutOfRange", "ATE2\r", kError}, LineCase{"ResultSetOutOfRange", "ATX5\r", kError},
        LineCase{"UnknownInformation", "ATI7\r", kError}, LineCase{"RegisterAbove255", "ATS256=1\r", kError},
        LineCase{"ValueAbove255", "ATS7=256\r", kError}, LineCase{"HugeNumberDoesNotWrap", "ATS7=99999999999\r", kError},
        LineCase{"RegisterWithoutEqualsOrQuestion", "ATS7\r", kError},
        LineCase{"RegisterWithoutNumber", "ATS=5\r", kError},
        LineCase{"ErrorStopsTheLine", "ATJS7=9\rATS7?\r", kError + "\r\n050\r\n" + kOk},
        LineCase{"BackspaceTakesBackACharacter", "ATJ\bS7?\r", "\r\n050\r\n" + kOk},
        LineCase{"RepeatLastLine", "ATS7?\rA/", "\r\n050\r\n" + kOk + "\r\n050\r\n" + kOk},
        LineCase{"AnswerWithoutACall", "ATA\r", "\r\nNO CARRIER\r\n"},
        LineCase{"OnlineWithoutACall", "ATO\r", "\r\nNO CARRIER\r\n"},
        LineCase{"HangUpWithoutACall", "ATH0\r", kOk},
        LineCase{"EmptyDialString", "ATD\r", kError}, LineCase{"DialStringNoHostHas", "ATDhost/name\r", kError},
        LineCase{"DialPortOutOfRange", "ATDhost:70000\r", kError},
        LineCase{"RedialWithoutEarlierDial", "ATDL\r", kError},
        LineCase{"DirectoryNumberNotListed", "ATDT99\r", "\r\nNO DIALTONE\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HayesTest, EchoesWhatIsTypedUntilEchoIsSwitchedOff) {
    EXPECT_EQ(Type("AT\r"), "AT\r" + kOk);
    // Echo happens as the characters arrive, so the line that switches it off is still shown, and
    // the ATE1 line below is not.
    EXPECT_EQ(Type("ATE0\r"), "ATE0\r" + kOk);
    EXPECT_EQ(Type("AT\r"), kOk);
    EXPECT_EQ(Type("ATE1\r"), kOk);
    EXPECT_EQ(Type("AT\r"), "AT\r" + kOk);
}

// A line has room for 255 characters from "AT" on; a longer one, however long, is
// refused as a whole and leaves the next line unharmed.
TEST_F(HayesTest, OverLongLinesAreRefusedWhole) {
    Type("ATE0\r");
    // An E without a number counts as E0, so the line is valid at any length. With "AT" it makes
    // 255 characters, the most that fit; the next line has 256.
    EXPECT_EQ(Type("AT" + std::string(253, 'E') + "\r"), kOk);
    EXPECT_EQ(Type("AT" + std::string(254, 'E') + "\r"), kError);
    EXPECT_EQ(Type("AT" + std::string(100000, 'Q') + "1\r"), kError);
    EXPECT_EQ(Type("AT\r"), kOk) << "the refused line left nothing behind (Q1 was never run)";
}

TEST_F(HayesTest, ControlCharactersAreNotPartOfALine) {
    Type("ATE0\r");
    // The control bytes vanish and ATS7? is left. 0x7f does not act as a backspace here: if it
    // took back the question mark, the line would give ERROR.
    EXPECT_EQ(Type(std::string("AT\x01\x1bS7?\x7f\r")), "\r\n050\r\n" + kOk);
    // The length is given because the text contains a zero byte, where a plain C string would end.
    EXPECT_EQ(Type(std::string("\x80\xff\0\n", 4)), "") << "stray bytes outside a line give nothing";
}

}  // namespace
}  // namespace modemtest
