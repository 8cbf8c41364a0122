// The pure pieces that read a modem's words and numbers: numeric result lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

}  // namespace
