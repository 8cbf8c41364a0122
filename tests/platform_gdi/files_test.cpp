// Finding files (current directory, program directory, PATH) and reading them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "platform/files.h"
#include "platform/module.h"
#include "scratch_dir.h"

namespace {

using namespace platform;

// Runs a test inside a scratch "current directory" with a PATH of two scratch folders.
class SearchTest : public ::testing::Test {
protected:
    // The working directory and PATH belong to the whole process, so both are saved before either
    // is changed.
    void SetUp() override {
        oldCwd = std::filesystem::current_path();
        if (const char* p = std::getenv("PATH")) oldPath = p;
        std::filesystem::current_path(cwd.path());
        ::setenv("PATH", (first.path() + ":" + second.path()).c_str(), 1);
    }
    // This runs before the members are destroyed, so the process has left the scratch folder by
    // the time cwd goes.
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        ::setenv("PATH", oldPath.c_str(), 1);
    }
    gdi_test::ScratchDir cwd, first, second;
    std::filesystem::path oldCwd;
    std::string oldPath;
};

// Copies are added from the last place searched to the first, so each new one must take over from
// the one found before.
TEST_F(SearchTest, BareNamesAreFoundInSearchOrder) {
    second.write("SHOW.PRS", "2");
    EXPECT_EQ(SearchFile("SHOW.PRS"), second.file("SHOW.PRS"));
    first.write("SHOW.PRS", "1");
    EXPECT_EQ(SearchFile("SHOW.PRS"), first.file("SHOW.PRS"));
    cwd.write("SHOW.PRS", "0");
    EXPECT_EQ(SearchFile("SHOW.PRS"), cwd.file("SHOW.PRS"));
    EXPECT_EQ(SearchFile("NONE.PRS"), std::nullopt);
    EXPECT_EQ(SearchFile(""), std::nullopt);
}

TEST_F(SearchTest, TheProgramDirectoryComesBeforePath) {
    // The file goes into the real program directory, so the process id keeps test programs running
    // side by side from sharing a name.
    const std::string name = "krvn-search-" + std::to_string(::getpid()) + ".ini";
    first.write(name, "path");
    const std::string beside = ProgramDirectory() + "/" + name;
    { std::ofstream(beside) << "program"; }
    EXPECT_EQ(SearchFile(name), beside);
    // The EXPECT above lets a mismatch run on to this line, so the file is still removed.
    std::filesystem::remove(beside);
    EXPECT_EQ(SearchFile(name), first.file(name));
}

TEST_F(SearchTest, NamesInAnotherCaseAreFoundAfterTheExactSpelling) {
    second.write("krvn.ini", "lower");
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(SearchFile("KRVN.INI"), second.file("krvn.ini"));
    first.write("KRVN.INI", "exact");
    EXPECT_EQ(SearchFile("KRVN.INI"), first.file("KRVN.INI"));
}

TEST_F(SearchTest, APathWithADirectoryIsUsedAsGiven) {
    first.write("sub/deck.prs", "x");
    cwd.write("deck.prs", "x");
    EXPECT_EQ(SearchFile(first.file("sub/deck.prs")), first.file("sub/deck.prs"));
    // cwd holds a deck.prs that the bare name would find, but the directory part rules out a
    // search.
    EXPECT_EQ(SearchFile(first.file("deck.prs")), std::nullopt) << "not looked for elsewhere";
    EXPECT_EQ(SearchFile("./deck.prs"), "./deck.prs");
    std::filesystem::create_directory(cwd.file("folder.prs"));
    EXPECT_EQ(SearchFile("folder.prs"), std::nullopt) << "a directory is not a file";
}

TEST(FileTest, ReadsAnySizeInOneCallAndSeeks) {
    gdi_test::ScratchDir dir;
    std::string bytes(640 * 480 + 1000, '\0');
    // The values wrap every 256 bytes; since 1000 % 256 is 232, data read from offset 0 instead of
    // 1000 would not match.
    std::iota(bytes.begin(), bytes.end(), '\0');
    const auto path = dir.write("big.bin", bytes);

    File f;
    ASSERT_TRUE(f.open(path, false));
    EXPECT_EQ(f.size(), bytes.size());
    ASSERT_TRUE(f.seek(1000));
    std::vector<char> buffer(640 * 480);
    EXPECT_EQ(f.read(buffer.data(), buffer.size()), 640 * 480);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin() + 1000));
    EXPECT_EQ(f.position(), bytes.size());
    // At the end a read gives what is left.
    ASSERT_TRUE(f.skip(-10));
    EXPECT_EQ(f.read(buffer.data(), 100), 10);
    EXPECT_EQ(f.read(buffer.data(), 100), 0);
    // Only bytes delivered count, 307200 + 10 + 0; the seek and the skip add nothing.
    EXPECT_EQ(f.bytesRead(), 640u * 480 + 10);
    // From position 308200 this would land on -1. The cast comes first because negating an
    // unsigned size would wrap.
    EXPECT_FALSE(f.skip(-static_cast<std::int64_t>(bytes.size()) - 1)) << "before the start";

    File moved = std::move(f);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(moved.isOpen());
    // A closed file answers -1, which keeps it apart from the 0 of a read at the end.
    EXPECT_EQ(f.read(buffer.data(), 1), -1);
}

TEST(FileTest, OpenNeverMakesFilesButCreateDoes) {
    gdi_test::ScratchDir dir;
    File f;
    EXPECT_FALSE(f.open(dir.file("missing"), true));
    EXPECT_FALSE(FileExists(dir.file("missing")));
    ASSERT_TRUE(f.create(dir.file("made")));
    EXPECT_EQ(f.write("abc", 3), 3);
    f.close();
    EXPECT_EQ(dir.read("made"), "abc");
    EXPECT_FALSE(f.open(dir.path(), false)) << "a directory";
}

}  // namespace
