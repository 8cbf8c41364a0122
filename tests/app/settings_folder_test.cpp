// The per-user settings folder of a program started from the desktop: where it is
// by the XDG rules, entering it, and a folder that cannot be used, after which the
// program starts on its defaults and writes no settings anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/settings_folder.h"
#include "app_env.h"
#include "platform/comm.h"

namespace apptest {
namespace {

// A null pointer stands for a variable that is not set and "" for one that is set but empty. The
// rules treat them alike, but both forms have to be tried.
struct FolderCase {
    const char* what;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

class PerUserFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PerUserFolder, FollowsTheXdgRules) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(app::PerUserSettingsFolder(c.xdgConfigHome, c.home), c.expected) << c.what;
}

// The tests are named by index because a test name may hold only letters, digits and underscores,
// while the descriptions contain spaces and commas. The description is printed when a case fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerUserFolder,
    ::testing::Values(FolderCase{"XDG_CONFIG_HOME set", "/srv/cfg", "/home/ann", "/srv/cfg/pc-corvane"},
                      FolderCase{"unset", nullptr, "/home/ann", "/home/ann/.config/pc-corvane"},
                      FolderCase{"empty", "", "/home/ann", "/home/ann/.config/pc-corvane"},
                      FolderCase{"relative, so ignored", "cfg", "/home/ann", "/home/ann/.config/pc-corvane"},
                      FolderCase{"no home either", nullptr, "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Returns the file's bytes unchanged, so two calls can show that a file was left alone. A file
// that cannot be opened gives an empty string and no error.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class SettingsFolderTest : public AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        // The value is copied, as the pointer from getenv may no longer be valid once a test calls
        // setenv. An empty optional remembers that the variable was not set at all, which differs
        // from being set to nothing.
        previousXdg_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
        previousDevice_ = platform::GetCommDevice("COM1");
        // The new folder's MODEMS.INI maps no device: COM1 stays on the in-memory line.
        platform::SetCommDevice("COM1", std::string("memory:") + kLine);
    }
    // The environment belongs to the whole process, so the variable is put back, or removed if it
    // was not there, before later tests run.
    void TearDown() override {
        if (previousXdg_)
            ::setenv("XDG_CONFIG_HOME", previousXdg_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        platform::SetCommDevice("COM1", previousDevice_);
        AppEnv::TearDown();
    }
    void Close() {
        platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
        // Handles whatever the close has left in the queue, so that the tests can look at the
        // files straight afterwards.
        platform::testing::ProcessPendingMessages();
    }

private:
    std::optional<std::string> previousXdg_;
    std::string previousDevice_;
};

TEST_F(SettingsFolderTest, AMissingFolderIsMadePrivateAndEntered) {
    const fs::path folder = scratch_ / "cfg" / "deeper" / "pc-corvane";
    // An empty result means success; otherwise the result is the reason for the failure.
    EXPECT_EQ(app::EnterSettingsFolder(folder.string()), std::nullopt);
    EXPECT_EQ(fs::current_path(), folder);
    // Checks a parent that had to be made on the way as well as the folder itself, as both must be
    // closed to other users.
    for (const fs::path& made : {scratch_ / "cfg", folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        // The mask drops the bits for the file type and keeps the permissions: reading, writing
        // and entering for the owner, nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "the write test leaves nothing behind";
}

TEST_F(SettingsFolderTest, AFolderThatCannotBeMadeOrWrittenSaysWhy) {
    WriteFile("blocker", "a file, not a folder");
    struct Case {
        const char* what;
        fs::path folder;
        const char* reason;
    };
    const Case cases[] = {
        {"a file where a parent should be", scratch_ / "blocker" / "pc-corvane", "Not a directory"},
        {"a file where the folder should be", scratch_ / "blocker", "Not a directory"},
        // The kernel takes no new files there from anyone, root included.
        {"a folder that takes no files", "/proc/self", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failed = app::EnterSettingsFolder(c.folder.string());
        ASSERT_TRUE(failed.has_value());
        EXPECT_NE(failed->find(c.reason), std::string::npos) << *failed;
        // A failed attempt must not leave the process in another directory, because relative file
        // names would then lead somewhere else.
        EXPECT_EQ(fs::current_path(), scratch_) << "the current directory stays";
    }
}

TEST_F(SettingsFolderTest, TheFirstStartFromTheDesktopKeepsEverySettingInTheFolder) {
    ::setenv("XDG_CONFIG_HOME", (scratch_ / "cfg").c_str(), 1);
    const fs::path folder = scratch_ / "cfg" / "pc-corvane";
    // This has to come before Start: it makes the folder the current one, and the paths checked
    // below are expected to lie in it.
    EXPECT_TRUE(app::UsePerUserSettings(1));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(fs::current_path(), folder);
    const std::string modemsTemplate = Slurp(folder / "MODEMS.INI");
    EXPECT_NE(modemsTemplate.find("[Devices]"), std::string::npos) << "the new MODEMS.INI shows the mapping";

    Start();
    EXPECT_EQ(app::State().settingsPath, (folder / "KRVN.INI").string());
    EXPECT_EQ(std::string(app::State().linkConfig.modemsPath), (folder / "MODEMS.INI").string());
    // A modem type chosen during the run is kept in the folder's MODEMS.INI.
    std::snprintf(app::State().linkConfig.modemName, sizeof app::State().linkConfig.modemName, "Fast Modem");
    // The modem name was changed only in memory, so the files can be checked for it only after the
    // close.
    Close();
    EXPECT_NE(Slurp(folder / "KRVN.INI").find("DisplayState=1"), std::string::npos);
    EXPECT_NE(Slurp(folder / "MODEMS.INI").find("Default Modem=Fast Modem"), std::string::npos)
        << Slurp(folder / "MODEMS.INI");
    EXPECT_FALSE(HasFile("KRVN.INI")) << "nothing in the folder the program was started from";

    // The next start finds its own MODEMS.INI again and leaves it as it is.
    std::ofstream(folder / "MODEMS.INI", std::ios::app) << "[Devices]\nCOM2=/dev/ttyUSB0\n";
    // The file now holds lines that a freshly written template would not, so replacing it at the
    // next start would show in the comparison.
    const std::string kept = Slurp(folder / "MODEMS.INI");
    EXPECT_TRUE(app::UsePerUserSettings(1));
    EXPECT_EQ(Slurp(folder / "MODEMS.INI"), kept);
}

TEST_F(SettingsFolderTest, AnUnusableFolderIsReportedAndTheProgramStartsOnItsDefaults) {
    WriteFile("blocker", "a file, not a folder");
    ::setenv("XDG_CONFIG_HOME", (scratch_ / "blocker").c_str(), 1);
    // Settings the program must not take up or overwrite: it was told to keep them elsewhere.
    WriteFile("KRVN.INI", "[DefWindow]\nDisplayState=1\nDisplayX=200\nDisplayY=100\n"
                          "DisplayWidth=500\nDisplayHeight=400\n[DefConfig]\nMenuConf=1\n");
    // Both files lie in the folder the program runs from, which a refused settings folder does not
    // change. Their content is kept to show that the whole run, close included, leaves them alone.
    const std::string settingsBefore = Slurp(scratch_ / "KRVN.INI");
    const std::string modemsBefore = Slurp(scratch_ / "MODEMS.INI");

    EXPECT_FALSE(app::UsePerUserSettings(1));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "PC Corvane");
    EXPECT_EQ(Boxes()[0].text, "PC Corvane cannot keep its settings in " + (scratch_ / "blocker/pc-corvane").string() +
                                   " (Not a directory).\nIt starts with its default settings, and changes to them are "
                                   "not kept.");

    const platform::Hwnd w = Start();
    ASSERT_NE(w, 0);
    // These are the default position and size: 50 + 320 = 370 and 30 + 210 = 240. Had KRVN.INI
    // been read, the window would lie at 200, 100, 700, 500.
    EXPECT_EQ(WindowRect(), (platform::Rect{50, 30, 370, 240}));
    EXPECT_EQ(platform::GetMenu(w), 0) << "MenuConf is not read";
    EXPECT_EQ(std::string(app::State().linkConfig.modemsPath), "");
    Close();
    EXPECT_EQ(Slurp(scratch_ / "KRVN.INI"), settingsBefore);
    EXPECT_EQ(Slurp(scratch_ / "MODEMS.INI"), modemsBefore);
    // The one box is still the one from the refused folder: neither the start nor the close adds a
    // message about settings that are not kept.
    EXPECT_EQ(Boxes().size(), 1u) << "nothing else is reported";
}

}  // namespace
}  // namespace apptest
