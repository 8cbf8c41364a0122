// The file-open and save-as dialogs of the transfer and the filters they open on.
#include "transfer/file_dialogs.h"

#include <algorithm>
#include <cctype>

#include "app/state.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "presentation/dialogs.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace transfer {

namespace {

constexpr std::size_t kTitleChars = 128;
constexpr std::size_t kFilterChars = 255;

int g_transmitFilter = 1;

std::string LoadText(int id, std::size_t chars) {
    std::string text;
    platform::LoadString(app::State().instance, id, text, chars);
    return text;
}

platform::OpenFileName Dialog(platform::Hwnd owner, const std::string& filter, int filterIndex) {
    platform::OpenFileName ofn;
    ofn.owner = owner;
    ofn.title = LoadText(resources::kTransferTitle, kTitleChars);
    ofn.filters = platform::SplitFilterString(filter);
    ofn.filterIndex = filterIndex;
    ofn.maxFile = 0;   // a path of any length: the path is not a byte-exact interface
    ofn.initialDir = platform::GetCurrentDirectory();
    ofn.pathMustExist = true;
    ofn.hideReadOnly = true;
    ofn.hook = presentation::COLORPROC;
    return ofn;
}

// The extension of a file name with its dot; empty when it has none.
std::string ExtensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    const auto cut = name.find_last_of("/\\:");
    if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return std::string();
    return name.substr(dot);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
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

bool AskReceiveTarget(platform::Hwnd owner, const std::string& offeredName, std::string& path, bool& extended) {
    const std::string filter = LoadText(resources::kTransferFilter, kFilterChars);
    // The file keeps what it holds wherever it goes: the dialog offers the filter of
    // its kind (a bitmap is not saved under the presentation filter).
    const int offeredFilter = FilterTakingName(platform::SplitFilterString(filter), offeredName);
    platform::OpenFileName ofn = Dialog(owner, filter, offeredFilter > 0 ? offeredFilter : 1);
    ofn.overwritePrompt = true;
    if (!platform::GetSaveFileName(ofn)) return false;
    path = ofn.file;
    extended = false;
    if (path.find('.') != std::string::npos) return true;
    std::string extension = FilterExtension(filter, ofn.filterIndex);
    // "All Files" has no extension of its own: a name never ends in ".*".
    if (extension.find('*') != std::string::npos) extension = ExtensionOf(offeredName);
    path += extension;
    extended = !extension.empty();
    return true;
}

int FilterTakingName(const std::vector<std::pair<std::string, std::string>>& filters, const std::string& name) {
    const std::string extension = ExtensionOf(name);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const std::string& pattern = filters[i].second;
        if (pattern == "*.*") return static_cast<int>(i + 1);
        if (!extension.empty() && pattern.size() > 1 && pattern[0] == '*' && SameIgnoringCase(pattern.substr(1), extension))
            return static_cast<int>(i + 1);
    }
    return 0;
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

void ResetFilterIndices() { g_transmitFilter = 1; }

}  // namespace transfer
