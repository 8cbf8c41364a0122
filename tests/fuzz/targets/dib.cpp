// DIB decoding and drawing: the input is a packed DIB, handed to the main window
// as the picture component's result is (ShowImage of kind 2), then repainted,
// scrolled both ways, made into a thumbnail and released again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/state.h"
#include "harness/program.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/slide_selection.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::Hwnd window = fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    app::AppState& s = app::State();

    const platform::Hglobal picture = platform::GlobalAlloc(platform::GHND, size);
    if (platform::GlobalLockGuard lock(picture); lock && size) std::memcpy(lock.get(), data, size);
    s.loadedPicture = picture;
    if (presentation::ShowImage(window, 0, 0, "", 2)) {
        s.imageShown = true;
        s.mediaKind = app::MediaKind::Picture;
        platform::InvalidateRect(window, nullptr, true);
        platform::testing::ProcessPendingMessages();
        for (const int bar : {platform::SB_HORZ, platform::SB_VERT}) {
            presentation::ScrollView(window, bar, 0, platform::SB_PAGEDOWN);
            presentation::ScrollView(window, bar, 32767, platform::SB_THUMBPOSITION);
            presentation::ScrollView(window, bar, 0, platform::SB_LINEUP);
        }
        platform::testing::ProcessPendingMessages();
        presentation::ReleaseShownImage(window, 0, 2);
        s.imageShown = false;
    }
    if (const platform::Hbitmap thumbnail = presentation::MakeThumbnail({data, size})) {
        platform::DeleteObject(thumbnail);
    }
    return 0;
}
