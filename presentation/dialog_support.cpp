// The light-grey look of the presentation dialogs, the wait dialogs, and the
// file-open dialog of Load File.
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/dialogs.h"

namespace presentation {

namespace {

constexpr int kLoadFileTitle = 5;
constexpr int kLoadFileFilter = 11;
constexpr std::size_t kTitleChars = 29;     // a 30-byte buffer

// After the string table's filters: the other picture forms the picture reader takes,
// every form at once, and all files.
const std::vector<std::pair<std::string, std::string>> kFurtherFilters = {
    {"PNG Files", "*.png"},
    {"JPEG Files", "*.jpg;*.jpeg"},
    {"GIF Files", "*.gif"},
    {"All Presentations and Pictures", "*.prs;*.bmp;*.pcx;*.png;*.jpg;*.jpeg;*.gif"},
    {"All Files", "*"},
};

// The filter the user last chose, remembered for the run (0 at the first call).
int g_filterIndex = 0;

}  // namespace

platform::LResult WAIT(platform::Hwnd, platform::Message msg, platform::WParam wParam, platform::LParam lParam) {
    switch (msg) {
        case platform::WM_INITDIALOG: return 1;
        case platform::WM_CTLCOLOR: return app::LightGreyColours(wParam, lParam);
        default: return 0;
    }
}

platform::Hwnd OpenWaitDialog(platform::Hwnd owner, int templateId) {
    const platform::Hwnd dialog = platform::CreateDialogParam(app::State().instance, templateId, owner, WAIT, 0);
    // Shown at once: the file is read before any message is handled again.
    if (dialog) platform::UpdateWindow(dialog);
    return dialog;
}

void CloseWaitDialog(platform::Hwnd dialog) {
    if (dialog && platform::IsWindow(dialog)) platform::DestroyWindow(dialog);
}

platform::LResult COLORPROC(platform::Hwnd, platform::Message msg, platform::WParam wParam, platform::LParam lParam) {
    return msg == platform::WM_CTLCOLOR ? app::LightGreyColours(wParam, lParam) : 0;
}

bool AskFileToLoad(std::string& path) {
    const app::AppState& s = app::State();
    platform::OpenFileName ofn;
    ofn.owner = s.mainWindow;
    platform::LoadString(s.instance, kLoadFileTitle, ofn.title, kTitleChars);
    std::string filter;
    platform::LoadString(s.instance, kLoadFileFilter, filter);
    ofn.filters = platform::SplitFilterString(filter);
    ofn.extraFilters = kFurtherFilters;
    ofn.filterIndex = g_filterIndex;
    // The chosen path is kept whole, however deep: it is no fixed buffer of an interface.
    ofn.maxFile = 0;
    ofn.initialDir = platform::GetCurrentDirectory();
    ofn.hideReadOnly = true;
    ofn.pathMustExist = true;
    ofn.fileMustExist = true;
    ofn.hook = COLORPROC;
    if (!platform::GetOpenFileName(ofn)) return false;
    g_filterIndex = ofn.filterIndex;
    path = ofn.file;
    return true;
}

}  // namespace presentation
