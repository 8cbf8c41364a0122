// Loading components by their string-table names from the component directory only.
#include <gtest/gtest.h>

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
        std::filesystem::current_path(oldCwd);
    }
    std::filesystem::path oldCwd = std::filesystem::current_path();
};

TEST_F(ModuleTest, ADllNameLoadsTheSharedLibraryOfTheSameBaseNameInAnyCase) {
    for (const char* name : {"Probe.DLL", "PROBE.DLL", "probe.dll", "Probe"}) {
        SCOPED_TRACE(name);
        const Hmodule module = LoadLibrary(name);
        ASSERT_NE(module, 0);
        const auto entry = reinterpret_cast<ProbeEntry>(GetProcAddress(module, "ProbeAnswer"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(1), 43);
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_FALSE(FreeLibrary(module));
        EXPECT_EQ(GetProcAddress(module, "ProbeAnswer"), nullptr);
    }
}

TEST_F(ModuleTest, OnlyTheComponentDirectoryIsSearched) {
    gdi_test::ScratchDir elsewhere;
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
    dir.write("Broken.so", "this is not a shared library");
    SetComponentDirectory(dir.path());
    EXPECT_EQ(LoadLibrary("Broken.DLL"), 0);
    EXPECT_EQ(LoadLibrary("Missing.DLL"), 0);
    EXPECT_EQ(LoadLibrary(""), 0);
    EXPECT_EQ(LoadLibrary(".DLL"), 0);
}

TEST_F(ModuleTest, TheDefaultComponentDirectoryIsTheProgramsOwn) {
    EXPECT_EQ(std::filesystem::canonical(ProgramDirectory()),
              std::filesystem::canonical(std::string(KRVN_BINARY_DIR) + "/bin"));
}

}  // namespace
