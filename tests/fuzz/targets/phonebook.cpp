// The phone-book file: the input's first byte chooses what the user does in the
// phone book (cancel; dial, delete or edit the entry it names), the rest is
// Dialdir.qz. The keypad's phone-book key runs the component as the program does;
// an entry dialled at another speed sets the port up again at that speed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "components/dialdir/book_dialogs.h"
#include "harness/program.h"
#include "link/link_internal.h"
#include "platform/dialog.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

enum class Choice { Cancel, Dial, Delete, Edit };

Choice choice = Choice::Cancel;
int entry = 0;

void Select(platform::Hwnd book) {
    const platform::Hwnd list = platform::GetDlgItem(book, dialdir::kEntryList);
    platform::SendMessage(list, platform::LB_SETCURSEL, static_cast<platform::WParam>(entry), 0);
    platform::SendMessage(book, platform::WM_COMMAND, dialdir::kEntryList,
                          platform::MAKELONG(list, platform::LBN_SELCHANGE));
}

void Work(platform::Hwnd book) {
    auto press = [book](platform::WParam id) {
        if (platform::IsWindow(book)) platform::SendMessage(book, platform::WM_COMMAND, id, 0);
    };
    switch (choice) {
        case Choice::Cancel:
            break;
        case Choice::Dial:
            Select(book);
            press(platform::IDOK);
            break;
        case Choice::Delete:
            Select(book);
            platform::testing::QueueMessageBoxAnswer(platform::IDYES);
            press(dialdir::kDeleteButton);
            break;
        case Choice::Edit:
            Select(book);
            platform::testing::QueueDialogAction(dialdir::kEntryDialog, [](platform::Hwnd editor) {
                platform::SendMessage(editor, platform::WM_COMMAND, platform::IDOK, 0);
            });
            press(dialdir::kEditButton);
            press(platform::IDOK);
            break;
    }
    press(platform::IDCANCEL);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const platform::Hwnd mainWindow = fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    choice = static_cast<Choice>(data[0] & 3);
    entry = data[0] >> 2;
    fuzzing::WriteScratchFile("Dialdir.qz", std::span(data + 1, size - 1));
    platform::testing::QueueDialogAction(dialdir::kBookDialog, Work);
    char number[26] = "";
    char label[30] = "";
    std::uint16_t speed = 0;
    line::PickFromPhoneBook(mainWindow, number, label, speed);
    for (const char* name : {"Dialdir.qz", "Dialdir.qz.bak", "Dialdir.qz.tmp"}) fuzzing::RemoveScratchFile(name);
    return 0;
}
