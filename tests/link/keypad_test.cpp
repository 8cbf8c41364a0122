// The keypad of a modem link (dialog 69) through the Dial command: keys, typing,
// Clear, dialling through dialog 68, failed attempts and the missing phone book.
#include <filesystem>
#include <string>
#include <vector>

#include "link_env.h"
#include "platform/module.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

// Control ids inside dialog 69: the number edit, then the Dial, Clear and phone-book buttons.
constexpr std::uint16_t kNumber = 106;
constexpr std::uint16_t kDial = 129;
constexpr std::uint16_t kClear = 130;
constexpr std::uint16_t kPhoneBook = 87;

// Fixture whose link has already initialised its modem, so a test starts with an idle line and
// only has to open the keypad.
class Keypad : public LinkEnv {
protected:
    // A Hayes modem on COM1 that answers its initialisation at start.
    void SetUp() override {
        LinkEnv::SetUp();
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=2400\n"
                                    "[Modems]\nDefault Modem=Hayes\nDefault Init=ATZ\nDefault Prefix=ATDT\n");
        // The echo and the OK are queued before Start(), because the initialisation runs inside it
        // and would otherwise find no answer.
        platform::testing::MemoryPortFeed(kLineName, Text("ATZ\r\r\nOK\r\n"));
        Start();
        // Called for its side effect: it takes the ATZ written during the initialisation, so that
        // later reads return only what the test itself caused to be sent.
        LineBytes();
        platform::testing::ShownMessageBoxes();
    }
    // Uses the 16-bit message layout: the id is in wParam and the notification code in the high
    // word of lParam. The click is sent, not posted, so its effects can be checked on the next
    // line.
    static void Click(Hwnd dialog, std::uint16_t id) { SendMessage(dialog, WM_COMMAND, id, MAKELONG(0, BN_CLICKED)); }
    // Reads up to 64 characters, well above the edit's limit of 25, so an overlong number would be
    // seen and not cut by the reader.
    static std::string Number(Hwnd dialog) { return GetDlgItemText(dialog, kNumber, 64); }
    // Runs Dial (command 84) with action driving the keypad; the keypad's result.
    LResult RunKeypad(std::function<void(Hwnd)> action) {
        // The action must be queued before the command, which returns only once the dialog has
        // closed. The action therefore has to end the keypad itself, by IDCANCEL or by a dial that
        // connects. A result of -1 means that dialog 69 never appeared, as distinct from 0 for
        // cancelled and 1 for connected.
        platform::testing::QueueDialogAction(69, std::move(action));
        Command(84);
        const auto* d = LastDialog(69);
        EXPECT_NE(d, nullptr);
        return d ? d->result : -1;
    }
    // The modem's answer to the next dial; the dial command it was sent.
    Bytes* AnswerNextDial(const std::string& response) {
        // The returned pointer leads to a member that is filled only when dialog 68 opens, so read
        // it after RunKeypad. It stays empty if nothing is dialled.
        dialled_.clear();
        // The response is captured by value because the lambda runs long after this function has
        // returned.
        platform::testing::QueueDialogAction(68, [this, response](Hwnd) {
            // The dial command is taken first, then the answer is fed, and the clock moves one
            // second so that the pending timers and messages let the dialog read it.
            dialled_ = LineBytes();
            platform::testing::MemoryPortFeed(kLineName, Text(response));
            Seconds(1);
        });
        return &dialled_;
    }
    Bytes dialled_;
};

TEST_F(Keypad, EveryKeyAndButtonLiesInsideTheKeypad) {
    // Its controls are placed in pixels; its frame is in the system font's dialog units.
    std::vector<std::uint16_t> outside;
    RunKeypad([&](Hwnd dialog) {
        Rect client;
        GetClientRect(dialog, client);
        Point origin{0, 0};
        // GetWindowRect gives screen coordinates and GetClientRect client ones, so the client
        // origin is subtracted. With the origin at x 100, a right edge of 350 becomes 250 and just
        // fits a client width of 250.
        ClientToScreen(dialog, origin);
        for (std::uint16_t id : {106, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 90, 101, 102, 87, 129, 130, 2}) {
            Rect r;
            const Hwnd control = GetDlgItem(dialog, id);
            // A control that does not exist counts as cut off too, so a wrong id cannot pass
            // unnoticed.
            if (!control || !GetWindowRect(control, r) || r.right - origin.x > client.right ||
                r.bottom - origin.y > client.bottom) {
                outside.push_back(id);
            }
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(outside.empty()) << "first control cut off: " << (outside.empty() ? 0 : outside.front());
}

TEST_F(Keypad, KeysMakeTheNumberAndAConnectEndsTheKeypad) {
    const Bytes* dialled = AnswerNextDial("CONNECT 2400\r\n");
    std::string shown;
    const LResult r = RunKeypad([&](Hwnd dialog) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kNumber));
        // Key 91 gives 1, 90 gives 0, 100 to 102 give *, # and the comma, and 99 gives 9.
        for (std::uint16_t key : {91, 90, 100, 101, 102, 99}) Click(dialog, key);
        shown = Number(dialog);
        // No cancel follows, because the CONNECT answer closes the keypad with result 1.
        Click(dialog, kDial);
    });
    EXPECT_EQ(shown, "10*#,9");
    EXPECT_EQ(*dialled, Text("ATDT10*#,9\r")) << "prefix, number, carriage return; no line feed";
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Link().connected, 1);
    EXPECT_TRUE(ShowedText(LastDialog(68), "Manual Dialing"));
    EXPECT_TRUE(ShowedText(LastDialog(68), "10*#,9"));
    // The dial command was already taken while dialog 68 was up, so these are the bytes sent after
    // the connection.
    const Bytes sent = LineBytes();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0xC0, 0x6E, 0x04, 0x01})) << "then the window state";
}

TEST_F(Keypad, AFailedAttemptKeepsTheKeypadOpenWithItsNumber) {
    AnswerNextDial("BUSY\r\n");
    std::string after;
    bool focused = false;
    const LResult r = RunKeypad([&](Hwnd dialog) {
        SetDlgItemText(dialog, kNumber, "5551234");
        Click(dialog, kDial);
        // The click returns only when the attempt is over, so the number and the focus are read as
        // the user finds them after the refusal.
        after = Number(dialog);
        focused = GetFocus() == GetDlgItem(dialog, kNumber);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Link().connected, 0);
    EXPECT_TRUE(ShowedText(LastDialog(70), "BUSY\r\n"));
    EXPECT_EQ(after, "5551234");
    EXPECT_TRUE(focused);
    EXPECT_TRUE(BoxTexts().empty()) << "a refused call is shown only by the connect message";
}

TEST_F(Keypad, AKeyOnAFullNumberReplacesItsLastCharacter) {
    const Bytes* dialled = AnswerNextDial("CONNECT\r\n");
    std::string full;
    RunKeypad([&](Hwnd dialog) {
        SetDlgItemText(dialog, kNumber, "1234567890123456789012345");   // 25, the edit's limit
        // The 25th character, 5, gives way to the 9 and the length stays 25. That 9 is then lost
        // in dialling, which sends only the first 24 characters.
        Click(dialog, 99);
        full = Number(dialog);
        Click(dialog, kDial);
    });
    EXPECT_EQ(full, "1234567890123456789012349");
    EXPECT_EQ(*dialled, Text("ATDT123456789012345678901234\r")) << "at most 24 characters are dialled";
}

TEST_F(Keypad, NothingToDialOrNoPhoneBookIsReported) {
    // No phone-book component where components are looked for.
    std::filesystem::create_directories(scratch_ / "no-components");
    platform::SetComponentDirectory((scratch_ / "no-components").string());
    std::string afterClear;
    const LResult r = RunKeypad([&](Hwnd dialog) {
        // A digit is entered first so that Clear has something to remove.
        Click(dialog, 93);
        Click(dialog, kClear);
        afterClear = Number(dialog);
        // Neither this click nor the phone-book click closes the keypad, so both reports come from
        // one run, in this order.
        Click(dialog, kDial);
        Click(dialog, kPhoneBook);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(afterClear, "");
    EXPECT_EQ(LastDialog(68), nullptr) << "nothing dialled";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot Dial, No Phone Number Supplied",
                                                    "Unable To Locate DialDir.DLL file"}));
    EXPECT_EQ(LineBytes(), Bytes{});
    platform::SetComponentDirectory("");
}

}  // namespace

namespace {

TEST_F(Keypad, AMissingPhoneBookComponentIsNamedWhereItWasLookedFor) {
    std::filesystem::create_directories(scratch_ / "no-components");
    platform::SetComponentDirectory((scratch_ / "no-components").string());
    RunKeypad([&](Hwnd dialog) {
        Click(dialog, kPhoneBook);
        Click(dialog, IDCANCEL);
    });
    // Stops the test here if there is no box, since the next lines index the first one.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Unable To Locate DialDir.DLL file");
    // The short text is fixed, while the detail carries the full path that was tried, with the
    // file name as DIALDIR.so.
    EXPECT_EQ(Boxes()[0].detail, "The phone book component " + (scratch_ / "no-components" / "DIALDIR.so").string() +
                                     " was not found or could not be loaded. Install PC Corvane again; meanwhile "
                                     "type the number on the keypad.");
    platform::SetComponentDirectory("");
}

}  // namespace
