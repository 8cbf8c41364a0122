// The title window: reads the title picture, shows it through the slide display
// routine (so its palette becomes the program's current palette) and holds it
// on the screen for six seconds.
#include "toolbox/title.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/display.h"

namespace toolbox {

namespace {

constexpr int kTitleClassString = 8;
constexpr int kTitlePictureString = 9;
constexpr std::size_t kNameChars = 128;
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint16_t kBitmapSignature = 19778;   // "BM"
constexpr std::uint32_t kShowMs = 6000;
constexpr int kViewWord = 0;   // the SlideView of the shown picture

// The name without an extension (drive, directory and name kept).
std::string WithoutExtension(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\:");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

platform::Hglobal ReadOpenBitmap(platform::File& file) {
    const std::uint64_t length = file.size();
    std::uint8_t header[kFileHeaderBytes];
    if (length < kFileHeaderBytes || file.read(header, sizeof header) != static_cast<long long>(sizeof header)) {
        return 0;
    }
    if (static_cast<std::uint16_t>(header[0] | (header[1] << 8)) != kBitmapSignature) return 0;
    const std::uint64_t bytes = length - kFileHeaderBytes;
    if (bytes == 0) return 0;   // a file header alone holds no picture
    if (bytes > platform::kMaxPictureBytes) return 0;
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, static_cast<std::size_t>(bytes));
    if (!block) return 0;
    long long got = -1;
    if (platform::GlobalLockGuard lock(block); lock) got = file.read(lock.get(), static_cast<std::size_t>(bytes));
    if (got != static_cast<long long>(bytes)) {
        platform::GlobalFree(block);
        return 0;
    }
    return block;
}

// Drops the view in window word 0 and its bitmap. The window's scroll bars stay as
// the view left them: taking them away now would uncover strips the picture no
// longer covers, and the window shows what it holds until it goes.
void ReleaseView(platform::Hwnd window) {
    const platform::Hglobal viewBlock = platform::GetWindowWord(window, kViewWord);
    if (!viewBlock) return;
    platform::SetWindowWord(window, kViewWord, 0);
    if (platform::GlobalLockGuard lock(viewBlock); lock) {
        const auto* view = lock.get<presentation::SlideView>();
        if (view->bitmap) platform::DeleteObject(view->bitmap);
    }
    platform::GlobalFree(viewBlock);
}

void OnCreate(platform::Hwnd window) {
    std::string name;
    platform::LoadString(0, kTitlePictureString, name, kNameChars);
    const platform::Hglobal picture = ReadBitmapFile(name);
    // Without a picture nothing is shown and there is no wait; the creator destroys the window.
    if (!picture) return;

    platform::ShowWindow(window, platform::SW_SHOW);
    platform::SetCapture(window);
    presentation::BuildSlideView(window, picture, WithoutExtension(name));
    // The pixels stay on the screen; the view and the picture block go, the palette stays.
    ReleaseView(window);
    platform::GlobalFree(picture);

    const std::uint32_t start = platform::GetTickCount();
    // A busy wait that handles no messages: the picture stays, the program does nothing else.
    for (std::uint32_t waited = 0; waited < kShowMs; waited = platform::GetTickCount() - start) {
        platform::HoldTicks(kShowMs - waited);
    }
    platform::ReleaseCapture();
}

}  // namespace

platform::Hglobal ReadBitmapFile(const std::string& name) {
    const platform::Hcursor previous = platform::SetCursor(platform::LoadCursor(0, platform::IDC_WAIT));
    platform::Hglobal block = 0;
    if (const auto path = platform::SearchFile(name)) {
        platform::File file;
        if (file.open(*path, false)) block = ReadOpenBitmap(file);
    }
    platform::SetCursor(previous ? previous : platform::LoadCursor(0, platform::IDC_ARROW));
    return block;
}

platform::LResult TITLE(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                        platform::LParam lParam) {
    if (msg == platform::WM_CREATE) {
        OnCreate(window);
        return 0;
    }
    return platform::DefWindowProc(window, msg, wParam, lParam);
}

bool RegisterTitleClass(platform::Hinstance instance) {
    platform::WndClass wc;
    if (platform::LoadString(instance, kTitleClassString, wc.className, 40) == 0) return false;
    wc.proc = TITLE;
    wc.wndExtra = 2;
    wc.instance = instance;
    wc.cursor = platform::LoadCursor(0, platform::IDC_ARROW);
    wc.background = platform::GetStockObject(platform::WHITE_BRUSH);
    return platform::RegisterClass(wc);
}

void ShowTitleWindow(platform::Hinstance instance) {
    std::string className;
    platform::LoadString(instance, kTitleClassString, className, 40);
    const platform::Hwnd window = platform::CreateWindow(className, "", platform::WS_POPUP | platform::WS_DLGFRAME,
                                                         150, 130, 330, 210, 0, 0, instance);
    if (window && platform::IsWindow(window)) platform::DestroyWindow(window);
}

}  // namespace toolbox
