// The settings files: the input is KRVN.INI, then a zero byte, then the rest of
// MODEMS.INI (its [Devices] keep every port on an in-memory line). The program
// starts from them (placement, toolbox, tools, port, speed and modem type, with the
// modem initialised when the type has an init string), Communications Setup lists
// the modem types and reads each one chosen, and the program closes, writing both
// and freeing everything it held.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness/program.h"
#include "platform/dialog.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

constexpr int kCommSetupDialog = 65;
constexpr int kTypeList = 120;
constexpr platform::WParam kInitialize = 121;

// Chooses every modem type in turn, initialises the last one and cancels.
void ChooseEveryType(platform::Hwnd dialog) {
    const platform::Hwnd list = platform::GetDlgItem(dialog, kTypeList);
    const auto count = list ? platform::SendMessage(list, platform::CB_GETCOUNT, 0, 0) : 0;
    for (platform::LResult i = 0; i < count && i < 64; ++i) {
        platform::SendMessage(list, platform::CB_SETCURSEL, static_cast<platform::WParam>(i), 0);
        platform::SendMessage(dialog, platform::WM_COMMAND, kTypeList,
                              platform::MAKELONG(list, platform::CBN_SELCHANGE));
    }
    if (count > 0) platform::SendMessage(dialog, platform::WM_COMMAND, kInitialize, 0);
    if (platform::IsWindow(dialog)) platform::SendMessage(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::BlocksBalanced balanced;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    fuzzing::WriteScratchFile("KRVN.INI", input.substr(0, split));
    fuzzing::WriteModemsIni(split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));
    fuzzing::Program();
    platform::testing::QueueDialogAction(kCommSetupDialog, ChooseEveryType);
    fuzzing::Command(23);
    fuzzing::EndProgram();
    return 0;
}
