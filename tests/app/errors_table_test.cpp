// The error table: every code keeps its text; codes without one give the undefined text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/errors.h"

namespace {

TEST(ErrorTable, TextsByCode) {
    struct Case {
        app::ErrorCode code;
        std::string_view text;
    };
    // The rows sit at the edges of the table: 66 is the last code with a text and 67 the first
    // beyond it, 29 and 30 are gaps inside it, and 32767 and -32768 are the ends of the signed
    // 16-bit range.
    const Case cases[] = {
        {0, "Error Loading Presentation File - Not Loaded"},
        {7, "Error Allocating Memory - Aborting Load"},
        {28, "Error Registering With DDEML.DLL - No Link Established"},
        {31, "Not Currently Connected, Cannot Hangup"},
        {34, "System Already Connected To Remote"},
        {65, "PC Corvane Does Not Currently Support This Display Configuration"},
        {66, "Error Initializing Com Port"},
        {67, app::kUndefinedErrorText},
        {-1, app::kUndefinedErrorText},
        {32767, app::kUndefinedErrorText},
        {-32768, app::kUndefinedErrorText},
        {29, app::kUndefinedErrorText},
        {30, app::kUndefinedErrorText},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ErrorText(c.code), c.text) << "code " << c.code;
    EXPECT_EQ(app::kUndefinedErrorText, "An Undefined Error Has Occurred!");
}

TEST(ErrorTable, EveryTextOfTheTableIsItsOwn) {
    // A shifted or duplicated line in the table would give two codes one text.
    std::set<std::string_view> seen;
    for (app::ErrorCode code = 0; code <= 66; ++code) {
        if (code == 29 || code == 30) continue;
        const auto text = app::ErrorText(code);
        EXPECT_NE(text, app::kUndefinedErrorText) << "code " << code;
        // The set compares the characters and not the addresses, so two entries with equal texts
        // are caught even if they are separate strings.
        EXPECT_TRUE(seen.insert(text).second) << "code " << code << " repeats " << text;
    }
    // Codes 0 to 66 are 67 codes, and without the gaps 29 and 30 there are 65. A new text in the
    // table changes this number and the loop's bound.
    EXPECT_EQ(seen.size(), 65u);
}

}  // namespace
