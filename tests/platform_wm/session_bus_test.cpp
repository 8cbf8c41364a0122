// Where no session bus runs, the bus library starts one by running dbus-launch in
// a forked copy of the program; the platform tells it there is no bus only where
// that program is nowhere the library would run it from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing_wm.h"

namespace {

namespace fs = std::filesystem;

enum class Entry { None, Runnable, NotRunnable, Folder };

// A folder under root holding an entry named dbus-launch of the given kind.
std::string FolderWith(const fs::path& root, const std::string& name, Entry entry) {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    const fs::path launcher = folder / "dbus-launch";
    switch (entry) {
    case Entry::None: break;
    case Entry::Folder: fs::create_directories(launcher); break;
    case Entry::Runnable:
    case Entry::NotRunnable:
        std::ofstream(launcher) << "#!/bin/sh\nexit 1\n";
        ::chmod(launcher.c_str(), entry == Entry::Runnable ? 0755 : 0644);
        break;
    }
    return folder.string();
}

class SessionBusLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("krvn-bus-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        runnable_ = FolderWith(root_, "runnable", Entry::Runnable);
        plain_ = FolderWith(root_, "plain", Entry::NotRunnable);
        folder_ = FolderWith(root_, "folder", Entry::Folder);
        empty_ = FolderWith(root_, "empty", Entry::None);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    std::string runnable_, plain_, folder_, empty_;
};

TEST_F(SessionBusLauncher, IsFoundOnlyWhereTheLibraryWouldRunIt) {
    const struct {
        const char* what;
        std::string path;
        std::vector<std::string> own;
        bool found;
    } cases[] = {
        {"in a later folder of the PATH", empty_ + ":" + runnable_, {}, true},
        {"in the library's own folder", empty_, {runnable_}, true},
        {"a file that cannot be run", plain_, {plain_}, false},
        {"a folder of that name", folder_, {folder_}, false},
        {"nowhere", empty_ + ":" + plain_ + ":" + folder_, {empty_}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::testing::SessionBusLauncherFound(c.path.c_str(), c.own), c.found) << c.what;
}

TEST_F(SessionBusLauncher, AnEmptyEntryOfThePathIsTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(runnable_);
    EXPECT_TRUE(platform::testing::SessionBusLauncherFound((plain_ + "::" + empty_).c_str(), {}));
    EXPECT_TRUE(platform::testing::SessionBusLauncherFound((plain_ + ":").c_str(), {}));
    EXPECT_FALSE(platform::testing::SessionBusLauncherFound((plain_ + ":" + empty_).c_str(), {}));
    fs::current_path(before);
}

}  // namespace
