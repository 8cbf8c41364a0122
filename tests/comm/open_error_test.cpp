// An in-memory line reports no carrier state, and a success leaves no reason of an
// earlier failure behind.
#include "comm_env.h"

namespace {

using commtest::CommEnv;

TEST_F(CommEnv, ASuccessForgetsTheLastFailureAndAMemoryLineHasNoCarrier) {
    platform::SetCommDevice("COM4", "/nonexistent/ttyUSB9");
    EXPECT_LT(platform::OpenComm("COM4", 4096, 4096), 0);
    EXPECT_EQ(platform::LastCommOpenError("COM4").kind, platform::CommOpenFailure::NoSuchDevice);
    platform::SetCommDevice("COM4", "memory:open");
    const int id = platform::OpenComm("COM4", 4096, 4096);
    EXPECT_GE(id, 0);
    EXPECT_EQ(platform::LastCommOpenError("COM4").kind, platform::CommOpenFailure::None);
    EXPECT_EQ(platform::GetCommCarrier(id), -1) << "an in-memory line reports no carrier";
    platform::CloseComm(id);
}

}  // namespace
