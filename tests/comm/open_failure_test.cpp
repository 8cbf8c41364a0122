// Why a port would not open: the driver's reason for devices that are missing, not
// serial, or already held, so that a message can name the device and what to do.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "comm_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
namespace fs = std::filesystem;

// Adds what the tests borrow from the system, a pseudo-terminal and a scratch file, and gives both
// back whichever way a test ends.
class OpenFailure : public commtest::CommEnv {
protected:
    void TearDown() override {
        // Closes the four identifiers whether or not they are open, since a failed ASSERT can
        // leave a port open; on a closed port the call merely reports failure. This comes before
        // the base TearDown, which shuts the platform down.
        for (int id = 0; id < 4; ++id) CloseComm(id);
        if (master_ >= 0) ::close(master_);
        if (!scratch_.empty()) fs::remove_all(scratch_);
        CommEnv::TearDown();
    }
    // A pseudo-terminal's far end: the path of a real termios device nobody holds.
    std::string PseudoTerminal() {
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. The
        // descriptor stays open until TearDown, because closing it would hang up the device whose
        // path is returned.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        ::grantpt(master_);
        ::unlockpt(master_);
        // ptsname returns a pointer to storage it may reuse; the conversion to std::string takes a
        // copy.
        return ::ptsname(master_);
    }
    std::string RegularFile() {
        // The process id keeps test runs at the same time out of each other's directory.
        scratch_ = fs::temp_directory_path() / ("krvn-open-failure-" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
        std::ofstream(scratch_ / "not-a-tty") << "text";
        return (scratch_ / "not-a-tty").string();
    }
    int master_ = -1;
    fs::path scratch_;
};

TEST_F(OpenFailure, RealDevicesReportWhyTheyWouldNotOpen) {
    struct Case {
        const char* what;
        std::string device;
        CommOpenFailure kind;
    };
    const Case cases[] = {
        {"missing", "/dev/krvn-no-such-tty", CommOpenFailure::NoSuchDevice},
        {"regular file", RegularFile(), CommOpenFailure::NotSerial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCommDevice("COM2", c.device);
        EXPECT_LT(OpenComm("COM2", 1024, 1024), 0);
        // The reason is looked up by port name, since a failed open yields no identifier to ask
        // with.
        const CommOpenError why = LastCommOpenError("COM2");
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_EQ(why.device, c.device);
        // The wording differs between systems, so the text is only required to be there.
        EXPECT_FALSE(why.systemReason.empty()) << "the system's own words";
    }
}

TEST_F(OpenFailure, ADeviceHeldByAnotherPortIsInUseAndASuccessClearsTheReason) {
    const std::string tty = PseudoTerminal();
    SetCommDevice("COM1", tty);
    SetCommDevice("COM2", tty);
    ASSERT_GE(OpenComm("COM1", 1024, 1024), 0);
    EXPECT_EQ(LastCommOpenError("COM1").kind, CommOpenFailure::None);
    EXPECT_LT(OpenComm("COM2", 1024, 1024), 0);
    EXPECT_EQ(LastCommOpenError("COM2").kind, CommOpenFailure::InUse);
    // Two refusals that differ: COM2 met a device held through another port (InUse), whereas COM1
    // is itself open already (-2, AlreadyOpen). The second attempt replaces COM1's earlier None
    // but does not close it.
    EXPECT_EQ(OpenComm("COM1", 1024, 1024), -2);
    EXPECT_EQ(LastCommOpenError("COM1").kind, CommOpenFailure::AlreadyOpen);
    // Identifier 0 is COM1; closing it releases the terminal, so COM2 can now open the same
    // device.
    CloseComm(0);
    ASSERT_GE(OpenComm("COM2", 1024, 1024), 0);
    EXPECT_EQ(LastCommOpenError("COM2").kind, CommOpenFailure::None);
}

TEST_F(OpenFailure, AMemoryLineRefusesAsTheTestSaysAndUnknownPortsAreNamedSo) {
    SetCommDevice("COM3", "memory:refusing");
    pt::MemoryPortRefuseOpen("refusing", CommOpenFailure::PermissionDenied, "Permission denied");
    EXPECT_LT(OpenComm("COM3", 64, 64), 0);
    const CommOpenError why = LastCommOpenError("COM3");
    EXPECT_EQ(why.kind, CommOpenFailure::PermissionDenied);
    EXPECT_EQ(why.systemReason, "Permission denied");
    EXPECT_EQ(why.device, "memory:refusing");
    // Making the line openable lifts the refusal set above.
    pt::MemoryPortSetOpenable("refusing", true);
    EXPECT_GE(OpenComm("COM3", 64, 64), 0);
    EXPECT_EQ(LastCommOpenError("COM9").kind, CommOpenFailure::UnknownPort);
}

}  // namespace
