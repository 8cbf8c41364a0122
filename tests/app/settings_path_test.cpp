// The settings-file search: current directory first, then PATH, joined with "/".
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>

#include "app/settings_path.h"

namespace {

// Runs searches through app::FindSettingsFile against an imaginary disk. Each case gives a current
// directory, a PATH text and the set of paths that exist, and a lambda answers the existence
// questions from that set. The lambda also records what it was asked, so the order of the search
// is checked as well as its result. The joining of directory and name is then checked by itself.
struct SearchCase {
    const char* what;
    const char* currentDirectory;
    const char* pathList;
    std::set<std::string> existing;
    std::optional<std::string> expected;
};

// Names the case in test listings.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }


class SettingsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SettingsSearch, FindsTheFirstExistingFile) {
    const SearchCase& c = GetParam();
    std::vector<std::string> asked;
    const auto found = app::FindSettingsFile("KRVN.INI", c.currentDirectory, c.pathList, [&](const std::string& p) {
        asked.push_back(p);
        return c.existing.count(p) > 0;
    });
    EXPECT_EQ(found, c.expected) << c.what;
    // Stops the test here when nothing was asked, because front() on an empty vector is undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), app::JoinSettingsPath(c.currentDirectory, "KRVN.INI")) << "current directory first";
}

// SearchCase holds only a pointer to this text, so the string has to outlive the cases and sits at
// namespace scope. It is 14 + 200 + 14 = 228 characters long.
const std::string kLongDirectory = "/home/someone/" + std::string(200, 'd') + "/presentations";

// "::/opt/c:" holds three empty entries. /KRVN.INI exists in that case so that treating an empty
// entry as the root would give a different answer from /opt/c/KRVN.INI.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSearch,
    ::testing::Values(
        SearchCase{"current directory wins over PATH", "/work/show", "/usr/bin:/etc",
                   {"/work/show/KRVN.INI", "/etc/KRVN.INI"}, "/work/show/KRVN.INI"},
        SearchCase{"PATH in order", "/work/show", "/opt/a:/opt/b", {"/opt/a/KRVN.INI", "/opt/b/KRVN.INI"},
                   "/opt/a/KRVN.INI"},
        SearchCase{"later PATH entry", "/work/show", "/opt/a:/opt/b", {"/opt/b/KRVN.INI"}, "/opt/b/KRVN.INI"},
        SearchCase{"a PATH entry ending in / gets none", "/work", "/opt/a/", {"/opt/a/KRVN.INI"}, "/opt/a/KRVN.INI"},
        SearchCase{"root as current directory", "/", "", {"/KRVN.INI"}, "/KRVN.INI"},
        SearchCase{"empty PATH entries are skipped", "/work", "::/opt/c:", {"/KRVN.INI", "/opt/c/KRVN.INI"},
                   "/opt/c/KRVN.INI"},
        SearchCase{"nowhere", "/work", "/usr/bin:/bin", {}, std::nullopt},
        SearchCase{"a long current directory is kept whole", kLongDirectory.c_str(), "",
                   {kLongDirectory + "/KRVN.INI"}, kLongDirectory + "/KRVN.INI"}));

TEST(SettingsPathJoin, SlashOnlyWhenTheDirectoryHasNone) {
    EXPECT_EQ(app::JoinSettingsPath("/work", "KRVN.INI"), "/work/KRVN.INI");
    EXPECT_EQ(app::JoinSettingsPath("/", "KRVN.INI"), "/KRVN.INI");
    EXPECT_EQ(app::JoinSettingsPath("/opt/x/", "MODEMS.INI"), "/opt/x/MODEMS.INI");
}

}  // namespace
