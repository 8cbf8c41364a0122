// The pure pieces that read a modem's words and numbers: numeric result lines, the
// bytes that may begin a call while no link is up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/call_start.h"
#include "link/modem_results.h"

namespace {

// The verbal lines of the numeric results completed by feeding text.
std::vector<std::string> Numeric(const std::string& text, const std::string& echo = {}) {
    line::NumericResults results(echo);
    std::vector<std::string> out;
    for (const char c : text)
        if (const auto verbal = results.feed(static_cast<std::uint8_t>(c))) out.emplace_back(*verbal);
    return out;
}

TEST(NumericResults, AreWholeLinesOfACodeEndedByACarriageReturn) {
    const struct {
        const char* text;
        std::vector<std::string> results;
    } cases[] = {
        {"0\r", {"OK\r\n"}},
        {"ATZ\r0\r", {"OK\r\n"}},                  // the echo, then the result
        {"ATZS0=0\r4\r", {"ERROR\r\n"}},           // an echo that ends in a digit is no result
        {"2\r2\r1\r", {"RING\r\n", "RING\r\n", "CONNECT\r\n"}},
        {"10\r", {"CONNECT 2400\r\n"}},
        {"8\r", {"NO ANSWER\r\n"}},
        {"11\r", {}},                              // codes above 10 differ between makers
        {"9\r", {}},
        {"123\r", {}},
        {"x3\r", {}},
        {"3\n", {}},                               // a numeric result ends with a carriage return
        {"\r\nOK\r\n", {}},                        // words are for the response tables
        {"\r\nNO CARRIER\r\n3\r", {"NO CARRIER\r\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Numeric(c.text), c.results) << c.text;
}

TEST(NumericResults, TheEchoOfADigitCommandIsNotItsResult) {
    EXPECT_EQ(Numeric("1\r3\r", "1"), std::vector<std::string>{"NO CARRIER\r\n"});
    EXPECT_EQ(Numeric(std::string(200, '7') + "\r0\r"), std::vector<std::string>{"OK\r\n"}) << "a long line is cut off whole";
}

TEST(FinalVerbalResults, AreTheResultWordsOfACommand) {
    for (const char* final : {"OK", "ERROR", "NO CARRIER", "BUSY", "NO DIALTONE", "NO ANSWER", "CONNECT",
                              "CONNECT 2400/ARQ"})
        EXPECT_TRUE(line::IsFinalVerbalResult(final)) << final;
    for (const char* other : {"", "RING", "ATH0", "OK then", "NO"}) EXPECT_FALSE(line::IsFinalVerbalResult(other)) << other;
}

// Deliveries one after the other while no link is up: whether the last one makes a
// call, and what is held afterwards.
struct CallStartCase {
    const char* what;
    bool cable;
    std::vector<std::string> deliveries;
    bool call;
    std::string held;
};

class CallStart : public ::testing::TestWithParam<CallStartCase> {};

TEST_P(CallStart, OpensForACallAndForNothingElse) {
    const CallStartCase& c = GetParam();
    line::CallStartWatch watch;
    bool call = false;
    for (const std::string& d : c.deliveries)
        call = watch.add(std::vector<std::uint8_t>(d.begin(), d.end()), c.cable);
    EXPECT_EQ(call, c.call);
    EXPECT_EQ(watch.held(), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, CallStart,
    ::testing::Values(
        CallStartCase{"CableStrayByte", true, {"x"}, false, ""},
        CallStartCase{"CableCarriageReturnOfAGivenUpCall", true, {"\r"}, false, ""},
        CallStartCase{"CableLateHangUpPacket", true, {"\xC0\x6B\x03"}, false, ""},
        CallStartCase{"CableDialText", true, {"RING\r\nCONNECT\r\n"}, true, "RING\r\nCONNECT\r\n"},
        CallStartCase{"CableDialTextBehindAPrefix", true, {"ATDTRING\r\nCONNECT\r\n"}, true, "ATDTRING\r\nCONNECT\r\n"},
        CallStartCase{"CableDialTextInPieces", true, {"xRI", "NG\r", "\nCONN"}, true, "RING\r\nCONN"},
        CallStartCase{"CableRingStillGrowing", true, {"noise RIN"}, false, "RIN"},
        CallStartCase{"CableLoneConnect", true, {"CONNECT\r\n"}, false, ""},
        CallStartCase{"CableRingWithoutItsLineEnd", true, {"RINGS"}, false, ""},
        CallStartCase{"ModemRing", false, {"\r\nRING\r\n"}, true, "\r\nRING\r\n"},
        CallStartCase{"ModemConnectTheTableDoesNotKnow", false, {"\r\nCONNECT 2400/REL\r\n"}, true,
                      "\r\nCONNECT 2400/REL\r\n"},
        CallStartCase{"ModemRingInPieces", false, {"\r\nRI", "NG"}, true, "RING"},
        CallStartCase{"ModemNoCarrierAfterAnAbort", false, {"\r\nNO CARRIER\r\n"}, false, ""},
        CallStartCase{"ModemOkAfterAHangUp", false, {"\r\nOK\r\n"}, false, ""},
        CallStartCase{"ModemNumericRing", false, {"2\r"}, true, "2\r"},
        CallStartCase{"ModemNumericRingInPieces", false, {"\r2", "\r"}, true, "2\r"},
        CallStartCase{"ModemNumericConnect", false, {"10\r"}, true, "10\r"},
        CallStartCase{"ModemNumericNoCarrier", false, {"3\r"}, false, ""},
        CallStartCase{"ModemDigitInsideALine", false, {"x2", "\r"}, false, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CallStart, TakingTheCallEmptiesTheWatch) {
    line::CallStartWatch watch;
    const std::string ring = "RING\r\n";
    ASSERT_TRUE(watch.add(std::vector<std::uint8_t>(ring.begin(), ring.end()), true));
    EXPECT_EQ(watch.take(), ring);
    EXPECT_EQ(watch.held(), "");
}

}  // namespace
