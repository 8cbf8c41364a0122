// The .PRS reader: the input is a presentation file, loaded through File > Load
// File, paged through (next, next, previous), shown in the slide selection window
// (every slide's thumbnail; the last one chosen and shown), and closed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/state.h"
#include "harness/program.h"
#include "platform/dialog.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

constexpr int kSelectionDialog = 50;
constexpr platform::WParam kSlideList = 100;
constexpr platform::WParam kLoadSlide = 110;

// In the selection window: highlight the last slide and load it.
void ChooseLastSlide(platform::Hwnd dialog) {
    const platform::Hwnd list = platform::GetDlgItem(dialog, static_cast<int>(kSlideList));
    const auto count = list ? platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0) : 0;
    if (count > 0) {
        platform::SendMessage(list, platform::LB_SETCURSEL, static_cast<platform::WParam>(count - 1), 0);
        platform::SendMessage(dialog, platform::WM_COMMAND, kSlideList,
                              platform::MAKELONG(list, platform::LBN_SELCHANGE));
    }
    platform::SendMessage(dialog, platform::WM_COMMAND, kLoadSlide, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    fuzzing::WriteScratchFile("FUZZ.PRS", std::span(data, size));
    fuzzing::LoadFile("FUZZ.PRS");
    if (app::State().presentation.loaded) {
        fuzzing::Command(12);
        fuzzing::Command(12);
        fuzzing::Command(10);
        platform::testing::QueueDialogAction(kSelectionDialog, ChooseLastSlide);
        fuzzing::Command(14);
        platform::testing::ProcessPendingMessages();
        fuzzing::Command(20);
    }
    return 0;
}
