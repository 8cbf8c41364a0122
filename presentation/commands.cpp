// The commands that change what the main window shows: previous and next slide,
// select and show slide, load a file, close the show, and their twins from the peer.
#include "presentation/commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "annotation/strokes.h"
#include "app/errors.h"
#include "app/handlers.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/dialogs.h"
#include "presentation/load_details.h"
#include "presentation/display.h"
#include "presentation/presentation_file.h"
#include "presentation/slide_selection.h"
#include "protocol/peer_packets.h"

namespace presentation {

namespace {

constexpr platform::WParam kPreviousSlide = 10;
constexpr platform::WParam kNextSlide = 12;
constexpr platform::WParam kSelectSlide = 14;
constexpr platform::WParam kShowSlide = 16;
constexpr platform::WParam kLoadFile = 18;
constexpr platform::WParam kCloseShow = 20;
constexpr platform::WParam kPeerLoadFile = 74;
constexpr platform::WParam kPeerNextSlide = 75;
constexpr platform::WParam kPeerPreviousSlide = 76;
constexpr platform::WParam kPeerShowSlide = 77;
constexpr platform::WParam kPeerCloseShow = 83;

constexpr std::uint16_t kPacketPrevious = 10;
constexpr std::uint16_t kPacketNext = 12;
constexpr std::uint16_t kPacketSlide = 14;
constexpr std::uint16_t kPacketLoad = 18;
constexpr std::uint16_t kPacketClose = 83;

constexpr int kMainTitleString = 2;
constexpr int kPictureComponentString = 12;
constexpr std::size_t kComponentNameChars = 14;

using LoadMediaEntry = std::int16_t (*)(platform::Hwnd, const char*, const char*, platform::Hglobal*);

app::AppState& S() { return app::State(); }
bool Connected() { return S().linkConfig.connected != 0; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The extension of the path's file-name part, with its dot; empty when there is none.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\:");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos || dot < nameStart) ? std::string() : path.substr(dot);
}

// The slide index in a twin's block; nothing when it is unreadable or outside the
// local presentation (the peer's copy may hold more slides than this one).
std::optional<std::uint16_t> PeerIndex(platform::LParam lParam) {
    const auto block = static_cast<platform::Hglobal>(lParam);
    platform::GlobalLockGuard lock(block);
    if (!lock || platform::GlobalSize(block) < sizeof(std::uint16_t)) return std::nullopt;
    const std::uint16_t index = *lock.get<std::uint16_t>();
    if (index >= S().presentation.slideCount) return std::nullopt;
    return index;
}

// The file name in the peer's block: a bare name, cut at its terminator or the block.
std::optional<std::string> PeerName(platform::LParam lParam) {
    const auto block = static_cast<platform::Hglobal>(lParam);
    platform::GlobalLockGuard lock(block);
    if (!lock) return std::nullopt;
    const char* text = lock.get<char>();
    const std::size_t size = platform::GlobalSize(block);
    std::string name(text, std::find(text, text + size, '\0'));
    // Only a name of the peer's own places: nothing with a directory, a drive or "..".
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

void ReleaseImage(platform::Hwnd window) {
    app::AppState& s = S();
    if (!s.imageShown) return;
    ReleaseShownImage(window, s.presentation.currentSlide, static_cast<int>(s.mediaKind));
    app::RedrawMainWindow();
    s.imageShown = false;
}

void ReleaseStrokes() {
    if (!S().strokeBlock) return;
    annotation::DiscardStrokes();
    app::RedrawMainWindow();
}

// The shown image, then the strokes on it.
void ReleaseView(platform::Hwnd window) {
    ReleaseImage(window);
    ReleaseStrokes();
}

// Loads the current slide's pixels and shows it; sendCode (when not 0) goes to the
// peer between loading and showing, so the peer hears only of a slide that loaded.
void ShowCurrentSlide(platform::Hwnd window, std::uint16_t sendCode) {
    app::AppState& s = S();
    Presentation& p = s.presentation;
    app::SetBusyCursor(true);
    // Not while a modal dialog has disabled the main window (a peer's command handled
    // in its nested loop): the dialog stays in front and keeps the keyboard.
    if (platform::IsWindowEnabled(window)) platform::SetActiveWindow(window);
    std::string name;
    s.imageShown = LoadSlideBits(p.currentSlide, &name) == 1;
    if (s.imageShown) {
        if (sendCode && Connected()) protocol::SendPeerPacket(sendCode, {}, static_cast<std::int16_t>(p.currentSlide));
        // A slide is shown now, also when a picture was shown before it.
        s.mediaKind = app::MediaKind::Slide;
        if (!ShowImage(window, p.currentSlide, p.slideCount, name, 1)) {
            // Nothing is shown: the slide's pixels are not kept for a view that does not exist.
            DropSlideBits(p.currentSlide);
            s.imageShown = false;
            app::ReportError(14);
        }
    } else {
        app::ReportError(15);
    }
    app::SetBusyCursor(false);
    app::TakeFocus(window);
}

void PreviousOrNext(platform::Hwnd window, platform::WParam id, platform::LParam lParam) {
    Presentation& p = S().presentation;
    if (!p.loaded || p.slideCount == 0) return;
    std::optional<std::uint16_t> peerIndex;
    if (id == kPeerNextSlide || id == kPeerPreviousSlide) {
        peerIndex = PeerIndex(lParam);
        if (!peerIndex) return;
    }
    ReleaseImage(window);
    ReleaseStrokes();
    if (id == kPreviousSlide) {
        if (p.currentSlide > 0) --p.currentSlide;
    } else if (id == kNextSlide) {
        p.currentSlide = p.currentSlide + 1 < p.slideCount ? p.currentSlide + 1 : 0;
    } else {
        p.currentSlide = *peerIndex;
    }
    const std::uint16_t send = id == kPreviousSlide ? kPacketPrevious : id == kNextSlide ? kPacketNext : 0;
    ShowCurrentSlide(window, send);
}

void ShowSlide(platform::Hwnd window, platform::WParam id, platform::LParam lParam) {
    Presentation& p = S().presentation;
    if (!p.isOpen() || p.slideCount == 0) return;
    if (id == kPeerShowSlide) {
        const std::optional<std::uint16_t> index = PeerIndex(lParam);
        if (!index) return;
        // The shown slide is released before the index moves, so that its own pixels are dropped.
        ReleaseImage(window);
        ReleaseStrokes();
        p.currentSlide = *index;
    } else if (Connected()) {
        protocol::SendPeerPacket(kPacketSlide, {}, static_cast<std::int16_t>(p.currentSlide));
    }
    if (p.currentSlide >= p.slideCount) return;
    ShowCurrentSlide(window, 0);
}

void SelectSlide(platform::Hwnd window) {
    app::AppState& s = S();
    app::HideToolbox();
    if (ChooseSlide(window, s.instance) == 1) {
        ReleaseImage(window);
        ReleaseStrokes();
        if (Connected()) {
            protocol::SendPeerPacket(kPacketSlide, {}, static_cast<std::int16_t>(s.presentation.currentSlide));
        }
        platform::SendMessage(window, platform::WM_COMMAND, kShowSlide, s.presentation.currentSlide);
    }
    app::ShowToolboxIfWanted();
    app::TakeFocus(window);
}

void ClosePresentationState() {
    Presentation& p = S().presentation;
    ClosePresentation();
    p.slideCount = 0;
    p.currentSlide = 0;
    p.loaded = false;
}

LoadAsked AskedBy(platform::WParam id) { return id == kLoadFile ? LoadAsked::ByUser : LoadAsked::ByPeer; }

void LoadPresentation(platform::Hwnd window, platform::WParam id, std::string path) {
    app::AppState& s = S();
    Presentation& p = s.presentation;
    // The previous presentation is closed even when the new one then fails to load.
    if (p.slideTable || p.isOpen()) ClosePresentationState();
    const platform::Hwnd wait = OpenWaitDialog(window, kPresentationWaitDialog);
    // A file without slides opens but has nothing to show: it counts as a failed load.
    if (OpenPresentation(path) != 0 || p.slideCount == 0) {
        if (p.isOpen()) ClosePresentationState();
        app::ReportError(0, UnreadableFileDetail(path, "presentation", AskedBy(id)));
        if (s.loadedPicture) platform::GlobalFree(s.loadedPicture);
        s.loadedPicture = 0;
        CloseWaitDialog(wait);
        return;
    }
    s.mediaKind = app::MediaKind::Slide;
    p.loaded = true;
    if (id == kLoadFile && Connected()) {
        protocol::PacketData data;
        data.path = &path;
        protocol::SendPeerPacket(kPacketLoad, data);
    }
    platform::SetWindowText(window, "Presentation - " + path);
    ShowCurrentSlide(window, 0);
    CloseWaitDialog(wait);
}

void LoadPicture(platform::Hwnd window, platform::WParam id, std::string path, const std::string& ext) {
    app::AppState& s = S();
    const platform::Hwnd wait = SameIgnoringCase(ext, ".BMP")   ? OpenWaitDialog(window, kBmpWaitDialog)
                                : SameIgnoringCase(ext, ".PCX") ? OpenWaitDialog(window, kPcxWaitDialog)
                                                                : 0;
    std::string component;
    platform::LoadString(s.instance, kPictureComponentString, component, kComponentNameChars);
    const platform::Hmodule module = platform::LoadLibrary(component);
    if (!module) {
        CloseWaitDialog(wait);
        return;   // a missing component is not reported
    }
    const auto loadMedia = reinterpret_cast<LoadMediaEntry>(platform::GetProcAddress(module, "LoadMedia"));
    if (!loadMedia) {
        app::ReportError(20, PictureComponentDetail(component));
        CloseWaitDialog(wait);
        platform::FreeLibrary(module);
        return;
    }
    if (s.loadedPicture) platform::GlobalFree(s.loadedPicture);
    s.loadedPicture = 0;
    const std::int16_t result = loadMedia(window, path.c_str(), ext.c_str(), &s.loadedPicture);
    CloseWaitDialog(wait);
    switch (result) {
        case 1:
            // Only a picture that loaded takes the place of what was shown.
            ReleaseView(window);
            s.mediaKind = app::MediaKind::Picture;
            if (id == kLoadFile && Connected()) {
                protocol::PacketData data;
                data.path = &path;
                protocol::SendPeerPacket(kPacketLoad, data);
            }
            platform::SetWindowText(window, "Image - " + path);
            if (ShowImage(window, 0, 0, std::string(), 2)) {
                s.imageShown = true;
            } else {
                app::ReportError(14);
            }
            break;
        case -1: app::ReportError(1, UnreadableFileDetail(path, "BMP picture", AskedBy(id))); break;
        case -2: app::ReportError(2, UnreadableFileDetail(path, "PCX picture", AskedBy(id))); break;
        case -3: app::ReportError(19, UnsupportedFileDetail(path, AskedBy(id))); break;
        default: break;
    }
    // Whatever the component left behind without success is not shown later.
    if (result != 1 && s.loadedPicture) {
        platform::GlobalFree(s.loadedPicture);
        s.loadedPicture = 0;
    }
    platform::FreeLibrary(module);
}

// named: the path a local load takes instead of asking the file dialog.
void LoadFile(platform::Hwnd window, platform::WParam id, platform::LParam lParam,
              const std::string* named = nullptr) {
    app::HideToolbox();
    std::string path;
    bool chosen = false;
    if (id == kLoadFile && named) {
        path = *named;
        chosen = true;
    } else if (id == kLoadFile) {
        chosen = AskFileToLoad(path);
    } else if (auto name = PeerName(lParam)) {
        path = *name;
        chosen = true;
    }
    if (chosen) {
        const std::string ext = ExtensionOf(path);
        if (SameIgnoringCase(ext, ".PRS")) {
            // The presentation shown goes first: it is closed even if the new one fails.
            ReleaseView(window);
            LoadPresentation(window, id, path);
        } else {
            // What is shown stays until a picture has loaded, so a picture that fails
            // leaves the slide, its strokes and its title, as the peer still has them.
            LoadPicture(window, id, path, ext);
        }
    }
    app::ShowToolboxIfWanted();
    app::TakeFocus(window);
}

void CloseShow(platform::Hwnd window, platform::WParam id) {
    app::AppState& s = S();
    if (!s.presentation.isOpen()) {
        app::ReportError(27);
        return;
    }
    if (s.strokeBlock) annotation::DiscardStrokes();
    if (s.imageShown) {
        s.imageShown = false;
        ReleaseShownImage(window, s.presentation.currentSlide, static_cast<int>(s.mediaKind));
    }
    app::RedrawMainWindow();
    ClosePresentationState();
    app::TakeFocus(window);
    std::string title;
    platform::LoadString(s.instance, kMainTitleString, title);
    platform::SetWindowText(window, title);
    if (id == kCloseShow && Connected()) protocol::SendPeerPacket(kPacketClose);
}

}  // namespace

bool HandleCommand(platform::Hwnd mainWindow, platform::WParam id, platform::LParam lParam) {
    switch (id) {
        case kPreviousSlide:
        case kNextSlide:
        case kPeerNextSlide:
        case kPeerPreviousSlide:
            PreviousOrNext(mainWindow, id, lParam);
            return true;
        case kSelectSlide:
            SelectSlide(mainWindow);
            return true;
        case kShowSlide:
        case kPeerShowSlide:
            ShowSlide(mainWindow, id, lParam);
            return true;
        case kLoadFile:
        case kPeerLoadFile:
            LoadFile(mainWindow, id, lParam);
            return true;
        case kCloseShow:
        case kPeerCloseShow:
            CloseShow(mainWindow, id);
            return true;
        default:
            return false;
    }
}

void LoadNamedFile(platform::Hwnd mainWindow, const std::string& path) {
    LoadFile(mainWindow, kLoadFile, 0, &path);
}

}  // namespace presentation
