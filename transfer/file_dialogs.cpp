// The file-open and save-as dialogs of the transfer and their filter indices.
#include "transfer/file_dialogs.h"

#include "app/state.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "presentation/dialogs.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace transfer {

namespace {

constexpr std::size_t kFileChars = 128;   // file buffers, terminator included
constexpr std::size_t kFilterChars = 255;

int g_transmitFilter = 1;
int g_receiveFilter = 1;

std::string LoadText(int id, std::size_t chars) {
    std::string text;
    platform::LoadString(app::State().instance, id, text, chars);
    return text;
}

platform::OpenFileName Dialog(platform::Hwnd owner, const std::string& filter, int filterIndex) {
    platform::OpenFileName ofn;
    ofn.owner = owner;
    ofn.title = LoadText(resources::kTransferTitle, kFileChars);
    ofn.filters = platform::SplitFilterString(filter);
    ofn.filterIndex = filterIndex;
    ofn.maxFile = kFileChars;
    ofn.initialDir = platform::GetCurrentDirectory();
    ofn.pathMustExist = true;
    ofn.hideReadOnly = true;
    ofn.hook = presentation::COLORPROC;
    return ofn;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool AskFileToSend(platform::Hwnd owner, std::string& path, std::string& title) {
    platform::OpenFileName ofn = Dialog(owner, LoadText(resources::kTransferFilter, kFilterChars), g_transmitFilter);
    ofn.fileMustExist = true;
    if (!platform::GetOpenFileName(ofn)) return false;
    g_transmitFilter = ofn.filterIndex;
    // The dialog leaves the chosen file's directory as the current one, so the
    // component finds the file by its short name.
    if (const std::string dir = DirectoryOf(ofn.file); !dir.empty()) platform::SetCurrentDirectory(dir);
    path = ofn.file;
    title = ofn.fileTitle;
    return true;
}

bool AskReceiveTarget(platform::Hwnd owner, std::string& path, bool& extended) {
    const std::string filter = LoadText(resources::kTransferFilter, kFilterChars);
    platform::OpenFileName ofn = Dialog(owner, filter, g_receiveFilter);
    ofn.overwritePrompt = true;
    if (!platform::GetSaveFileName(ofn)) return false;
    g_receiveFilter = ofn.filterIndex;
    path = ofn.file;
    extended = path.find('.') == std::string::npos;
    if (extended) path += FilterExtension(filter, ofn.filterIndex);
    return true;
}

std::string FilterExtension(const std::string& filter, int n) {
    if (filter.empty() || n < 1) return std::string();
    const char separator = filter.back();
    std::size_t dot = std::string::npos;
    for (int i = 0; i < n; ++i) {
        dot = filter.find('.', dot == std::string::npos ? 0 : dot + 1);
        if (dot == std::string::npos) return std::string();
    }
    const std::size_t end = filter.find(separator, dot);
    return filter.substr(dot, end == std::string::npos ? std::string::npos : end - dot);
}

void ResetFilterIndices() {
    g_transmitFilter = 1;
    g_receiveFilter = 1;
}

}  // namespace transfer
