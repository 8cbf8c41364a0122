// The component's protocol against lrzsz's YMODEM (sb and rb, a general tool) over
// a real pseudo-terminal pair made by socat, on the real clock: our sender to rb,
// and sb to our receiver, files arriving byte-identical both ways.
#include "components/filepass/ymodem.h"
#include "lrzsz_env.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;
namespace fs = std::filesystem;

class Lrzsz : public transfertest::LrzszEnv, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Lrzsz, RbTakesWhatOurSenderSends) {
    const std::string bytes = FileBytes(GetParam(), 11);
    WriteFile("SALES.PRS", bytes);
    tool_ = Spawn({tools_["rb"], "-q", "--keep-uppercase"}, scratch_ / "ttyB");
    Sender sender(port_, (scratch_ / "SALES.PRS").string(), "SALES.PRS");
    RunToEnd(sender);
    EXPECT_EQ(sender.outcome(), Outcome::Complete) << ToolLog();
    EXPECT_EQ(ToolStatus(), 0) << ToolLog();
    ASSERT_TRUE(fs::exists(scratch_ / "far" / "SALES.PRS")) << ToolLog() << Listing();
    EXPECT_EQ(Contents(scratch_ / "far" / "SALES.PRS"), bytes);
}

TEST_P(Lrzsz, OurReceiverTakesWhatSbSends) {
    const std::string bytes = FileBytes(GetParam(), 13);
    std::ofstream(scratch_ / "far" / "REPORT.BMP", std::ios::binary) << bytes;
    tool_ = Spawn({tools_["sb"], "-q", "REPORT.BMP"}, scratch_ / "ttyB");
    Receiver receiver(port_, (scratch_ / "OUT.BMP").string());
    RunToEnd(receiver);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete) << ToolLog();
    EXPECT_EQ(ToolStatus(), 0) << ToolLog();
    EXPECT_EQ(Contents(scratch_ / "OUT.BMP"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Lrzsz, ::testing::Values(0, 1000, 150 * 1024 + 5),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

}  // namespace
