// Loading components by their string-table names from the component directory only.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/module.h"
#include "scratch_dir.h"

namespace {

using namespace platform;

using ProbeEntry = int (*)(int);

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { SetComponentDirectory(KRVN_PROBE_DIR); }
    void TearDown() override {
        SetComponentDirectory("");
        // A test's own scratch folder object is gone by now, so the process must not stay in that
        // folder.
        std::filesystem::current_path(oldCwd);
    }
    std::filesystem::path oldCwd = std::filesystem::current_path();
};

TEST_F(ModuleTest, ADllNameLoadsTheSharedLibraryOfTheSameBaseNameInAnyCase) {
    for (const char* name : {"Probe.DLL", "PROBE.DLL", "probe.dll", "Probe"}) {
        SCOPED_TRACE(name);
        const Hmodule module = LoadLibrary(name);
        ASSERT_NE(module, 0);
        // The cast must match the library's own signature, since GetProcAddress knows no types; 1
        // in and 43 out shows that argument and result pass through.
        const auto entry = reinterpret_cast<ProbeEntry>(GetProcAddress(module, "ProbeAnswer"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(1), 43);
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
        // FreeLibrary ends the handle: a second call fails, and lookups through it give null. Each
        // round therefore loads afresh.
        EXPECT_FALSE(FreeLibrary(module));
        EXPECT_EQ(GetProcAddress(module, "ProbeAnswer"), nullptr);
    }
}

TEST_F(ModuleTest, OnlyTheComponentDirectoryIsSearched) {
    gdi_test::ScratchDir elsewhere;
    // This is a working library, so the refusals below come from where it lies; the load after
    // SetComponentDirectory confirms it.
    std::filesystem::copy_file(std::string(KRVN_PROBE_DIR) + "/Probe.so", elsewhere.file("Stray.so"));
    std::filesystem::current_path(elsewhere.path());
    EXPECT_EQ(LoadLibrary("Stray.DLL"), 0) << "the current directory is never searched";
    EXPECT_EQ(LoadLibrary(elsewhere.file("Stray.DLL")), 0) << "a directory in the name is not followed";
    SetComponentDirectory(elsewhere.path());
    const Hmodule stray = LoadLibrary("Stray.DLL");
    EXPECT_NE(stray, 0);
    FreeLibrary(stray);
}

TEST_F(ModuleTest, MissingAndBrokenComponentsFailCleanly) {
    gdi_test::ScratchDir dir;
    // The file name fits, so it is the contents that must make the load fail.
    dir.write("Broken.so", "this is not a shared library");
    SetComponentDirectory(dir.path());
    EXPECT_EQ(LoadLibrary("Broken.DLL"), 0);
    EXPECT_EQ(LoadLibrary("Missing.DLL"), 0);
    EXPECT_EQ(LoadLibrary(""), 0);
    EXPECT_EQ(LoadLibrary(".DLL"), 0);
}

TEST_F(ModuleTest, TheDefaultComponentDirectoryIsTheProgramsOwn) {
    // canonical resolves links and dots, so two spellings of one directory compare equal; both
    // must exist, or it throws.
    EXPECT_EQ(std::filesystem::canonical(ProgramDirectory()),
              std::filesystem::canonical(std::string(KRVN_BINARY_DIR) + "/bin"));
}

// Where the system cannot tell the program's directory (no /proc), the current
// directory must not stand in for it: a component lying there is never loaded.
TEST_F(ModuleTest, WithoutAKnownProgramDirectoryNoComponentIsLoaded) {
    gdi_test::ScratchDir elsewhere;
    std::filesystem::copy_file(std::string(KRVN_PROBE_DIR) + "/Probe.so", elsewhere.file("Stray.so"));
    SetComponentDirectory("");
    // Must differ from 0 and 1, the child's two verdicts.
    constexpr int kCannotHideProc = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child hides /proc for itself alone: its mounts are made private before the new one is
    // added, or that could spread to the parent's namespace. Each path ends in _exit, so the child
    // neither runs on into other tests nor destroys its copy of elsewhere.
    if (child == 0) {
        // A mount namespace of its own, with an empty /proc.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || ::chdir(elsewhere.path().c_str()) != 0)
            ::_exit(kCannotHideProc);
        ::_exit(LoadLibrary("Stray.DLL") != 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has meaning only if the child exited by itself and was not killed by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotHideProc) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the component in the current directory was loaded";
}

}  // namespace
