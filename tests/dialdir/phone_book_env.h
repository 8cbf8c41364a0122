// The running program with a Hayes modem on an in-memory line, the phone-book
// component DIALDIR.so from the build beside the tests, and readers and writers
// of the data file "Dialdir.qz" in the program's current directory.
#pragma once

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "components/dialdir/book_dialogs.h"
#include "link/link_env.h"
#include "platform/module.h"

namespace phonetest {

using linktest::Bytes;
using linktest::Text;
using namespace platform;

inline constexpr const char* kHeader = "PC Corvane Phone Book\t1\n";
inline constexpr int kKeypad = 69;
inline constexpr int kDialling = 68;
inline constexpr std::uint16_t kPhoneBookKey = 87;

// Driving the Phone Book and its entry editor.
inline void Click(Hwnd dialog, std::uint16_t id, std::uint16_t notification = BN_CLICKED) {
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(GetDlgItem(dialog, id), notification));
}
inline int Count(Hwnd book) {
    return static_cast<int>(SendDlgItemMessage(book, dialdir::kEntryList, LB_GETCOUNT, 0, 0));
}
inline void Choose(Hwnd book, int index) {
    SendDlgItemMessage(book, dialdir::kEntryList, LB_SETCURSEL, static_cast<WParam>(index), 0);
    Click(book, dialdir::kEntryList, LBN_SELCHANGE);
}
// Fills the entry editor and accepts it.
inline void FillEntry(Hwnd editor, const std::string& name, const std::string& number, int speed) {
    SetDlgItemText(editor, dialdir::kNameEdit, name);
    SetDlgItemText(editor, dialdir::kNumberEdit, number);
    SendDlgItemMessage(editor, dialdir::kSpeedList, CB_SETCURSEL, static_cast<WParam>(speed), 0);
    Click(editor, IDOK);
}

class PhoneBookEnv : public linktest::LinkEnv {
protected:
    void SetUp() override {
        LinkEnv::SetUp();
        platform::SetComponentDirectory(KRVN_BINARY_DIR "/bin");
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=2400\n"
                                    "[Modems]\nDefault Modem=Hayes\nDefault Init=ATZ\nDefault Prefix=ATDT\n");
        ModemAnswersOk();
        Start();
        LineBytes();
        platform::testing::ClearModalRecords();
    }
    void TearDown() override {
        LinkEnv::TearDown();
        platform::SetComponentDirectory("");
    }

    // The modem's answer to the next initialisation.
    void ModemAnswersOk() { platform::testing::MemoryPortFeed(kLineName, Text("ATZ\r\r\nOK\r\n")); }

    void WriteBook(const std::string& entries) { WriteFile("Dialdir.qz", kHeader + entries); }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(scratch_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Book() const { return ReadText("Dialdir.qz"); }

    // Opens the keypad (command 84), presses its phone-book key and lets `book`
    // drive the Phone Book; the keypad is then left to the test seam (cancelled
    // unless a link came up). The Phone Book's result, or nothing when it never ran.
    // failAllocations: memory blocks refused from the moment the key is pressed.
    std::optional<LResult> PickFromKeypad(std::function<void(Hwnd)> book, int failAllocations = 0) {
        if (book) platform::testing::QueueDialogAction(dialdir::kBookDialog, std::move(book));
        platform::testing::QueueDialogAction(kKeypad, [failAllocations](Hwnd keypad) {
            if (failAllocations) platform::testing::FailNextAllocations(failAllocations);
            Click(keypad, kPhoneBookKey);
        });
        Command(84);
        const auto* shown = LastDialog(dialdir::kBookDialog);
        if (!shown) return std::nullopt;
        return shown->result;
    }

    // The modem's answer to the next dial; the dial command is kept in dialled_.
    void AnswerNextDial(const std::string& response) {
        dialled_.clear();
        platform::testing::QueueDialogAction(kDialling, [this, response](Hwnd) {
            dialled_ = LineBytes();
            platform::testing::MemoryPortFeed(kLineName, Text(response));
            Seconds(1);
        });
    }

    Bytes dialled_;
};

}  // namespace phonetest
