// WINKRVN's command line: the file to open, the per-user settings switch, and the
// lines that are refused.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// Runs app::ParseCommandLine over a table of argument lists and checks app::WantsHelp separately.
// A row gives the arguments and either the expected options or a refusal, and its description is
// printed when a check fails.
struct LineCase {
    const char* what;
    std::vector<std::string> args;
    bool perUserSettings;
    std::optional<std::string> file;
    bool refused;
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, ReadsWhatItAsks) {
    const LineCase& c = GetParam();
    // The current folder is passed in as text, so the expected paths do not depend on where the
    // test runs.
    const app::ParsedCommandLine line = app::ParseCommandLine(c.args, "/home/ann/shows");
    // A refusal is an empty options value, and it has to come with an error text.
    ASSERT_EQ(!line.options, c.refused) << c.what << ": " << line.error;
    if (c.refused) {
        EXPECT_FALSE(line.error.empty()) << c.what;
        // There are no options to look into after a refusal, so the checks below must not be
        // reached.
        return;
    }
    EXPECT_EQ(line.options->perUserSettings, c.perUserSettings) << c.what;
    EXPECT_EQ(line.options->file, c.file) << c.what;
}

// Test names are built from the index, such as case0, because the descriptions contain spaces,
// which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        LineCase{"nothing", {}, false, std::nullopt, false},
        LineCase{"a relative file is taken from the current folder", {"TALK.PRS"}, false, "/home/ann/shows/TALK.PRS",
                 false},
        LineCase{"dots are resolved", {"./old/../TALK.PRS"}, false, "/home/ann/shows/TALK.PRS", false},
        LineCase{"an absolute file stays", {"--user-settings", "/media/usb/deck.prs"}, true, "/media/usb/deck.prs",
                 false},
        LineCase{"after -- a dash starts a file name", {"--", "-odd.bmp"}, false, "/home/ann/shows/-odd.bmp", false},
        LineCase{"a single dash is a file name", {"-"}, false, "/home/ann/shows/-", false},
        LineCase{"unknown option", {"--fast"}, false, std::nullopt, true},
        LineCase{"two files", {"a.prs", "b.prs"}, false, std::nullopt, true},
        LineCase{"an empty name", {""}, false, std::nullopt, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CommandLineHelp, IsAskedOnlyBeforeTheOptionsEnd) {
    EXPECT_TRUE(app::WantsHelp({"--help"}));
    // Help counts even after a file name, whereas behind -- the same word is an ordinary argument.
    EXPECT_TRUE(app::WantsHelp({"deck.prs", "-h"}));
    EXPECT_FALSE(app::WantsHelp({"--", "--help"}));
    EXPECT_FALSE(app::WantsHelp({"deck.prs"}));
}

}  // namespace
