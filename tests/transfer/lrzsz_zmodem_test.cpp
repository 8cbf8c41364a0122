// The component's sides (ZMODEM first, YMODEM for a peer that asks for it) against
// lrzsz over a socat pseudo-terminal pair on the real clock: sz and sb to our
// receiver (lrzsz's sb turns to ZMODEM when it hears our ZRINIT), our sender to rz
// (ZMODEM) and to rb (YMODEM), at the sizes around a block and beyond; then the
// forms lrzsz can be asked for: CRC-16, 8 KB subpackets, every control character
// escaped, and a receiver that reports damage (rz --errors). (rz --escape is left
// out: on a pseudo-terminal it hangs at the end even with sz as its sender.)
#include <fcntl.h>
#include <unistd.h>

#include "components/filepass/file_transfer.h"
#include "lrzsz_env.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;
namespace fs = std::filesystem;

struct Case {
    const char* tool;
    bool theySend;
    std::size_t size;
    std::vector<std::string> options;
};

class LrzszComponent : public transfertest::LrzszEnv, public ::testing::WithParamInterface<Case> {
protected:
    void RunCase(const Case& c) {
        const std::string bytes = FileBytes(c.size, static_cast<std::uint32_t>(c.size) + 17);
        std::vector<std::string> args{tools_[c.tool], "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.theySend) {
            std::ofstream(scratch_ / "far" / "REPORT.BMP", std::ios::binary) << bytes;
            args.push_back("REPORT.BMP");
            tool_ = Spawn(args, scratch_ / "ttyB");
            FileReceiver receiver(port_, (scratch_ / "OUT.BMP").string());
            RunToEnd(receiver);
            EXPECT_EQ(receiver.outcome(), Outcome::Complete) << ToolLog();
            EXPECT_EQ(ToolStatus(), 0) << ToolLog();
            EXPECT_TRUE(Contents(scratch_ / "OUT.BMP") == bytes) << "the file differs";
        } else {
            WriteFile("SALES.PRS", bytes);
            args.push_back("--keep-uppercase");
            tool_ = Spawn(args, scratch_ / "ttyB");
            FileSender sender(port_, (scratch_ / "SALES.PRS").string(), "SALES.PRS", {38400, false});
            RunToEnd(sender);
            EXPECT_EQ(sender.outcome(), Outcome::Complete) << ToolLog();
            EXPECT_EQ(ToolStatus(), 0) << ToolLog();
            ASSERT_TRUE(fs::exists(scratch_ / "far" / "SALES.PRS")) << ToolLog() << Listing();
            EXPECT_TRUE(Contents(scratch_ / "far" / "SALES.PRS") == bytes) << "the file differs";
        }
    }
};

TEST_P(LrzszComponent, FilesArriveByteIdentical) { RunCase(GetParam()); }

std::vector<Case> SizeCases() {
    std::vector<Case> cases;
    for (const char* tool : {"sz", "sb", "rz", "rb"})
        for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 100u * 1024u, 1024u * 1024u})
            cases.push_back(Case{tool, tool[0] == 's', size, {}});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(info.param.theySend ? "From" : "To") + info.param.tool + "Bytes" +
                       std::to_string(info.param.size);
    for (const std::string& o : info.param.options)
        for (char ch : o)
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LrzszComponent, ::testing::ValuesIn(SizeCases()), CaseName);

INSTANTIATE_TEST_SUITE_P(
    Forms, LrzszComponent,
    ::testing::Values(Case{"sz", true, 300 * 1024, {"--16-bit-crc"}}, Case{"sz", true, 300 * 1024, {"--start-8k"}},
                      Case{"sz", true, 100 * 1024, {"--escape"}},
                      Case{"rz", false, 300 * 1024, {"--errors", "50000"}}),
    CaseName);

// The tools start beside the platform's threads: under the sanitizers a child that
// allocates between the fork and the program's start waits for ever when another
// thread held the allocator's lock at the fork (rz never ran, the first test of a
// loaded run timed out). Each allocation in the child is reported through a pipe
// that the program's start closes.
#if defined(__SANITIZE_ADDRESS__)
}  // namespace
// The sanitizers' runtime calls these after each allocation and before each release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {

int g_allocationReport = -1;
pid_t g_parent = 0;

void ReportChildAllocation(const volatile void*, std::size_t) {
    if (g_allocationReport >= 0 && ::getpid() != g_parent) (void)!::write(g_allocationReport, "a", 1);
}
void IgnoreFree(const volatile void*) {}
#endif

using LrzszStart = transfertest::LrzszEnv;

TEST_F(LrzszStart, TheChildAllocatesNothingBeforeTheToolRuns) {
#if defined(__SANITIZE_ADDRESS__)
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(ReportChildAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(hooked);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    g_parent = ::getpid();
    g_allocationReport = report[1];
    tool_ = Spawn({"/bin/true"}, scratch_ / "ttyB");
    g_allocationReport = -1;
    ::close(report[1]);
    std::size_t allocations = 0;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) allocations += static_cast<std::size_t>(n);
    ::close(report[0]);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(ToolStatus(), 0);
#else
    GTEST_SKIP() << "the allocator that waits after a fork is the sanitizers'";
#endif
}

// Resuming with lrzsz: sz's file, cancelled here at half, goes on from our part when
// sz sends it again (sz answers our ZCRC checks); and our sender goes on where rz
// --resume asks it to, from the part rz holds.
using LrzszResume = transfertest::LrzszEnv;

TEST_F(LrzszResume, SzGoesOnFromThePartOurReceiverKept) {
    const std::string bytes = FileBytes(1024 * 1024, 41);
    std::ofstream(scratch_ / "far" / "REPORT.BMP", std::ios::binary) << bytes;
    const std::string target = (scratch_ / "OUT.BMP").string();
    {
        tool_ = Spawn({tools_["sz"], "-q", "REPORT.BMP"}, scratch_ / "ttyB");
        FileReceiver receiver(port_, target);
        const auto until = transfertest::Clock::now() + std::chrono::seconds(30);
        while (receiver.poll() && transfertest::Clock::now() < until) {
            if (receiver.bytesDone() >= bytes.size() / 2 && !receiver.outcome()) receiver.cancel();
            platform::PollStep();
        }
        EXPECT_EQ(receiver.outcome(), Outcome::CancelledHere);
        ToolStatus();
    }
    EXPECT_FALSE(fs::exists(target));
    std::uint64_t firstSeen = 0;
    tool_ = Spawn({tools_["sz"], "-q", "REPORT.BMP"}, scratch_ / "ttyB");
    FileReceiver receiver(port_, target);
    const auto until = transfertest::Clock::now() + std::chrono::seconds(60);
    while (receiver.poll() && transfertest::Clock::now() < until) {
        if (!firstSeen && receiver.bytesDone() > 0) firstSeen = receiver.bytesDone();
        platform::PollStep();
    }
    EXPECT_EQ(receiver.outcome(), Outcome::Complete) << ToolLog();
    EXPECT_EQ(ToolStatus(), 0) << ToolLog();
    EXPECT_TRUE(Contents(target) == bytes) << "the file differs";
    EXPECT_GE(firstSeen, bytes.size() / 2) << "the data went on from the part";
}

TEST_F(LrzszResume, OurSenderGoesOnWhereRzAsks) {
    const std::string bytes = FileBytes(1024 * 1024, 42);
    WriteFile("SALES.PRS", bytes);
    std::ofstream(scratch_ / "far" / "SALES.PRS", std::ios::binary) << bytes.substr(0, 400 * 1024);
    tool_ = Spawn({tools_["rz"], "-q", "--resume", "--keep-uppercase"}, scratch_ / "ttyB");
    FileSender sender(port_, (scratch_ / "SALES.PRS").string(), "SALES.PRS", {38400, false});
    std::uint64_t firstSeen = 0;
    const auto until = transfertest::Clock::now() + std::chrono::seconds(60);
    while (sender.poll() && transfertest::Clock::now() < until) {
        if (!firstSeen && sender.bytesDone() > 0) firstSeen = sender.bytesDone();
        platform::PollStep();
    }
    EXPECT_EQ(sender.outcome(), Outcome::Complete) << ToolLog();
    EXPECT_EQ(ToolStatus(), 0) << ToolLog();
    EXPECT_TRUE(Contents(scratch_ / "far" / "SALES.PRS") == bytes) << "the file differs";
    EXPECT_GE(firstSeen, 400u * 1024u);
}

}  // namespace
