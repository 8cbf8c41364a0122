// Why a port did not open, as the user is told it: the device, the system's reason
// and what to change; nothing for an in-memory line a test made unopenable.
#include "comm_env.h"

namespace {

using commtest::CommEnv;

TEST_F(CommEnv, AFailedOpenSaysWhyAndASuccessForgetsIt) {
    platform::SetCommDevice("COM4", "/nonexistent/ttyUSB9");
    EXPECT_LT(platform::OpenComm("COM4", 4096, 4096), 0);
    EXPECT_EQ(platform::CommOpenError(),
              "COM4: cannot open /nonexistent/ttyUSB9 (No such file or directory); change COM4= under [Devices] in "
              "MODEMS.INI");

    platform::SetCommDevice("COM4", "memory:shut");
    platform::testing::MemoryPortSetOpenable("shut", false);
    EXPECT_LT(platform::OpenComm("COM4", 4096, 4096), 0);
    EXPECT_EQ(platform::CommOpenError(), "") << "an in-memory line gives no reason";

    platform::SetCommDevice("COM4", "/nonexistent/ttyUSB9");
    platform::OpenComm("COM4", 4096, 4096);
    platform::SetCommDevice("COM4", "memory:open");
    const int id = platform::OpenComm("COM4", 4096, 4096);
    EXPECT_GE(id, 0);
    EXPECT_EQ(platform::CommOpenError(), "");
    EXPECT_EQ(platform::GetCommCarrier(id), -1) << "an in-memory line reports no carrier";
    platform::CloseComm(id);
}

}  // namespace
