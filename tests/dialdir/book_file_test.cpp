// The phone book's data file on its own: what a file holds after a write, which
// lines of a damaged file survive, what a file that cannot be used gives, and that
// a write that fails leaves the old book in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/dialdir/phone_book.h"
#include "platform/memory.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
using dialdir::Entry;
using dialdir::PhoneBook;
using dialdir::Result;

// A title, a TAB, the format version and a line feed. The comparison is exact: another title or
// version 2 makes the whole file unreadable to load.
constexpr const char* kHeader = "PC Corvane Phone Book\t1\n";

// Gives each test a directory of its own, so that the book and the .tmp and .bak files beside it
// can be checked without leftovers from elsewhere.
class BookFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs apart. For the parameterized tests the name
        // contains a slash, as in IsKeptOrDropped/Plain, so the path has one more level and needs
        // create_directories.
        dir_ = fs::temp_directory_path() /
               ("dialdir-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Dialdir.qz").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps carriage returns and line feeds as given. The temporary stream closes at
    // the end of the statement, so the text is in the file before the book loads it.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        // A file that cannot be opened gives an empty string here, the same as an empty file, so
        // tests that care about existence ask fs::exists.
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Names(const PhoneBook& book) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < book.size(); ++i) names.push_back(book.at(i).name);
        return names;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(BookFile, AMissingBookIsMadeWithItsHeaderAndWrittenBackWhole) {
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    EXPECT_TRUE(book.empty());
    // The header is on disk after load alone, before any save.
    EXPECT_EQ(Read(path_), kHeader);

    ASSERT_TRUE(book.append({"Office", "555 0100", 4}));
    ASSERT_TRUE(book.append({"Home", "(0)555-0199,,*2", 0}));
    ASSERT_EQ(book.save(path_), Result::Ok);
    EXPECT_EQ(Read(path_), std::string(kHeader) + "Office\t555 0100\t4\nHome\t(0)555-0199,,*2\t0\n");
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_FALSE(fs::exists(path_ + ".bak")) << "nothing was dropped, so nothing is kept aside";

    // A second book reads the file back, which shows that the text written above is also text that
    // load accepts, with punctuation in a number and speed 0 intact.
    PhoneBook again;
    ASSERT_EQ(again.load(path_), Result::Ok);
    ASSERT_EQ(again.size(), 2u);
    const Entry home = again.at(1);
    EXPECT_EQ(home.name, "Home");
    EXPECT_EQ(home.number, "(0)555-0199,,*2");
    EXPECT_EQ(home.speed, 0);
    EXPECT_EQ(again.at(0).speed, 4);
}

// One line placed between two good ones, and whether it should survive; title becomes part of the
// test's name.
struct LineCase {
    const char* title;
    std::string line;
    bool kept;
};

class BookLine : public BookFile, public ::testing::WithParamInterface<LineCase> {};

TEST_P(BookLine, IsKeptOrDropped) {
    const LineCase& c = GetParam();
    // The good lines on both sides show that a bad line costs just itself: 2 entries and 1 dropped
    // line when it is refused, 3 entries and none dropped when it is kept.
    Write(std::string(kHeader) + "Before\t1\t0\n" + c.line + "\nAfter\t2\t0\n");
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    const std::size_t expected = c.kept ? 3 : 2;
    EXPECT_EQ(book.size(), expected);
    EXPECT_EQ(book.droppedLines(), c.kept ? 0u : 1u);
    EXPECT_EQ(book.at(book.size() - 1).name, "After") << "the lines after it are read";
}

// The length cases sit on both sides of the limits: a name of 29 and a number of 25 characters are
// kept, 30 and 26 are dropped. Speed is a single digit from 0 to 8, so 9 and 10 both fail. Spaces
// around a field are trimmed first, so a number of one space counts as missing. NulByte passes its
// length of 11 explicitly, since the string would otherwise end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, BookLine,
    ::testing::Values(LineCase{"Plain", "Name\t123\t8", true},
                      LineCase{"FullLength", std::string(29, 'n') + "\t" + std::string(25, '9') + "\t1", true},
                      LineCase{"SpacesAround", "  Name \t 123 \t 3 ", true},
                      LineCase{"Latin1Name", "M\xfcller\t123\t0", true},
                      LineCase{"NameTooLong", std::string(30, 'n') + "\t123\t0", false},
                      LineCase{"NumberTooLong", "Name\t" + std::string(26, '9') + "\t0", false},
                      LineCase{"NoName", "\t123\t0", false}, LineCase{"NoNumber", "Name\t \t0", false},
                      LineCase{"SpeedNine", "Name\t123\t9", false}, LineCase{"SpeedNotADigit", "Name\t123\tx", false},
                      LineCase{"SpeedTwoDigits", "Name\t123\t10", false},
                      LineCase{"TwoFields", "Name\t123", false}, LineCase{"FourFields", "Name\t123\t0\t0", false},
                      LineCase{"ControlCharacter", "Na\x01me\t123\t0", false},
                      LineCase{"CarriageReturnInside", "Name\t12\r3\t0", false},
                      LineCase{"NulByte", std::string("Na\0me\t123\t0", 11), false},
                      LineCase{"VeryLong", std::string(100000, 'x'), false},
                      LineCase{"OnlySpaces", "   ", false}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(BookFile, EmptyLinesCarriageReturnsAndAMissingLastLineFeedAreFine) {
    // Blank lines are skipped even ahead of the header and do not count as dropped, unlike a line
    // of spaces. A carriage return is accepted at a line's end, though one inside a field gets the
    // line dropped.
    Write(std::string("\r\n\nPC Corvane Phone Book\t1\r\n\r\nOne\t1\t0\r\n\nTwo\t2\t0"));
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(book.droppedLines(), 0u);
}

TEST_F(BookFile, AnEmptyFileIsAnEmptyBook) {
    // A file of no bytes needs no header, whereas a file with any other first line of text is
    // refused.
    Write("");
    PhoneBook book;
    EXPECT_EQ(book.load(path_), Result::Ok);
    EXPECT_TRUE(book.empty());
}

struct RefusedCase {
    const char* title;
    std::string text;
};

// Files whose first line is not this book's header. They may belong to another program or a newer
// format, so load must report CannotRead, give no entries and leave every byte as it was.
class RefusedFile : public BookFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, IsNotReadAndNeverWrittenOver) {
    Write(GetParam().text);
    PhoneBook book;
    EXPECT_EQ(book.load(path_), Result::CannotRead);
    EXPECT_TRUE(book.empty());
    EXPECT_EQ(Read(path_), GetParam().text);
}

// NoHeader holds a line that would be a good entry below a header, which shows that the header is
// required. Binary gives its length of 10 so that the two zero bytes at its end are written too.
INSTANTIATE_TEST_SUITE_P(Headers, RefusedFile,
                         ::testing::Values(RefusedCase{"NoHeader", "Office\t555\t0\n"},
                                           RefusedCase{"NewerVersion", "PC Corvane Phone Book\t2\nOffice\t555\t0\n"},
                                           RefusedCase{"OtherTitle", "Phone Book\t1\n"},
                                           RefusedCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                                           RefusedCase{"HeaderTooLong", std::string(5000, 'P') + "\n"}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(BookFile, WhatIsNotAFileOrNotReachableIsRefused) {
    // A directory in the book's place exists but cannot be read as a file, hence CannotOpen. With
    // the parent directory missing there is nothing to open and no place to make the book, hence
    // CannotCreate; load does not make the parent itself.
    fs::create_directory(path_);
    PhoneBook book;
    EXPECT_EQ(book.load(path_), Result::CannotOpen);
    EXPECT_EQ(book.load((dir_ / "missing" / "Dialdir.qz").string()), Result::CannotCreate);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(BookFile, TooManyEntriesOrNoMemoryIsNoMemory) {
    std::string text = kHeader;
    // The loop runs up to and including kMaxEntries, which makes one entry too many. The book is
    // then left empty, not filled up to the limit.
    for (std::size_t i = 0; i <= dialdir::kMaxEntries; ++i) text += "E" + std::to_string(i) + "\t1\t0\n";
    Write(text);
    PhoneBook book;
    EXPECT_EQ(book.load(path_), Result::NoMemory);
    EXPECT_TRUE(book.empty());

    Write(std::string(kHeader) + "One\t1\t0\nTwo\t2\t0\n");
    platform::testing::FailNextAllocations(1);
    EXPECT_EQ(book.load(path_), Result::NoMemory) << "the second entry's growth refused";
    // The failure was for one allocation, so the same load now succeeds and gives the next step a
    // book of two entries to protect.
    ASSERT_EQ(book.load(path_), Result::Ok);
    platform::testing::FailNextAllocations(1);
    EXPECT_FALSE(book.append({"Three", "3", 0}));
    EXPECT_EQ(Names(book), (std::vector<std::string>{"One", "Two"})) << "a refused append changes nothing";
    // Both entries share one block, and neither the failed loads nor the refused append left
    // another behind.
    EXPECT_EQ(platform::GlobalBlockCount(), 1u);
}

TEST_F(BookFile, AFailedWriteLeavesTheOldBook) {
    Write(std::string(kHeader) + "One\t1\t0\n");
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    ASSERT_TRUE(book.append({"Two", "2", 0}));
    // A directory stands where save puts its temporary file, and the file inside keeps it from
    // simply being removed or replaced. The save has to fail before it touches the book, so "Two"
    // exists in memory but not on disk.
    fs::create_directory(path_ + ".tmp");
    std::ofstream(path_ + ".tmp/keep") << "x";
    EXPECT_EQ(book.save(path_), Result::CannotWrite);
    EXPECT_EQ(Read(path_), std::string(kHeader) + "One\t1\t0\n");
}

TEST_F(BookFile, ADamagedFileIsKeptAsideBeforeItsFirstRewriteOnly) {
    // One good line and one without TABs; the latter is dropped on load, and the next save would
    // lose it for good without a copy.
    const std::string damaged = std::string(kHeader) + "One\t1\t0\ngarbage\n";
    Write(damaged);
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    EXPECT_EQ(book.droppedLines(), 1u);
    ASSERT_EQ(book.save(path_), Result::Ok);
    // The copy is the file as it was found, byte for byte, including the line that was dropped.
    EXPECT_EQ(Read(path_ + ".bak"), damaged);
    ASSERT_TRUE(book.append({"Two", "2", 0}));
    // The first save settled the damage, so this one must not make a copy again; that would put
    // the clean text over the only record of the lost line.
    ASSERT_EQ(book.save(path_), Result::Ok);
    EXPECT_EQ(Read(path_ + ".bak"), damaged) << "the clean book does not replace the kept one";
    EXPECT_EQ(Read(path_), std::string(kHeader) + "One\t1\t0\nTwo\t2\t0\n");
}

TEST_F(BookFile, EditAndRemoveKeepTheOtherEntriesInOrder) {
    PhoneBook book;
    ASSERT_EQ(book.load(path_), Result::Ok);
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(book.append({name, "1", 0}));
    // The steps go from A, B, C to A, B2, C, and removing index 0 leaves B2, C. The later entries
    // move down, so 2 is now past the end and both remove and replace refuse it.
    ASSERT_TRUE(book.replace(1, {"B2", "22", 2}));
    ASSERT_TRUE(book.remove(0));
    EXPECT_EQ(Names(book), (std::vector<std::string>{"B2", "C"}));
    EXPECT_FALSE(book.remove(2));
    EXPECT_FALSE(book.replace(2, {"X", "1", 0}));
    // append checks its fields and refuses; it does not clean them, so text typed by a user has to
    // go through CleanField first.
    EXPECT_FALSE(book.append({"Bad\tname", "1", 0})) << "a TAB would break the line";
    EXPECT_FALSE(book.append({"Name", "1", 9}));
    ASSERT_TRUE(book.remove(0));
    ASSERT_TRUE(book.remove(0));
    EXPECT_TRUE(book.empty());
    // Removing the last entry releases the block itself, not just the entry's place in it.
    EXPECT_EQ(platform::GlobalBlockCount(), 0u) << "an empty book holds no memory";
}

TEST(BookFields, AreCleanedAndCutToTheirRoom) {
    // The TAB inside becomes a space, while blanks and line ends at the edges go. The second
    // argument is the number of characters kept, without a terminator: 40 are cut to 29.
    EXPECT_EQ(dialdir::CleanField("  a\tb\r\n ", 29), "a b");
    EXPECT_EQ(dialdir::CleanField(std::string(40, 'x'), 29), std::string(29, 'x'));
    EXPECT_EQ(dialdir::CleanField("\x01\x02", 29), "");
    EXPECT_EQ(dialdir::SpeedName(4), "9600");
    EXPECT_EQ(dialdir::SpeedName(8), "56000");
    // Neither end of the range has a name: 0 stands for no speed change, and 9 is above the
    // highest valid index, 8.
    EXPECT_EQ(dialdir::SpeedName(0), "");
    EXPECT_EQ(dialdir::SpeedName(9), "");
}

}  // namespace
