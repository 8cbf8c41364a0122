// KRVN.INI: reading at start, the user toolbox list, colours, and writing at close.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/settings.h"
#include "first_run_settings.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own KRVN.INI in a scratch directory and checks the settings code in both
// directions: text written by the test is read into app structures, and state written by the app
// is read back key by key. Write and Read go round the app code, so a fault in its reader cannot
// hide one in its writer. Lists of toolbox ids live in global memory blocks held by plain handles
// in AppState, so the tests free them and compare block counts to find leaks. Forced allocation
// and lock failures cover the fallback paths.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that overlap from sharing a directory. The
        // name of a parameterised test contains a slash, as in "FromTheFile/0", so the path can be
        // more than one level deep and needs create_directories.
        dir_ = fs::temp_directory_path() /
               ("krvn-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "KRVN.INI").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces the whole file. Binary mode keeps the bytes exactly as given, and the temporary
    // stream closes at the end of the statement, so the text is on disk before the next call reads
    // it.
    void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
    // The default "<absent>" tells a missing key from one stored with an empty value.
    std::string Read(const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "<absent>", 255, file_);
    }

    fs::path dir_;
    std::string file_;
};

// ---- the placement of the main window ------------------------------------------

struct PlacementCase {
    const char* what;
    std::optional<std::string> text;   // nothing: no settings file was found
    app::MainPlacement expected;
};

// Names the case in test listings.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.what; }


// SettingsFile is already a plain fixture, so the parameter comes in through WithParamInterface
// instead of TestWithParam, which would bring in a second ::testing::Test base.
class MainPlacementRead : public SettingsFile, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MainPlacementRead, FromTheFile) {
    const PlacementCase& c = GetParam();
    std::optional<std::string> found;
    // An empty text still makes a file. Only nullopt leaves found unset, and the two give
    // different results: display state 1 without a file, 2 with an empty one.
    if (c.text) {
        Write(*c.text);
        found = file_;
    }
    const app::MainPlacement p = app::ReadMainPlacement(found);
    EXPECT_EQ(p.displayState, c.expected.displayState) << c.what;
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
    EXPECT_EQ(p.width, c.expected.width) << c.what;
    EXPECT_EQ(p.height, c.expected.height) << c.what;
}

// Has no section header, so that a case can put it after the section and the DisplayState it wants
// to try.
const char kGeometry[] = "DisplayX=200\nDisplayY=100\nDisplayWidth=400\nDisplayHeight=300\n";

// Numbers are cut to 16 bits before they are judged: 65537 becomes 1, 65586 becomes 50 and 70000
// becomes 4464. 99999999 leaves 57599, which is -7937 as a signed value, so the height falls back
// to 210. In the garbage case "[DefWindow" lacks its closing bracket and opens no section, so the
// DisplayState=1 below it is not seen and the state is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainPlacementRead,
    ::testing::Values(
        PlacementCase{"first run", std::nullopt, {1, 50, 30, 320, 210}},
        PlacementCase{"no DisplayState: maximised, geometry ignored", std::string("[DefWindow]\n") + kGeometry,
                      {2, 50, 30, 320, 210}},
        PlacementCase{"minimised: geometry ignored", std::string("[DefWindow]\nDisplayState=0\n") + kGeometry,
                      {0, 50, 30, 320, 210}},
        PlacementCase{"normal: the stored geometry", std::string("[defwindow]\ndisplaystate=1\n") + kGeometry,
                      {1, 200, 100, 400, 300}},
        PlacementCase{"negative position reads back",
                      "[DefWindow]\nDisplayState=1\nDisplayX=-20\nDisplayY=-5\n", {1, -20, -5, 320, 210}},
        PlacementCase{"unusable sizes take the defaults",
                      "[DefWindow]\nDisplayState=1\nDisplayWidth=0\nDisplayHeight=-300\n", {1, 50, 30, 320, 210}},
        PlacementCase{"huge numbers read modulo 65536",
                      "[DefWindow]\nDisplayState=65537\nDisplayX=65586\nDisplayWidth=70000\nDisplayHeight=99999999\n",
                      {1, 50, 30, 4464, 210}},
        PlacementCase{"a state outside 0..2 is kept, with the default geometry",
                      "[DefWindow]\nDisplayState=7\n" + std::string(kGeometry), {7, 50, 30, 320, 210}},
        PlacementCase{"garbage lines and other sections",
                      "garbage\n=\n[\n[Other]\nDisplayState=0\n[DefWindow\nDisplayState=1\n\x01\x02\xff\n",
                      {2, 50, 30, 320, 210}},
        PlacementCase{"an empty file", "", {2, 50, 30, 320, 210}}));

// ---- the user-defined toolbox list -----------------------------------------------

TEST(UserToolboxIds, ParsedFromTheText) {
    struct Case {
        std::uint16_t count;
        std::string_view text;
        std::vector<std::uint16_t> ids;
    };
    // The announced count fixes the length of the result: surplus values are dropped and absent
    // ones are 0. Text that is no number gives 0 but still uses up its place, so "x*44*" puts 44
    // second. A negative value wraps to 16 bits, -1 becoming 65535.
    const Case cases[] = {
        {3, "12*10*30*", {12, 10, 30}},
        {3, "12*10", {12, 10, 0}},        // fewer values than announced: the rest stay 0
        {2, "", {0, 0}},
        {2, "7*8*9*", {7, 8}},
        {2, " 5*-1*", {5, 65535}},
        {2, "x*44*", {0, 44}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ParseUserToolboxIds(c.count, c.text), c.ids) << c.text;
    EXPECT_EQ(app::FormatUserToolboxIds({12, 10, 30}), "12*10*30*");
    EXPECT_EQ(app::FormatUserToolboxIds({}), "");
}

TEST(ColorValue, WholeThirtyTwoBitsOrSixteenWhenNegative) {
    struct Case {
        std::string_view text;
        std::uint32_t color;
    };
    // A negative value keeps only its low 16 bits, so -256 gives 65536 - 256 = 65280 and not
    // 0xFFFFFF00. A positive one keeps 32 bits, so 4294967296, which is 2 to the power 32, wraps
    // to 0. Leading blanks are skipped and reading stops at the first character that is no digit.
    const Case cases[] = {
        {"16711680", 0x00FF0000u}, {"-256", 65280u}, {"-1", 65535u}, {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0u},        {" 42x", 42u},    {"abc", 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ParseColorValue(c.text), c.color) << c.text;
}

// Copies the block out as 16-bit words. The returned vector is built before the guard unlocks, so
// the result stays valid after the block is freed. GlobalSize counts bytes, hence the division by
// 2.
std::vector<std::uint16_t> Words(platform::Hglobal block) {
    platform::GlobalLockGuard lock(block);
    const auto* w = lock.get<std::uint16_t>();
    return {w, w + platform::GlobalSize(block) / 2};
}

TEST_F(SettingsFile, ToolboxAndToolsFromAFile) {
    Write("[DefWindow]\nToolsX=300\nToolsY=-4\n"
          "[DefConfig]\nToolBoxConf=2\nMenuConf=1\nIcons=3\nDefIcons=12*10*30*\nUserToolBox=1\nUserToolConfig=1\n"
          "[DefToolNum]\nToolIndex=1\n"
          "[Pointer]\nTool=0\nColor=255\nWidth=3\nFill=0\n"
          "[Draw]\nTool=1\nColor=-256\nWidth=5\nFill=1\n");
    app::AppState s;
    app::ReadToolboxAndToolSettings(file_, s);
    EXPECT_EQ(s.toolsX, 300);
    EXPECT_EQ(s.toolsY, -4);
    EXPECT_EQ(s.toolBoxConf, 2);
    EXPECT_EQ(s.menuConf, 1);
    // An assertion, because Words below would otherwise lock a null handle.
    ASSERT_NE(s.userToolboxList, 0);
    // The first word of the block is the count of ids, and the ids follow it, so three icons take
    // four words.
    EXPECT_EQ(Words(s.userToolboxList), (std::vector<std::uint16_t>{3, 12, 10, 30}));
    EXPECT_EQ(s.userToolBox, 1);
    EXPECT_EQ(s.userToolConfig, 1);
    EXPECT_EQ(s.currentTool, 1);
    EXPECT_EQ(s.toolTable[0].color, 255u);
    EXPECT_EQ(s.toolTable[0].width, 3);
    EXPECT_EQ(s.toolTable[1].color, 65280u);
    EXPECT_EQ(s.toolTable[1].width, 5);
    EXPECT_EQ(s.toolTable[1].fill, 1);
    // AppState holds the bare handle and does not give the block back here, so the test does.
    platform::GlobalFree(s.userToolboxList);
}

TEST_F(SettingsFile, DamagedOrMissingValuesStartWithTheDefaults) {
    struct Case {
        const char* what;
        std::string text;
    };
    // In the garbage case "[DefConfig" is not closed, so its Icons=3 does not count. ToolIndex=5
    // lies outside the two tools, and the colour 4294967295 and the widths -3 and 70000 are
    // refused too. Icons=16 is one more than the 15 that another test shows to be accepted.
    const Case cases[] = {
        {"no file at all", ""},
        {"sections missing", "[Unrelated]\nToolIndex=1\n"},
        {"garbage", "\xff\xfe garbage\n[DefConfig\nIcons=3\n==\n[DefToolNum]\nToolIndex=5\n"
                    "[Draw]\nColor=4294967295\nWidth=-3\n[Pointer]\nWidth=70000\n"},
        {"too many icons", "[DefConfig]\nToolBoxConf=2\nIcons=16\nDefIcons=1*2*3*\n"},
        {"negative icons", "[DefConfig]\nToolBoxConf=2\nIcons=-1\nDefIcons=1*2*3*\n"},
        {"layout outside 0..2", "[DefConfig]\nToolBoxConf=9\n"},
    };
    for (const Case& c : cases) {
        // Takes away the file of the previous case, since a case with empty text writes none and
        // would otherwise read the old one. Removing a file that does not exist is no error.
        fs::remove(file_);
        if (!c.text.empty()) Write(c.text);
        const std::size_t blocks = platform::GlobalBlockCount();
        app::AppState s;
        // Sevens differ from the defaults, so the checks below fail if the reader merely leaves a
        // field alone instead of setting it.
        s.toolTable[0] = s.toolTable[1] = {7, 7, 7, 7};
        app::ReadToolboxAndToolSettings(file_, s);
        EXPECT_EQ(s.toolsX, 10) << c.what;
        EXPECT_EQ(s.toolsY, 10) << c.what;
        EXPECT_EQ(s.toolBoxConf, 0) << c.what;
        EXPECT_EQ(s.userToolboxList, 0) << c.what;
        // Checks that a refused list leaves no block allocated, which the null handle alone would
        // not show.
        EXPECT_EQ(platform::GlobalBlockCount(), blocks) << c.what;
        EXPECT_EQ(s.currentTool, 0) << c.what;
        // The defaults follow the index: tool i has the number, colour and width i, and no fill.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(s.toolTable[i].tool, i) << c.what;
            EXPECT_EQ(s.toolTable[i].color, static_cast<std::uint32_t>(i)) << c.what;
            EXPECT_EQ(s.toolTable[i].width, i) << c.what;
            EXPECT_EQ(s.toolTable[i].fill, 0) << c.what;
        }
    }
}

// Each "100*" takes 4 characters, so 49 characters hold 12 whole entries (48 characters) and the
// "1" of the thirteenth. The count stays 15, and the last two ids are filled with 0.
TEST_F(SettingsFile, DefIconsIsReadUpToFortyNineCharacters) {
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += "100*";   // 60 characters
    Write("[DefConfig]\nIcons=15\nDefIcons=" + fifteen + "\n");
    app::AppState s;
    app::ReadToolboxAndToolSettings(file_, s);
    ASSERT_NE(s.userToolboxList, 0);
    const auto words = Words(s.userToolboxList);
    ASSERT_EQ(words.size(), 16u);
    EXPECT_EQ(words[0], 15);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(words[i], 100) << i;
    EXPECT_EQ(words[13], 1);   // "1", the 49th character, ends the text
    EXPECT_EQ(words[14], 0);
    EXPECT_EQ(words[15], 0);
    platform::GlobalFree(s.userToolboxList);
}

TEST_F(SettingsFile, NoMemoryForTheListFallsBackToTheHorizontalLayout) {
    Write("[DefConfig]\nToolBoxConf=2\nIcons=3\nDefIcons=12*10*30*\n");
    // The first pass makes the allocation fail, the second the lock. In the second the block
    // already exists when the failure comes, so the reader has to free it before falling back to
    // layout 0, and the block count shows whether it did.
    for (int failLock = 0; failLock < 2; ++failLock) {
        const std::size_t blocks = platform::GlobalBlockCount();
        if (failLock)
            platform::testing::FailNextLocks(1);
        else
            platform::testing::FailNextAllocations(1);
        app::AppState s;
        app::ReadToolboxAndToolSettings(file_, s);
        EXPECT_EQ(s.userToolboxList, 0);
        EXPECT_EQ(s.toolBoxConf, 0);
        EXPECT_EQ(platform::GlobalBlockCount(), blocks) << "no block is left behind";
    }
}

// ---- writing -------------------------------------------------------------------

TEST_F(SettingsFile, FirstRunWritesEveryKey) {
    app::AppState s;   // the state of a first run with nothing changed
    // The rectangle holds edges, not sizes: 370 - 50 and 240 - 30 are the default width 320 and
    // height 210.
    app::WriteWindowSettings(file_, 1, platform::Rect{50, 30, 370, 240});
    app::WriteConfigurationSettings(file_, s);
    for (const apptest::SettingsKey& k : apptest::kFirstRunSettings) {
        EXPECT_EQ(Read(k.section, k.key), k.value) << k.section << "/" << k.key;
    }
    // Without a toolbox list the writer leaves this key alone, so in a new file it does not come
    // into being.
    EXPECT_EQ(Read("DefConfig", "DefIcons"), "<absent>");
}

TEST_F(SettingsFile, WrittenValuesReadBack) {
    app::AppState s;
    s.displayState = 2;
    s.toolTable[1].color = 0x00FF0000;   // pure blue
    s.toolTable[1].width = 4;
    s.currentTool = 1;
    s.menuConf = 1;
    // The left edge is negative, so the width is 300 - (-20) = 320, and the position has to be
    // stored with its sign.
    app::WriteWindowSettings(file_, s.displayState, platform::Rect{-20, 5, 300, 405});
    app::WriteConfigurationSettings(file_, s);
    EXPECT_EQ(Read("Draw", "Color"), "16711680");
    EXPECT_EQ(Read("DefWindow", "DisplayX"), "-20");
    EXPECT_EQ(Read("DefWindow", "DisplayWidth"), "320");

    // A fresh state, so that the values checked below can only have come from the file.
    app::AppState back;
    app::ReadToolboxAndToolSettings(file_, back);
    EXPECT_EQ(back.toolTable[1].color, 0x00FF0000u);
    EXPECT_EQ(back.toolTable[1].width, 4);
    EXPECT_EQ(back.currentTool, 1);
    EXPECT_EQ(back.menuConf, 1);
    EXPECT_EQ(app::ReadMainPlacement(file_).displayState, 2);
}

TEST_F(SettingsFile, SixteenBitStateIsWrittenSigned) {
    app::AppState s;
    // The field is unsigned, but its 16 bits are written as a signed number, so 65535 appears as
    // -1.
    s.userToolConfig = 65535;
    app::WriteConfigurationSettings(file_, s);
    EXPECT_EQ(Read("DefConfig", "UserToolConfig"), "-1");
}

TEST_F(SettingsFile, UserToolboxListWrittenOrDropped) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;   // empty: no list
        std::uint16_t toolBoxConf;
        const char* icons;
        const char* defIcons;
        const char* writtenConf;
    };
    // A list is written with as many ids as the block really holds: a count of 5 in a block of
    // three words gives two. With no ids to write, Icons becomes 0, the old DefIcons text stays,
    // and layout 2, which needs a list, is stored as 0. Layout 1 needs none and is kept.
    const Case cases[] = {
        {"a list of three", {3, 12, 10, 30}, 2, "3", "12*10*30*", "2"},
        {"no list after Default ToolBox", {}, 2, "0", "1*2*", "0"},
        {"no list, fixed layout", {}, 1, "0", "1*2*", "1"},
        {"a list holding no ids", {0}, 2, "0", "1*2*", "0"},
        {"a count larger than the block", {5, 14, 18}, 2, "2", "14*18*", "2"},
    };
    for (const Case& c : cases) {
        // Starts each case from the same old DefIcons value, so that a key left untouched can be
        // told from one written.
        Write("[DefConfig]\nDefIcons=1*2*\n");
        app::AppState s;
        s.toolBoxConf = c.toolBoxConf;
        if (!c.words.empty()) {
            s.userToolboxList = platform::GlobalAlloc(platform::GHND, c.words.size() * 2);
            // The guard ends with this block, so the list is unlocked again before the writer
            // locks it.
            platform::GlobalLockGuard lock(s.userToolboxList);
            std::copy(c.words.begin(), c.words.end(), lock.get<std::uint16_t>());
        }
        app::WriteConfigurationSettings(file_, s);
        EXPECT_EQ(Read("DefConfig", "Icons"), c.icons) << c.what;
        EXPECT_EQ(Read("DefConfig", "DefIcons"), c.defIcons) << c.what;
        EXPECT_EQ(Read("DefConfig", "ToolBoxConf"), c.writtenConf) << c.what;
        if (s.userToolboxList) platform::GlobalFree(s.userToolboxList);
    }
}

TEST_F(SettingsFile, AnUnreadableListIsDropped) {
    Write("[DefConfig]\nDefIcons=1*2*\n");
    app::AppState s;
    s.toolBoxConf = 2;
    s.userToolboxList = platform::GlobalAlloc(platform::GHND, 8);
    // Set after the allocation and right before the write, so that the failure falls on the lock
    // the writer takes. The list is then treated as if there were none.
    platform::testing::FailNextLocks(1);
    app::WriteConfigurationSettings(file_, s);
    EXPECT_EQ(Read("DefConfig", "Icons"), "0");
    EXPECT_EQ(Read("DefConfig", "ToolBoxConf"), "0");
    EXPECT_EQ(Read("DefConfig", "DefIcons"), "1*2*");
    // The writer drops the list from the file only. The block still belongs to the state, so it is
    // freed here.
    platform::GlobalFree(s.userToolboxList);
}

}  // namespace
