// The detail beneath the link's error boxes: the port, its device and the system's
// reason, and the next step, with the fixed text of the box unchanged.
#include <gmock/gmock.h>

#include <string>

#include "link_env.h"

namespace {

using linktest::LinkEnv;
using namespace platform;
namespace pt = platform::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the detail text of the link's error boxes by running the program against in-memory ports
// that refuse to open, reject their settings or never answer. UseModems writes the settings and
// must run before Start; a refusal is armed before the step that opens the port, and the box is
// read back through OnlyBox. Dialog steps are queued before the command that opens the dialog,
// since that command does not return until the dialog has ended.
constexpr const char* kLine3 = "line-3";

class LinkErrorDetails : public LinkEnv {
protected:
    void UseModems(const std::string& ports, const std::string& modems = "Default Modem=Null Modem\nDefault Init=") {
        // The ports text goes in as it is and may hold several lines, as
        // "PortNum=COM1\nPortSet=2400" does. COM3 has a line of its own so that it can be refused
        // while COM1 stays open.
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine + "\nCOM3=memory:" + kLine3 +
                                    "\n[Ports]\n" + ports + "\n[Modems]\n" + modems + "\n");
    }
    const pt::ShownMessageBox& OnlyBox() {
        EXPECT_EQ(Boxes().size(), 1u);
        // The expectation above reports a missing box but does not stop the test, so callers still
        // need something to read; being static, the empty box outlives the call that returns it.
        static const pt::ShownMessageBox none;
        return Boxes().empty() ? none : Boxes().front();
    }
};

struct RefusalCase {
    const char* name;
    CommOpenFailure kind;
    // Expected in parentheses within the detail; empty when the system gave no reason, and then
    // that check is skipped.
    const char* systemReason;
    const char* told;       // what the detail says of the device
    const char* nextStep;   // and what the user does about it
};

class RefusedAtStart : public LinkErrorDetails, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedAtStart, NamesThePortTheDeviceTheReasonAndTheWayOut) {
    const RefusalCase& c = GetParam();
    UseModems("PortNum=COM1");
    pt::MemoryPortRefuseOpen(apptest::kLine, c.kind, c.systemReason);
    Start();
    const auto& box = OnlyBox();
    EXPECT_EQ(box.text, "Error Opening Communications Port") << "the fixed text stays as it is";
    EXPECT_THAT(box.detail, StartsWith(std::string("COM1 is the device memory:") + apptest::kLine));
    EXPECT_THAT(box.detail, HasSubstr(c.told));
    if (*c.systemReason) {
        EXPECT_THAT(box.detail, HasSubstr(std::string("(") + c.systemReason + ")"));
    }
    EXPECT_THAT(box.detail, HasSubstr(c.nextStep));
    EXPECT_THAT(box.detail, HasSubstr("Communications > Modem Setup"));
    EXPECT_EQ(std::string(Link().modemName), "Null Modem") << "the fall-back is unchanged";
}

// Each kind of refusal has its own phrase and advice. The first member becomes the test's name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedAtStart,
    ::testing::Values(
        RefusalCase{"PermissionDenied", CommOpenFailure::PermissionDenied, "Permission denied",
                    "which this user may not open", "Add yourself to the dialout group"},
        RefusalCase{"NoSuchDevice", CommOpenFailure::NoSuchDevice, "No such file or directory", "which does not exist",
                    "[Devices] section of"},
        RefusalCase{"InUse", CommOpenFailure::InUse, "Device or resource busy", "which another program holds open",
                    "Close that program"},
        RefusalCase{"NotSerial", CommOpenFailure::NotSerial, "Inappropriate ioctl for device",
                    "which is not a serial device", "at a serial device"},
        RefusalCase{"UnknownReason", CommOpenFailure::Other, "", "which could not be opened", "Check the device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkErrorDetails, TheStartUpsOtherPortFailuresSayWhatToChange) {
    const struct {
        const char* ports;
        const char* text;
        const char* detail;
    } cases[] = {
        {"PortNum=com1", "SetUp Encountered Undefined Communications Port",
         "names the port \"com1\"; the ports are COM1 to COM4. Set the port in Communications > Modem Setup."},
        {"PortNum=COM1\nPortSet=fast", "Error Setting Communications Port Settings",
         "COM1 (the device memory:app-line) did not take the chosen speed with 8 data bits, no parity and one stop "
         "bit. Set the speed in Communications > Modem Setup."},
        {"PortNum=COM1\nPortSet=2400", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ports);
        UseModems(c.ports);
        // Each round counts its own boxes, so the records of the round before must go first.
        pt::ClearModalRecords();
        Start();
        if (!*c.text) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            const auto& box = OnlyBox();
            EXPECT_EQ(box.text, c.text);
            EXPECT_THAT(box.detail, HasSubstr(c.detail));
        }
        // The next round starts the program again in the same test, so this window and the ports'
        // state must be gone by then.
        DestroyWindow(window_);
        pt::ResetMemoryPorts();
    }
}

// Inside Communications Setup the way out is the dialog's own port list: it stays open.
TEST_F(LinkErrorDetails, InTheSetupDialogARefusedPortPointsToTheDialogItself) {
    UseModems("PortNum=COM1\nPortSet=2400");
    Start();
    // Start-up opened COM1 at a valid speed without a box, so the one box counted below comes from
    // COM3.
    pt::MemoryPortRefuseOpen(kLine3, CommOpenFailure::PermissionDenied, "Permission denied");
    bool stayedOpen = false;
    pt::QueueDialogAction(65, [&](Hwnd dialog) {
        SendMessage(dialog, WM_COMMAND, 109, MAKELONG(0, BN_CLICKED));   // COM3
        SendMessage(dialog, WM_COMMAND, 121, MAKELONG(0, BN_CLICKED));   // Initialize
        // Read before the cancel below, which closes the dialog in any case.
        stayedOpen = IsWindow(dialog);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Command(23);
    EXPECT_TRUE(stayedOpen);
    const auto& box = OnlyBox();
    EXPECT_EQ(box.text, "Error Opening Communications Port");
    EXPECT_EQ(box.detail, std::string("COM3 is the device memory:") + kLine3 +
                              ", which this user may not open (Permission denied). Add yourself to the dialout group "
                              "(sudo adduser $USER dialout, then log in again), or choose another port in this dialog.");
}

TEST_F(LinkErrorDetails, ADialThatTimesOutOverTheCableNamesThePortAndTheOtherSide) {
    UseModems("PortNum=COM1\nPortSet=2400");
    Start();
    // The 30 seconds pass on the test clock while dialog 68 is open; nothing answers on the line,
    // so the dial runs into its time-out.
    pt::QueueDialogAction(68, [&](Hwnd) { Seconds(30); });
    Command(84);
    // back() on an empty list is undefined, so the test must stop here if no box came.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, "Modem Time-out during dial");
    EXPECT_EQ(Boxes().back().detail,
              "No answer from the other side on COM1 (the device memory:app-line) within 30 seconds. Check that the "
              "cable is joined and that PC Corvane runs on the other machine with the same speed, then dial again.");
}

}  // namespace
