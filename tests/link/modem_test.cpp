// The start-up set-up from MODEMS.INI, the modem initialisation and its dialog,
// MODEMS.INI written at close, and the modem hang-up.
#include <cstring>
#include <fstream>
#include <sstream>

#include "link/modems_ini.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/testing_wm.h"
#include "link_env.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

// Fixture that leaves starting the program to each test, because MODEMS.INI is read at start and
// has to be written before it.
class Modem : public LinkEnv {
protected:
    // Both arguments are raw key=value lines without a final line break. COM1 is mapped to the
    // in-memory line in every case.
    void UseModems(const std::string& ports, const std::string& modems) {
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine + "\n[Ports]\n" + ports +
                                    "\n[Modems]\n" + modems + "\n");
    }
    std::string ReadModemsIni() const {
        // Read in binary so that a comparison before and after a save is exact to the byte.
        std::ifstream in(scratch_ / "MODEMS.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string ModemsKey(const char* section, const char* key) const {
        // The default text tells a key that is missing from one that is present but empty.
        return GetPrivateProfileString(section, key, "<absent>", 255, (scratch_ / "MODEMS.INI").string());
    }
};

TEST_F(Modem, AnsweredInitialisationKeepsThePortAndTheModem) {
    // The init string and the suffix are joined into one command, ATZ plus S0=1 and a carriage
    // return. The stored speed -234 stands for 9600 baud.
    UseModems("PortNum=COM1\nPortSet=-234", "Default Modem=Fast Modem\nDefault Init=ATZ\nDefault Suffix=S0=1");
    // The modem echoes the command, then answers.
    platform::testing::MemoryPortFeed(kLineName, Text("ATZS0=1\r\r\nOK\r\n"));
    Start();

    EXPECT_EQ(LineBytes(), Text("ATZS0=1\r"));
    const auto* dialog = LastDialog(67);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Modem Initialization");
    EXPECT_TRUE(ShowedText(dialog, "Fast Modem Initialized"));
    EXPECT_EQ(dialog->result, 1);
    EXPECT_TRUE(platform::testing::MemoryPortIsOpen(kLineName));
    EXPECT_EQ(platform::testing::MemoryPortState(kLineName)->baudRate, CBR_9600);
    EXPECT_EQ(std::string(Link().modemName), "Fast Modem");
    EXPECT_EQ(Link().portState[0], 0) << "COM1";
    EXPECT_FALSE(line::PortNotificationsMuted());
}

// The dialog does its work inside its initialisation: its text is blue on light grey
// while the modem is spoken to, not only afterwards.
TEST_F(Modem, TheInitialisationDialogIsBlueWhileItWaits) {
    UseModems("PortNum=COM1", "Default Modem=Fast Modem\nDefault Init=ATZ");
    // Stays -1 if the dialog was never found during the write, so a failure tells that apart from
    // 0, a dialog without blue text.
    int bluePixels = -1;
    // The callback runs while the command is being written, which is the moment the dialog is up
    // and still waiting. Checking after Start() would see only the finished dialog.
    platform::testing::MemoryPortOnWrite(kLineName, [&](const Bytes&) {
        for (Hwnd w : platform::testing::ExistingWindows()) {
            if (GetWindowText(w) != "Modem Initialization") continue;
            int width = 0, height = 0;
            bluePixels = 0;
            // Pure blue (0, 0, 255) passes, while a light grey such as (192, 192, 192) fails on
            // its red and green.
            for (const ColorRef c : platform::testing::ShownPixels(GetDlgItem(w, 134), width, height))
                if (GetBValue(c) > 160 && GetRValue(c) < 110 && GetGValue(c) < 110) ++bluePixels;
        }
        // The answer is fed only now, after the pixels are counted. Without it the initialisation
        // would end in a time-out.
        platform::testing::MemoryPortFeed(kLineName, Text("OK\r\n"));
    });
    Start();
    EXPECT_GT(bluePixels, 0) << "text of \"Trying To Initialize as Fast Modem\" in blue";
    EXPECT_TRUE(ShowedText(LastDialog(67), "Fast Modem Initialized"));
}

// One way for the initialisation to fail: what the modem sends, where an empty reply means
// silence, and the text the dialog must end with.
struct FailedInit {
    const char* what;
    std::string reply;
    std::string shown;
};

class FailedInitialisation : public Modem, public ::testing::WithParamInterface<FailedInit> {};

TEST_P(FailedInitialisation, FallsBackToNullModemAndOffersTheSetup) {
    const FailedInit& c = GetParam();
    UseModems("PortNum=COM1", "Default Modem=Hayes\nDefault Init=ATZ");
    if (!c.reply.empty()) platform::testing::MemoryPortFeed(kLineName, Text(c.reply));
    // Declines the offer to set up the modem, so Start() comes back without going into the setup.
    platform::testing::QueueMessageBoxAnswer(IDNO);
    Start();
    ASSERT_NE(LastDialog(67), nullptr);
    EXPECT_TRUE(ShowedText(LastDialog(67), c.shown));
    EXPECT_EQ(LastDialog(67)->result, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, "Default Modem Initialization Failed. Setup Modem?");
    EXPECT_EQ(Boxes().back().caption, "Modem Initialization Failed");
    EXPECT_FALSE(platform::testing::MemoryPortIsOpen(kLineName));
    // 0xFF in the first byte of the port state marks that no port is open. The modem name and init
    // string are reset with it, so nothing later treats the link as a modem.
    EXPECT_EQ(Link().portState[0], 0xFF);
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
    EXPECT_EQ(std::string(Link().initString), "");
}

// An explicit ERROR fails at once under its own text. OOK is not accepted as an OK, so it ends
// like silence, in the time-out.
INSTANTIATE_TEST_SUITE_P(Answers, FailedInitialisation,
                         ::testing::Values(FailedInit{"error", "ATZ\r\r\nERROR\r\n", "Hayes Initialization Failed"},
                                           FailedInit{"silence", "", "Time-Out Occurred While Initializing Hayes"},
                                           FailedInit{"broken OK", "OOK\r\n",
                                                      "Time-Out Occurred While Initializing Hayes"}));

// Port settings and their outcome. An empty box text means that no message box may appear at all.
struct PortCase {
    const char* what;
    std::string ports;
    std::string box;
    bool portOpen;
};

class PortSettings : public Modem, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortSettings, ThatCannotBeUsedAreReported) {
    const PortCase& c = GetParam();
    // With no modem entries there is nothing to initialise, so whatever is reported comes from the
    // port settings alone.
    UseModems(c.ports, "");
    Start();
    EXPECT_EQ(LastDialog(67), nullptr) << "no modem to initialise";
    EXPECT_EQ(platform::testing::MemoryPortIsOpen(kLineName), c.portOpen);
    if (c.box.empty()) {
        EXPECT_TRUE(Boxes().empty());
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    }
}

// Port names are matched by case, so com1 is unknown. A speed text without digits yields 0 and is
// refused, whereas leading blanks and trailing letters are skipped, so the last case opens at
// 2400.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortSettings,
    ::testing::Values(PortCase{"lower case", "PortNum=com1", "SetUp Encountered Undefined Communications Port", false},
                      PortCase{"no digits", "PortSet=fast", "Error Setting Communications Port Settings", false},
                      PortCase{"cable at 2400", "PortSet= \t2400baud", "", true}));

TEST_F(Modem, APortThatCannotBeOpenedFallsBackToNullModem) {
    UseModems("PortNum=COM1", "Default Modem=Hayes\nDefault Init=ATZ");
    // Must come before Start(), which is where the port is opened.
    platform::testing::MemoryPortSetOpenable(kLineName, false);
    Start();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error Opening Communications Port"});
    EXPECT_EQ(Link().portState[0], 0xFF);
    EXPECT_EQ(Link().portChoice, 107);
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
}

TEST_F(Modem, APortThatCouldNotBeOpenedKeepsTheStoredSpeedAtClose) {
    UseModems("PortNum=COM1\nPortSet=-234", "Default Modem=Null Modem");
    platform::testing::MemoryPortSetOpenable(kLineName, false);
    Start();
    ASSERT_EQ(Link().portState[0], 0xFF);
    // Called directly, so the save is checked in the state the failed opening left behind.
    line::SaveModemSettings();
    EXPECT_EQ(ModemsKey("Ports", "PortSet"), "-234") << "a speed never set up this run is not written as 0";
    EXPECT_EQ(ModemsKey("Ports", "PortNum"), "COM1");
}

// Low speeds stand for themselves. The higher ones are the 16-bit CBR_ codes written as signed
// numbers: CBR_9600 is 0xFF16, or 65302, and 65302 - 65536 = -234. Parsing stops at the first
// character that is not part of the number, and text without one gives 0.
TEST(SpeedCode, PortSetTextsAsTheyGoToThePort) {
    const struct {
        const char* text;
        std::uint16_t code;
    } cases[] = {
        {"2400", 2400}, {"-234", CBR_9600}, {"-233", CBR_14400}, {"-232", CBR_19200},
        {"-229", CBR_38400}, {"-225", CBR_56000}, {" \t-229x", CBR_38400}, {"300", 300}, {"abc", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(line::SpeedCodeFromText(c.text), c.code) << c.text;
}

TEST_F(Modem, SettingsAreWrittenAtCloseOnlyWhenTheyChanged) {
    // Every key is listed, even the empty ones, so that the loaded settings match the file from
    // the beginning.
    UseModems("PortNum=COM1\nPortSet=2400",
              "Default Modem=Null Modem\nDefault Init=\nDefault Prefix=\nDefault Suffix=\nDefault Hangup=");
    Start();
    const std::string before = ReadModemsIni();
    line::SaveModemSettings();
    EXPECT_EQ(ReadModemsIni(), before) << "an unchanged configuration writes nothing";

    // The port state is kept as raw bytes, so a change of speed goes through a Dcb and back.
    Dcb dcb = DcbFromBytes(Link().portState);
    dcb.baudRate = CBR_9600;
    DcbToBytes(dcb, Link().portState);
    std::strcpy(Link().modemName, "Fast Modem");
    line::SaveModemSettings();
    // The speed is written in its signed form, the same text that start-up reads back as 9600.
    EXPECT_EQ(ModemsKey("Ports", "PortSet"), "-234");
    EXPECT_EQ(ModemsKey("Modems", "Default Modem"), "Fast Modem");
    EXPECT_EQ(ModemsKey("Devices", "COM1"), std::string("memory:") + apptest::kLine) << "the device mapping stays";
}

struct HangupCase {
    const char* hangup;
    std::string command;
};

class ModemHangUp : public Modem, public ::testing::WithParamInterface<HangupCase> {};

TEST_P(ModemHangUp, EscapesAndSendsTheHangupCommand) {
    UseModems("PortNum=COM1", "");
    Start();
    // Set after Start(), so no initialisation runs, yet the hang-up takes the modem's way and not
    // the packet one.
    std::strcpy(Link().initString, "ATZ");
    std::strcpy(Link().hangupString, GetParam().hangup);
    Connect();
    // Measures on the test clock, which the waits inside the hang-up move forward. Nothing answers
    // the command, so the wait for OK runs out and the total is at least 13000 ms.
    const std::uint32_t start = GetTickCount();
    Command(85);
    EXPECT_EQ(LineBytes(), Text("+++" + GetParam().command)) << "no packet 107 over a modem";
    EXPECT_GE(GetTickCount() - start, 3000u + 2000u + 5000u + 3000u) << "guard times and the wait for OK";
    EXPECT_TRUE(ShowedText(LastDialog(70), "Hanging Up Call To Remote"));
    EXPECT_EQ(Link().connected, 0);
}

// An empty hang-up string still sends its line end after the escape.
INSTANTIATE_TEST_SUITE_P(Commands, ModemHangUp,
                         ::testing::Values(HangupCase{"ATH0", "ATH0\r\n"}, HangupCase{"", "\r\n"}));

TEST_F(Modem, NoMemoryForTheEscapeKeepsTheLinkUp) {
    UseModems("PortNum=COM1", "");
    Start();
    std::strcpy(Link().initString, "ATZ");
    Connect();
    // Set immediately before the command, so that the failure hits the hang-up's own allocation
    // and not one made while connecting.
    platform::testing::FailNextAllocations(1);
    Command(85);
    EXPECT_EQ(Link().connected, 1);
    EXPECT_EQ(BoxTexts().back(), "Not Enough Memory To Hangup Call");
    // The early way out must not leave the port notifications muted, or the link that stays up
    // would no longer hear its line.
    EXPECT_FALSE(line::PortNotificationsMuted());
}

}  // namespace
