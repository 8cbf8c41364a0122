// Files dropped on the main window: one presentation or picture loads as File >
// Load File loads it (the peer is told its name in the same way); anything else gets
// a message that says what can be dropped, and nothing changes.
#include "app/handlers.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window.h"
#include "presentation/commands.h"

namespace app {
namespace {

constexpr const char* kCaption = "Drop A File";
constexpr const char* kWhatLoads = "a presentation (.PRS) or a picture (.BMP, .PCX, .PNG, .JPG, .GIF)";
constexpr const char* kLoadable[] = {".PRS", ".BMP", ".PCX", ".PNG", ".JPG", ".JPEG", ".GIF"};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Loadable(const std::filesystem::path& path) {
    const std::string ext = Upper(path.extension().string());
    for (const char* known : kLoadable)
        if (ext == known) return true;
    return false;
}

// Why the drop cannot be loaded; empty when it can.
std::string Refusal(const std::vector<std::string>& paths) {
    if (paths.empty()) return std::string("Only files on this computer can be dropped here: ") + kWhatLoads + ".";
    if (paths.size() > 1) return std::string("Drop one file at a time: ") + kWhatLoads + ".";
    const std::filesystem::path path(paths.front());
    std::error_code error;
    const std::string name = path.filename().string();
    if (std::filesystem::is_directory(path, error))
        return name + " is a folder. Drop " + kWhatLoads + ".";
    if (!Loadable(path)) return name + " is not a file PC Corvane opens. Drop " + kWhatLoads + ".";
    return {};
}

}  // namespace

void OnDropFiles(platform::Hwnd window, const std::vector<std::string>& paths) {
    // While one of the program's dialogs is up the window takes no commands, dropped or not.
    if (!platform::IsWindowEnabled(window)) return;
    const std::string refusal = Refusal(paths);
    if (!refusal.empty()) {
        platform::MessageBox(window, refusal, kCaption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    presentation::LoadNamedFile(window, paths.front());
}

}  // namespace app
