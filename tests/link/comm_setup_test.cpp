// The Communications Setup dialog (65) through command 23: what it shows when it
// opens, Initialize, Exit with and without changes, Enter and Escape.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link_env.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

// Drives the setup dialog through the main window and checks what reaches the link, the in-memory
// ports and MODEMS.INI. A test writes the file with UseModems before Start(), which takes the port
// settings from it, then calls RunSetup with a script that clicks and reads while dialog 65 is up.
// The outcome is read after the command returns. Tests of dialog 66 nest it inside 65: its script
// is queued first and runs when button 122 is clicked. COM1 and COM3 lead to different memory
// lines, so the line that is open shows which port was applied.
constexpr const char* kLine3 = "line-3";

// Three modem types, in file order not sorted by name; COM3 on a line of its own.
const std::string kCatalogue =
    "[ModemTypes]\nZoom=\nHayes=\nNull_Modem=\n"
    "[Zoom]\nName=Zoom\nInit=ATZ&F\nPrefix=ATDT\n"
    "[Hayes]\nName=Hayes\nInit=ATZ\nPrefix=ATDP\nSuffix=S0=1\nHangup=ATH0\n"
    "[Null_Modem]\nName=Null Modem\n";

class CommSetup : public LinkEnv {
protected:
    // The default catalogue has no [Modems] section and so no default modem, yet the tests find
    // Null Modem selected. Passing another rest replaces the whole catalogue, not just a part of
    // it.
    void UseModems(const std::string& ports, const std::string& rest = kCatalogue) {
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine + "\nCOM3=memory:" + kLine3 +
                                    "\n[Ports]\n" + ports + "\n" + rest);
    }
    // Runs command 23 with action driving dialog 65; its result.
    LResult RunSetup(std::function<void(Hwnd)> action) {
        // Queued before the command, since Command(23) returns only when the dialog has closed.
        // The script may therefore capture the caller's locals by reference.
        platform::testing::QueueDialogAction(65, std::move(action));
        Command(23);
        const auto* d = LastDialog(65);
        EXPECT_NE(d, nullptr);
        // If the dialog did not open, -1 matches neither 0 nor 1, the results the tests expect,
        // and no null pointer is read.
        return d ? d->result : -1;
    }
    // Sends the notification to the dialog rather than to the button, with the code in the high
    // word of lParam. A check mark that changes afterwards is therefore the dialog's own doing.
    static void Click(Hwnd dialog, std::uint16_t id) { SendMessage(dialog, WM_COMMAND, id, MAKELONG(0, BN_CLICKED)); }
    static void ChooseType(Hwnd dialog, const std::string& name) {
        std::string prefix = name;
        // A start index of 0xFFFF, which is -1 in 16 bits, searches the list from its first entry.
        // The text is matched as a prefix, so a name that begins another could select the wrong
        // one.
        SendDlgItemMessage(dialog, 120, CB_SELECTSTRING, 0xFFFF, reinterpret_cast<LParam>(&prefix));
        // Selecting by message does not raise CBN_SELCHANGE, so it is sent by hand; without it the
        // dialog would not learn that the type had changed.
        SendMessage(dialog, WM_COMMAND, 120, MAKELONG(0, CBN_SELCHANGE));
    }
    static std::string SelectedType(Hwnd dialog) {
        const auto i = SendDlgItemMessage(dialog, 120, CB_GETCURSEL, 0, 0);
        std::string text = "<none>";
        if (i >= 0) SendDlgItemMessage(dialog, 120, CB_GETLBTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(&text));
        return text;
    }
    static std::vector<int> CheckedButtons(Hwnd dialog) {
        std::vector<int> ids;
        // The ports come first, 107 being COM1 and 109 COM3, and the speeds after them, such as
        // 112 for 2400 and 116 for 19200. Going upwards gives a sorted list that compares directly
        // with {107, 112}.
        for (std::uint16_t id = 107; id <= 118; ++id)
            if (IsDlgButtonChecked(dialog, id)) ids.push_back(id);
        return ids;
    }
    int BytesWaiting() {
        ComStat stat;
        GetCommError(Link().portState[0], &stat);
        return stat.cbInQue;
    }
};

struct UnchangedCase {
    const char* what;
    std::string ports;
    std::vector<int> checked;   // port and speed buttons checked when it opens
    // The value as the DCB holds it: either the plain rate or one of the CBR_ indexes.
    std::uint16_t baud;
};

class UnchangedExit : public CommSetup, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(UnchangedExit, AsksNothingDiscardsInputAndArmsAgain) {
    const UnchangedCase& c = GetParam();
    UseModems(c.ports);
    Start();
    std::vector<int> checked;
    std::string selected;
    const LResult r = RunSetup([&](Hwnd dialog) {
        // Read before anything is clicked, so these are the buttons the dialog set from the file.
        checked = CheckedButtons(dialog);
        selected = SelectedType(dialog);
        EXPECT_TRUE(line::PortNotificationsMuted()) << "the dialog has the port to itself";
        // Fed while the window's notifications are muted, so the bytes stay queued. Exit has to
        // discard them before arming the port again, or they would be taken for input from the
        // peer.
        platform::testing::MemoryPortFeed(kLineName, Text("noise"));
        Click(dialog, 105);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(selected, "Null Modem");
    EXPECT_TRUE(Boxes().empty()) << "no question without a change";
    // Opening and leaving the dialog must not alter the speed, even if no button stands for it, as
    // with 300.
    EXPECT_EQ(DcbFromBytes(Link().portState).baudRate, c.baud);
    EXPECT_TRUE(platform::testing::MemoryPortIsOpen(kLineName));
    EXPECT_EQ(BytesWaiting(), 0);
    EXPECT_FALSE(line::PortNotificationsMuted());
}

// PortSet holds a signed 16-bit number. -234 is 65536 - 234 = 65302, or 0xFF16, which is CBR_9600,
// so button 114 is checked. A rate of 300 has no button and leaves the port button alone checked.
INSTANTIATE_TEST_SUITE_P(Speeds, UnchangedExit,
                         ::testing::Values(UnchangedCase{"rate 2400", "PortSet=2400", {107, 112}, 2400},
                                           UnchangedCase{"index 9600", "PortSet=-234", {107, 114}, CBR_9600},
                                           UnchangedCase{"no button for 300", "PortSet=300", {107}, 300}));

TEST_F(CommSetup, ListsTheTypesSortedAndInitializeOnNullModemReopensWithoutTheModemExchange) {
    UseModems("PortSet=2400");
    Start();
    std::vector<std::string> listed;
    const LResult r = RunSetup([&](Hwnd dialog) {
        const auto n = SendDlgItemMessage(dialog, 120, CB_GETCOUNT, 0, 0);
        for (WParam i = 0; i < static_cast<WParam>(n); ++i) {
            std::string t;
            SendDlgItemMessage(dialog, 120, CB_GETLBTEXT, i, reinterpret_cast<LParam>(&t));
            listed.push_back(t);
        }
        // Hayes is chosen first so that its strings are loaded and then have to be replaced. Going
        // straight to Null Modem would not show whether an earlier type's prefix is left behind.
        ChooseType(dialog, "Hayes");
        ChooseType(dialog, "Null Modem");
        Click(dialog, 116);
        Click(dialog, 121);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Hayes", "Null Modem", "Zoom"}));
    // Initialize ends the dialog with 1 when it succeeds; Exit and Cancel end it with 0 in the
    // tests here.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(LastDialog(67), nullptr) << "a cable link is not initialised";
    EXPECT_EQ(LineBytes(), Bytes{});
    // Read from the memory port rather than from the link, which shows that the line itself was
    // opened with the speed of button 116.
    EXPECT_EQ(platform::testing::MemoryPortState(kLineName)->baudRate, CBR_19200);
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
    EXPECT_EQ(std::string(Link().dialPrefix), "") << "the strings of the chosen type, not Hayes's";
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(CommSetup, AFailedInitializationKeepsTheDialogOpenOnNullModem) {
    UseModems("PortSet=2400");
    Start();
    std::string selected;
    bool open = false;
    RunSetup([&](Hwnd dialog) {
        ChooseType(dialog, "Hayes");
        Click(dialog, 121);   // the port opens afresh and the modem stays silent
        // Dialog 67 has come and gone inside the click, so this already tells whether the failure
        // closed the setup dialog.
        open = IsWindow(dialog);
        selected = SelectedType(dialog);
        EXPECT_TRUE(line::PortNotificationsMuted()) << "still the dialog's port";
        // The failed attempt leaves the dialog up, so the script must close it or the command
        // would not return.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(selected, "Null Modem");
    ASSERT_NE(LastDialog(67), nullptr);
    EXPECT_TRUE(ShowedText(LastDialog(67), "Time-Out Occurred While Initializing Hayes"));
    // The list has gone back to Null Modem while the link keeps the strings of the type that
    // failed. The two differ at this point, so the selection must not be read as the link's modem.
    EXPECT_EQ(std::string(Link().modemName), "Hayes") << "until Exit or Initialize is used again";
    EXPECT_EQ(std::string(Link().hangupString), "ATH0");
    EXPECT_FALSE(line::PortNotificationsMuted());
}

struct ExitCase {
    const char* what;
    int answer;
    // The link records its port as the number of the button, 107 for COM1 or 109 for COM3, not as
    // a port number.
    std::uint16_t portChoice;
    bool line3Open;
};

class ChangedExit : public CommSetup, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ChangedExit, AsksAndAppliesOnlyOnYes) {
    const ExitCase& c = GetParam();
    UseModems("PortSet=2400");
    Start();
    // The box is raised while the Exit click is being handled, so its answer must be waiting
    // before the dialog is run.
    platform::testing::QueueMessageBoxAnswer(c.answer);
    const LResult r = RunSetup([&](Hwnd dialog) {
        Click(dialog, 109);
        EXPECT_EQ(CheckedButtons(dialog), (std::vector<int>{109, 112})) << "COM1 unchecked";
        Click(dialog, 105);
    });
    EXPECT_EQ(r, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Communications Settings Have Changed, Initialize?");
    EXPECT_EQ(Boxes()[0].caption, "Communications Settings Changed");
    EXPECT_EQ(Link().portChoice, c.portChoice);
    EXPECT_EQ(platform::testing::MemoryPortIsOpen(kLine3), c.line3Open);
    // Exactly one of the two lines may be open: Yes closes COM1's line as well as opening COM3's,
    // and No leaves COM1's as it was.
    EXPECT_EQ(platform::testing::MemoryPortIsOpen(kLineName), !c.line3Open);
    EXPECT_FALSE(line::PortNotificationsMuted());
    // Saving writes the link's settings to the file. After Yes it holds COM3; after No the key
    // remains absent and no COM1 is written.
    line::SaveModemSettings();
    EXPECT_EQ(GetPrivateProfileString("Ports", "PortNum", "<absent>", 24, (scratch_ / "MODEMS.INI").string()),
              c.line3Open ? "COM3" : "<absent>");
}

INSTANTIATE_TEST_SUITE_P(Answers, ChangedExit,
                         ::testing::Values(ExitCase{"yes", IDYES, 109, true}, ExitCase{"no", IDNO, 107, false}));

// No MODEMS.INI anywhere: the first run writes one beside KRVN.INI with its catalogue,
// and the internet modem's strings work as they are (Initialize sends them whole).
TEST_F(CommSetup, AFirstRunWritesTheCatalogueWithTheInternetModem) {
    std::filesystem::remove(scratch_ / "MODEMS.INI");
    // With no file there is no [Devices] section to lead COM1 to the memory line, so the mapping
    // is made directly.
    SetCommDevice("COM1", std::string("memory:") + apptest::kLine);
    // The mapping outlives the test, and a failed ASSERT returns from the test body at once.
    // Undoing it in a destructor covers that way out too.
    struct DefaultDevice {
        ~DefaultDevice() { SetCommDevice("COM1", ""); }
    } restore;
    Start();
    ASSERT_TRUE(HasFile("MODEMS.INI"));
    EXPECT_STREQ(Link().modemsPath, (scratch_ / "MODEMS.INI").c_str());
    const std::string path = (scratch_ / "MODEMS.INI").string();
    // The default <absent> tells a missing key from one that is present but empty, a difference
    // the checks below rely on.
    auto key = [&](const char* section, const char* name) {
        return GetPrivateProfileString(section, name, "<absent>", 255, path);
    };
    // The keys are section names, with underscores for spaces, in the order of the file. The
    // dialog lists the Name values instead, sorted.
    EXPECT_EQ(GetPrivateProfileKeys("ModemTypes", 8125, path),
              (std::vector<std::string>{"Null_Modem", "Hayes_Compatible", "Internet_Modem"}));
    EXPECT_EQ(key("Internet_Modem", "Name"), "Internet Modem");
    EXPECT_EQ(key("Internet_Modem", "Init"), "AT&FE0V1X4");
    EXPECT_EQ(key("Internet_Modem", "Prefix"), "ATDT");
    EXPECT_EQ(key("Internet_Modem", "Suffix"), "S0=1");
    EXPECT_EQ(key("Internet_Modem", "Hangup"), "ATH0");
    EXPECT_EQ(key("Hayes_Compatible", "Init"), "ATZ");
    EXPECT_EQ(key("Null_Modem", "Name"), "Null Modem");
    EXPECT_EQ(key("Null_Modem", "Init"), "<absent>") << "a cable: no init string";

    // Installed after Start(), this answers every write with OK, so that Initialize succeeds.
    platform::testing::MemoryPortOnWrite(kLineName, [](const Bytes&) {
        platform::testing::MemoryPortFeed(kLineName, Text("\r\nOK\r\n"));
    });
    std::vector<std::string> listed;
    RunSetup([&](Hwnd dialog) {
        const auto n = SendDlgItemMessage(dialog, 120, CB_GETCOUNT, 0, 0);
        for (WParam i = 0; i < static_cast<WParam>(n); ++i) {
            std::string t;
            SendDlgItemMessage(dialog, 120, CB_GETLBTEXT, i, reinterpret_cast<LParam>(&t));
            listed.push_back(t);
        }
        ChooseType(dialog, "Internet Modem");
        Click(dialog, 121);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Hayes Compatible", "Internet Modem", "Null Modem"}));
    // Init, suffix and a carriage return go out as one command: AT&FE0V1X4, then S0=1, then the
    // return.
    EXPECT_EQ(LineBytes(), Text("AT&FE0V1X4S0=1\r"));
    EXPECT_TRUE(ShowedText(LastDialog(67), "Internet Modem Initialized"));
    EXPECT_EQ(std::string(Link().modemName), "Internet Modem");
    EXPECT_EQ(std::string(Link().hangupString), "ATH0");

    // A MODEMS.INI that is found is never written over at start.
    platform::SendMessage(window_, WM_CLOSE, 0, 0);
    // A marker written after the close has saved its settings. If the next start wrote the
    // catalogue afresh, the marker would be lost.
    WritePrivateProfileString("Extra", "Kept", "1", path);
    // Clears the state held in this process so that the second Start() has to take its settings
    // from the file, as a new run would.
    app::ResetState();
    Start();
    EXPECT_EQ(key("Extra", "Kept"), "1");
    EXPECT_EQ(key("Modems", "Default Modem"), "Internet Modem") << "the first run's choice, kept at its close";
}

TEST_F(CommSetup, ATypeWithoutNameIsStoredWithAnEmptyName) {
    // Listed under the default name, whose section is the one without a name.
    UseModems("PortSet=2400", "[ModemTypes]\nNull_Modem=\n[Null_Modem]\nPrefix=ATDT\n");
    Start();
    // Choosing the type makes the link's stored name differ from the one in the dialog, so Exit
    // asks, and Yes applies the section as it stands: no name, but a prefix.
    platform::testing::QueueMessageBoxAnswer(IDYES);
    RunSetup([&](Hwnd dialog) {
        ChooseType(dialog, "Null Modem");
        Click(dialog, 105);
    });
    EXPECT_EQ(std::string(Link().modemName), "");
    EXPECT_EQ(std::string(Link().dialPrefix), "ATDT");
}

TEST_F(CommSetup, EnterMovesTheFocusAndEscapeChangesNothing) {
    UseModems("PortSet=2400");
    Start();
    Hwnd before = 0, after = 0;
    bool open = false;
    const LResult r = RunSetup([&](Hwnd dialog) {
        before = GetFocus();
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        after = GetFocus();
        open = IsWindow(dialog);
        // A real change is made before Escape. The port choice stays at 107 and no box appears, so
        // Cancel drops the change without the question that Exit would ask.
        Click(dialog, 110);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(open);
    // Without a focused control at the start, the comparison below could hold though Enter had
    // moved nothing.
    EXPECT_NE(before, 0);
    EXPECT_NE(after, before);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Link().portChoice, 107);
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(CommSetup, NoMemoryForTheTypeListLeavesItEmpty) {
    UseModems("PortSet=2400");
    Start();
    LResult count = -1;
    RunSetup([&](Hwnd dialog) {
        count = SendDlgItemMessage(dialog, 120, CB_GETCOUNT, 0, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The first run sets the measure: the same file gives three entries, so the zero below comes
    // from the failed allocation.
    EXPECT_EQ(count, 3);

    // Fails whichever allocation comes next, so nothing that allocates through the platform may be
    // put between this line and the dialog.
    platform::testing::FailNextAllocations(1);
    RunSetup([&](Hwnd dialog) {
        count = SendDlgItemMessage(dialog, 120, CB_GETCOUNT, 0, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No Memory To Allocate Modem List"});
}

// Dialog 66 run from Setup Modem (122) with action driving it; what dialog 65 then
// lists and has selected.
class ModemSettings : public CommSetup {
protected:
    struct Outcome {
        // Stays at -1 if dialog 66 was never shown, which tells that apart from a refusal or
        // cancel, both 0.
        LResult settingsResult = -1;
        std::string selected;
        std::vector<std::string> listed;
        bool focusOnName = false;   // after Accept
    };
    // thenCancel: Accept leaves the dialog open (a refused name), and Cancel ends it.
    Outcome AddType(const std::array<std::string, 5>& texts, bool thenCancel = false) {
        // The texts go to controls 124 upwards in order: name, init, prefix and the rest. An empty
        // text is not typed, so that field keeps what the dialog put there. The script for 66 is
        // queued before 65 opens and runs within the click on 122. Dialog 65 is then cancelled, so
        // whatever has changed on the link was set by Accept in 66.
        Outcome out;
        platform::testing::QueueDialogAction(66, [=, &out](Hwnd dialog) {
            // Turns the dialog to entering a new type. The test that edits the listed type leaves
            // this click out.
            Click(dialog, 123);
            for (std::uint16_t i = 0; i < 5; ++i)
                if (!texts[i].empty()) SetDlgItemText(dialog, static_cast<std::uint16_t>(124 + i), texts[i]);
            Click(dialog, 106);
            out.focusOnName = GetFocus() == GetDlgItem(dialog, 124);
            if (thenCancel) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        RunSetup([&](Hwnd dialog) {
            Click(dialog, 122);
            out.selected = SelectedType(dialog);
            const auto n = SendDlgItemMessage(dialog, 120, CB_GETCOUNT, 0, 0);
            for (WParam i = 0; i < static_cast<WParam>(n); ++i) {
                std::string t;
                SendDlgItemMessage(dialog, 120, CB_GETLBTEXT, i, reinterpret_cast<LParam>(&t));
                out.listed.push_back(t);
            }
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        if (const auto* d = LastDialog(66)) out.settingsResult = d->result;
        return out;
    }
    static std::string ModemSection(std::string name) {
        // A section name is the type's name with spaces turned into underscores: Fast Modem is
        // stored under [Fast_Modem].
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    }
    std::string ModemsKey(const char* section, const std::string& key) const {
        return GetPrivateProfileString(section, key, "<absent>", 255, (scratch_ / "MODEMS.INI").string());
    }
};

TEST_F(ModemSettings, ANewTypeIsAddedToTheCatalogueAndBecomesCurrent) {
    UseModems("PortSet=2400");
    Start();
    platform::testing::QueueMessageBoxAnswer(IDYES);
    const Outcome out = AddType({"Fast Modem", "ATZ", "", "", ""});
    EXPECT_EQ(out.settingsResult, 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Fast Modem is a New Modem Type. Add To Initialization File? ");
    EXPECT_EQ(Boxes()[0].caption, "Add New Modem");
    // An empty result means that the key is there without a value, as in the rest of the
    // [ModemTypes] list; a missing one would give <absent>.
    EXPECT_EQ(ModemsKey("ModemTypes", "Fast_Modem"), "");
    EXPECT_EQ(ModemsKey("Fast_Modem", "Name"), "Fast Modem");
    EXPECT_EQ(ModemsKey("Fast_Modem", "Init"), "ATZ");
    // Fields left blank are written as empty keys rather than left out.
    for (const char* key : {"Prefix", "Suffix", "Hangup"}) EXPECT_EQ(ModemsKey("Fast_Modem", key), "") << key;
    EXPECT_EQ(out.listed, (std::vector<std::string>{"Fast Modem", "Hayes", "Null Modem", "Zoom"}));
    EXPECT_EQ(out.selected, "Fast Modem");
    EXPECT_EQ(std::string(Link().modemName), "Fast Modem");
    EXPECT_EQ(std::string(Link().initString), "ATZ");
    EXPECT_EQ(LastDialog(67), nullptr) << "made current without initialising the modem";
}

struct NotAddedCase {
    const char* what;
    std::string name;
    int answer;          // to the question, when one is asked
    bool refused;        // the dialog stays open on the name, for another try
    std::size_t boxes;   // message boxes shown
};

class TypeNotAdded : public ModemSettings, public ::testing::WithParamInterface<NotAddedCase> {};

TEST_P(TypeNotAdded, LeavesTheFileAndTheLinkAlone) {
    const NotAddedCase& c = GetParam();
    UseModems("PortSet=2400");
    Start();
    // Queued just for the cases that show a box, so that no unused answer is left waiting.
    if (c.boxes) platform::testing::QueueMessageBoxAnswer(c.answer);
    const Outcome out = AddType({c.name, "ATZ", "", "", ""}, c.refused);
    EXPECT_EQ(out.settingsResult, 0);
    if (c.refused) {
        EXPECT_TRUE(out.focusOnName);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Add New Modem");
        EXPECT_NE(Boxes()[0].text.find("Cannot Be A Modem Type Name"), std::string::npos) << Boxes()[0].text;
    }
    EXPECT_EQ(Boxes().size(), c.boxes);
    EXPECT_EQ(out.listed, (std::vector<std::string>{"Hayes", "Null Modem", "Zoom"}));
    EXPECT_EQ(ModemsKey("ModemTypes", ModemSection(c.name)), "<absent>");
    // A type called ports would be stored under [ports], and section names are matched without
    // regard to case, so its Name would land in [Ports] beside the port settings. This key and the
    // unchanged PortSet show that nothing was written there.
    EXPECT_EQ(ModemsKey("Ports", "Name"), "<absent>");
    EXPECT_EQ(ModemsKey("Ports", "PortSet"), "2400");
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeNotAdded,
    ::testing::Values(NotAddedCase{"answered no", "Fast Modem", IDNO, false, 1},
                      NotAddedCase{"empty name is a cancel", "", 0, false, 0},
                      // A name that would write into a section of the file's own, or
                      // break its lines, is refused with a message.
                      NotAddedCase{"section of the file's own", "ports", 0, true, 1},
                      NotAddedCase{"brackets", "[Ports]", 0, true, 1},
                      NotAddedCase{"equals sign", "A=B", 0, true, 1}));

TEST_F(ModemSettings, EditsOfTheListedTypeGoBackToTheSetupOnly) {
    UseModems("PortSet=2400");
    Start();
    // Accept without the new-type click changes the prefix of the selected Null Modem. No question
    // about adding a type is asked, so the one queued answer is left for Exit.
    platform::testing::QueueDialogAction(66, [](Hwnd dialog) {
        SetDlgItemText(dialog, 126, "ATDP");
        Click(dialog, 106);
    });
    platform::testing::QueueMessageBoxAnswer(IDYES);
    RunSetup([&](Hwnd dialog) {
        Click(dialog, 122);
        // The edit has so far reached the setup dialog alone. Exit sees it as a change, asks, and
        // on Yes copies the prefix to the link while the file's section stays as it was.
        Click(dialog, 105);
    });
    ASSERT_NE(LastDialog(66), nullptr);
    EXPECT_EQ(LastDialog(66)->result, 1);
    EXPECT_EQ(ModemsKey("ModemTypes", "Null_Modem"), "") << "the catalogue keeps what it held";
    EXPECT_EQ(ModemsKey("Null_Modem", "Prefix"), "<absent>");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Communications Settings Have Changed, Initialize?"});
    EXPECT_EQ(std::string(Link().dialPrefix), "ATDP") << "applied through Exit";
}

}  // namespace
