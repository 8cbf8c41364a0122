// Settings files: reading with defaults and cuts, 16-bit integers, and writes that
// keep the rest of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/profile.h"
#include "scratch_dir.h"

namespace {

using namespace platform;

// Several tests compare whole stretches of this text, so a changed line changes their expected
// strings too. The two DefWindow sections differ in case and hold 2 and 9 for the same key, which
// shows the section an answer came from. One line has no '=' and so is no key, yet writes must
// keep it.
constexpr const char* kSample =
    "; written by hand\n"
    "[DefWindow]\n"
    "DisplayState = 2\n"
    "displayx=-20\n"
    "Big=70000\n"
    "Huge=99999999999\n"
    "Signed= +7x\n"
    "Letters=abc\n"
    "Blank=\n"
    "Text=  hello world  \n"
    "this line is not a key\n"
    "\n"
    "[ Other ]\n"
    "Key=other\n"
    "[defwindow]\n"
    "DisplayState=9\n";

class ProfileTest : public ::testing::Test {
protected:
    gdi_test::ScratchDir dir;
    // dir must be declared before ini, whose initialiser writes through it. Each test gets a fresh
    // file, so writes do not carry over.
    std::string ini = dir.write("KRVN.INI", kSample);
};

struct StringCase {
    const char* section;
    const char* key;
    const char* fallback;
    // Counts the characters of the result alone, without a closing zero: 5 gives all of "hello".
    // The fallback is cut too, "default" at 3 giving "def".
    std::size_t maxChars;
    const char* expected;
};

TEST_F(ProfileTest, ReadsStringsWithCaseBlindNamesDefaultsAndCuts) {
    const StringCase cases[] = {
        {"DefWindow", "DisplayState", "x", 255, "2"},   // blanks around '=' are not part of the value
        {"DEFWINDOW", "DISPLAYX", "x", 255, "-20"},
        {"DefWindow", "Text", "x", 255, "hello world"},
        {"DefWindow", "Text", "x", 5, "hello"},        // cut at maxChars
        {"DefWindow", "Blank", "x", 255, ""},          // present but empty is not missing
        {"DefWindow", "Missing", "dflt", 255, "dflt"},
        {"DefWindow", "Missing", "default", 3, "def"},
        {"Nowhere", "Key", "dflt", 255, "dflt"},
        {"Other", "key", "x", 255, "other"},           // blanks inside the brackets do not count
        {"DefWindow", "this line is not a key", "gone", 255, "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, c.maxChars, ini), c.expected);
    }
}

TEST_F(ProfileTest, FirstOfTwoSectionsWithTheSameNameWins) {
    EXPECT_EQ(GetPrivateProfileInt("DefWindow", "DisplayState", 0, ini), 2);
}

// Values wrap rather than stop at a limit: -20 becomes 65536 - 20 = 65516, 70000 becomes 4464, and
// 99999999999, too big for 32 bits, becomes 59391. The fallback wraps too, so -1 gives 65535.
TEST_F(ProfileTest, ReadsIntegersAsUnsigned16BitModulo65536) {
    struct IntCase {
        const char* key;
        int fallback;
        std::uint16_t expected;
    } cases[] = {
        {"DisplayState", 0, 2},
        {"DisplayX", 0, 65516},                                   // -20
        {"Big", 0, 70000 % 65536},
        {"Huge", 0, static_cast<std::uint16_t>(99999999999ULL % 65536)},
        {"Signed", 0, 7},                                          // blanks, sign, digits up to 'x'
        {"Letters", 9, 0},                                         // no digits: 0, not the default
        {"Blank", 9, 0},
        {"Missing", 50, 50},
        {"Missing", -1, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("DefWindow", c.key, c.fallback, ini), c.expected);
    }
}

TEST_F(ProfileTest, MissingOrUnnamedFileGivesDefaultsAndUnnamedFileCannotBeWritten) {
    EXPECT_EQ(GetPrivateProfileString("DefWindow", "DisplayState", "1", 255, dir.file("NONE.INI")), "1");
    EXPECT_EQ(GetPrivateProfileInt("DefWindow", "DisplayState", 1, ""), 1);
    EXPECT_TRUE(GetPrivateProfileKeys("DefWindow", 100, "").empty());
    EXPECT_FALSE(WritePrivateProfileString("DefWindow", "DisplayState", "1", ""));
    EXPECT_FALSE(WritePrivateProfileInt("DefWindow", "DisplayState", 1, dir.file("no/such/dir/KRVN.INI")));
}

TEST_F(ProfileTest, ListsKeyNamesInFileOrderCutToTheBuffer) {
    // Blank is listed though its value is empty; the line without '=' and the second DefWindow
    // section are left out.
    const auto all = GetPrivateProfileKeys("defwindow", 8125, ini);
    EXPECT_EQ(all, (std::vector<std::string>{"DisplayState", "displayx", "Big", "Huge", "Signed", "Letters", "Blank",
                                             "Text"}));
    // "DisplayState\0displayx\0" is 22 bytes; with the list's closing zero 23 are needed.
    EXPECT_EQ(GetPrivateProfileKeys("DefWindow", 23, ini), (std::vector<std::string>{"DisplayState", "displayx"}));
    // A name that does not fit is left out whole: DisplayState takes 13 bytes and the closing zero
    // 1, but displayx would need 9 more, 23 in all.
    EXPECT_EQ(GetPrivateProfileKeys("DefWindow", 22, ini), (std::vector<std::string>{"DisplayState"}));
    EXPECT_TRUE(GetPrivateProfileKeys("Nowhere", 8125, ini).empty());
}

TEST_F(ProfileTest, RewritingAKeyKeepsEveryOtherLine) {
    ASSERT_TRUE(WritePrivateProfileInt("DEFWINDOW", "displaystate", -5, ini));
    std::string expected = kSample;
    // The 16 characters are the old line "DisplayState = 2". The new one takes the caller's
    // spelling of the key and no blanks, while the section header stays as it was.
    expected.replace(expected.find("DisplayState = 2"), 16, "displaystate=-5");
    EXPECT_EQ(dir.read("KRVN.INI"), expected);
    // The file holds -5 as text; it wraps only when read as an integer: 65536 - 5 = 65531.
    EXPECT_EQ(GetPrivateProfileInt("DefWindow", "DisplayState", 0, ini), 65531);
    EXPECT_EQ(GetPrivateProfileString("DefWindow", "DisplayState", "", 255, ini), "-5");
}

TEST_F(ProfileTest, NewKeysJoinTheirSectionAndNewSectionsGoAtTheEnd) {
    ASSERT_TRUE(WritePrivateProfileString("Other", "Second", "2", ini));
    ASSERT_TRUE(WritePrivateProfileString("DefWindow", "ToolsX", "10", ini));
    ASSERT_TRUE(WritePrivateProfileString("Draw", "Color", "16711680", ini));
    const std::string text = dir.read("KRVN.INI");
    // ToolsX lands after the section's last key line, before the blank separator.
    EXPECT_NE(text.find("this line is not a key\nToolsX=10\n\n[ Other ]\nKey=other\nSecond=2\n[defwindow]"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("DisplayState=9\n\n[Draw]\nColor=16711680\n")) << text;
    EXPECT_EQ(GetPrivateProfileString("draw", "color", "", 255, ini), "16711680");
}

TEST_F(ProfileTest, WriteCreatesAMissingFile) {
    const auto fresh = dir.file("MODEMS.INI");
    ASSERT_TRUE(WritePrivateProfileString("ModemTypes", "Hayes", "", fresh));
    ASSERT_TRUE(WritePrivateProfileInt("Hayes", "Speed", 2400, fresh));
    // An empty value still leaves its key in the file. A blank line goes before a new section, but
    // not at the top of the file.
    EXPECT_EQ(dir.read("MODEMS.INI"), "[ModemTypes]\nHayes=\n\n[Hayes]\nSpeed=2400\n");
}

TEST_F(ProfileTest, CrlfFilesReadAndStayCrlf) {
    const auto dos = dir.write("DOS.INI", "[A]\r\nKey=value\r\nJunk\r\n[B]\r\nN=12\r\n");
    // The carriage return belongs to the line end and must not show up in the value.
    EXPECT_EQ(GetPrivateProfileString("A", "Key", "", 255, dos), "value");
    EXPECT_EQ(GetPrivateProfileInt("B", "N", 0, dos), 12);
    ASSERT_TRUE(WritePrivateProfileString("A", "Key", "new", dos));
    EXPECT_EQ(dir.read("DOS.INI"), "[A]\r\nKey=new\r\nJunk\r\n[B]\r\nN=12\r\n");
}

TEST_F(ProfileTest, AValueCannotAddLinesOrSections) {
    // The value is cut at its first line break; written whole, it would open a section Evil with a
    // key x.
    ASSERT_TRUE(WritePrivateProfileString("A", "Key", "one\n[Evil]\nx=1", ini));
    EXPECT_EQ(GetPrivateProfileString("A", "Key", "", 255, ini), "one");
    EXPECT_EQ(GetPrivateProfileString("Evil", "x", "none", 255, ini), "none");
    // A bad name is refused rather than cut: K=ey would read back as key K, and A] would end the
    // header early.
    EXPECT_FALSE(WritePrivateProfileString("A", "K=ey", "1", ini));
    EXPECT_FALSE(WritePrivateProfileString("A]", "Key", "1", ini));
}

TEST_F(ProfileTest, WritingLeavesNoTemporaryFilesBehind) {
    // The values 0, 1 and 2 each differ from what is stored, so each write has to change the file.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WritePrivateProfileInt("DefWindow", "Big", static_cast<std::int16_t>(i), ini));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// What another program does to the file between two reads shows in the second one,
// however little it changes: the same length rewritten in place, a file put in its
// place, the file removed.
TEST_F(ProfileTest, ChangesByOthersBetweenReadsAreSeen) {
    struct Case {
        const char* what;
        void (*change)(const std::string& file);
        int expected;
    };
    // The new texts are as long as the old one, 8 bytes, so the size cannot give a change away.
    // Opening with in and out keeps the file without truncating it, while the rename puts another
    // file under the same name.
    const Case cases[] = {
        {"rewritten in place", [](const std::string& f) { std::ofstream(f, std::ios::in | std::ios::out) << "[A]\nK=2\n"; }, 2},
        {"replaced", [](const std::string& f) {
             std::ofstream(f + ".new") << "[A]\nK=3\n";
             std::filesystem::rename(f + ".new", f);
         }, 3},
        {"removed", [](const std::string& f) { std::filesystem::remove(f); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.write("CHANGED.INI", "[A]\nK=1\n");
        // The first read is needed: content kept from it would be stale in the second. The
        // fallback 7 is none of the stored values, so a missing file is told from an old answer.
        ASSERT_EQ(GetPrivateProfileInt("A", "K", 7, file), 1);
        c.change(file);
        EXPECT_EQ(GetPrivateProfileInt("A", "K", 7, file), c.expected);
    }
}

TEST_F(ProfileTest, AReadAfterAWriteSeesTheWrite) {
    // Reading first matters here too: an answer remembered from it must not outlive the write.
    ASSERT_EQ(GetPrivateProfileInt("DefWindow", "Big", 0, ini), 70000 % 65536);
    ASSERT_TRUE(WritePrivateProfileInt("DefWindow", "Big", 12, ini));
    EXPECT_EQ(GetPrivateProfileInt("DefWindow", "Big", 0, ini), 12);
    EXPECT_EQ(GetPrivateProfileKeys("Other", 100, ini), std::vector<std::string>{"Key"});
}

}  // namespace
