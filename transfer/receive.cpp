// Receiving the file the peer offers: where it goes (the overwrite question, the
// save-as dialog), then the component's "FT_Receive"; a transfer that did not
// complete leaves no file behind.
#include <cstring>
#include <filesystem>
#include <string>

#include "app/state.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "protocol/packet_decode.h"
#include "resources/resources.h"
#include "transfer/component.h"
#include "transfer/file_dialogs.h"
#include "transfer/transfer.h"

namespace transfer {

namespace {

constexpr app::ErrorCode kReceiveEntryMissing = 49;
constexpr const char* kExistsText = "\nAlready Exists.\nOverwrite Existing File?";

std::string NameAndExtension(const std::string& path) {
    const auto cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Asks the user where the file goes instead of the existing one; empty: nowhere.
// The save-as dialog itself asks about a chosen name that exists; only a name it
// did not see, extended by the filter's extension, is asked about here.
std::string OtherTarget(platform::Hwnd mainWindow, const std::string& offeredName) {
    std::string target;
    bool extended = false;
    if (!AskReceiveTarget(mainWindow, offeredName, target, extended)) return std::string();
    if (extended && platform::FileExists(target)) {
        std::string title;
        platform::LoadString(app::State().instance, resources::kTransferTitle, title, 128);
        const int answer = platform::MessageBox(mainWindow, target + kExistsText, title,
                                                platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
        if (answer != platform::IDYES) return std::string();
    }
    return target;
}

// Removes what a transfer that did not complete left at the target (never a directory).
void RemovePartialFile(const std::string& target) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(target, error);
    if (error || std::filesystem::is_directory(status)) return;
    std::filesystem::remove(target, error);
}

}  // namespace

void ReceiveFile(platform::Hwnd mainWindow, const std::string& name) {
    // Only a bare name resolves in the current directory; anything else is not taken.
    if (!protocol::IsBareFileName(name)) return;
    TransferComponent component("FT_Receive", kReceiveEntryMissing);
    if (!component) return;
    std::string target = name;
    if (platform::FileExists(target)) {
        const int answer = platform::MessageBox(mainWindow, name + kExistsText, "Transfer File Exists",
                                                platform::MB_YESNOCANCEL);
        if (answer == platform::IDNO) {
            target = OtherTarget(mainWindow, name);
        } else if (answer != platform::IDYES) {
            return;
        }
    }
    if (target.empty()) return;
    const std::string targetName = NameAndExtension(target);
    const std::int16_t result = component.call(mainWindow, target.c_str(), targetName.c_str());
    if (result != 0) RemovePartialFile(target);
    ReportTransferResult(result, TransferSubject{false, target});
}

std::optional<std::string> OfferedName(platform::LParam payload) {
    const auto block = static_cast<platform::Hglobal>(payload);
    platform::GlobalLockGuard lock(block);
    if (!lock) return std::nullopt;
    const char* text = lock.get<char>();
    const std::size_t size = platform::GlobalSize(block);
    return std::string(text, strnlen(text, size));
}

}  // namespace transfer
