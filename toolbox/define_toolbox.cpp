// Define Toolbox (dialog 60): the user-defined toolbox's commands picked with
// check boxes, in the order they are checked, its orientation, and the preview
// toolbox that follows every pick while "Preview &Menu" is checked.
#include <algorithm>

#include "app/shell.h"
#include "app/errors.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "toolbox/configuration.h"
#include "toolbox/toolbox.h"
#include "toolbox/toolbox_list.h"

namespace toolbox {
namespace {

constexpr app::ErrorCode kNoMemoryForList = 25;
constexpr app::ErrorCode kCannotAccessList = 26;
constexpr int kPicture = 32;   // the pictures beside the boxes are 32 x 32

// What the preview shows, taken from the working state after every change.
struct PreviewCopy {
    platform::Hglobal list = 0;
    std::uint16_t wanted = 0;
    std::uint16_t orientation = 0;
};

// The working state of the open dialog (it is modal: one at a time).
struct Working {
    platform::Hglobal list = 0;        // the dialog's own copy, handed over on "&OK"
    std::uint16_t count = 0;
    std::uint16_t previewWanted = 0;
    std::uint16_t orientation = 0;     // 1 vertical, 0 horizontal
    PreviewCopy copy;
    platform::Hwnd preview = 0;
};
Working g_define;

const DefineToolboxRow* RowOfBox(platform::WParam id) {
    const auto it = std::find_if(std::begin(kDefineToolboxRows), std::end(kDefineToolboxRows),
                                 [id](const DefineToolboxRow& r) { return r.box == id; });
    return it == std::end(kDefineToolboxRows) ? nullptr : it;
}

void TakePreviewCopy() { g_define.copy = {g_define.list, g_define.previewWanted, g_define.orientation}; }

void ClosePreview() {
    if (g_define.preview && platform::IsWindow(g_define.preview))
        platform::SendMessage(g_define.preview, platform::WM_CLOSE, 0, 0);
    g_define.preview = 0;
}

// The preview made anew from the copy: beside the screen's left edge when vertical,
// low on the screen when horizontal; none while nothing is picked.
void RunPreviewControl(platform::Hwnd dialog) {
    ClosePreview();
    if (g_define.count != 0) {
        const bool vertical = g_define.copy.orientation != 0;
        g_define.preview =
            CreatePreviewToolbox(dialog, vertical ? kVerticalPreviewX : kHorizontalPreviewX,
                                 vertical ? kVerticalPreviewY : kHorizontalPreviewY, g_define.copy.list,
                                 g_define.copy.orientation);
    }
    platform::SetFocus(dialog);
}

void DrawPictures(platform::Hwnd dialog) {
    const platform::Hinstance instance = app::State().instance;
    for (const DefineToolboxRow& r : kDefineToolboxRows)
        DrawBitmapResource(dialog, instance, r.picture, r.x, r.y, r.x + kPicture, r.y + kPicture);
}

// The working list starts as a copy of the stored one (or empty); false when the
// dialog cannot have it.
bool CopyStoredList() {
    const platform::Hglobal stored = app::State().userToolboxList;
    if (!stored) {
        const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, sizeof(std::uint16_t));
        if (!block) {
            app::ReportError(kNoMemoryForList);
            return false;
        }
        if (!platform::GlobalLockGuard(block)) {
            app::ReportError(kCannotAccessList);
            platform::GlobalFree(block);
            return false;
        }
        g_define.list = block;
        g_define.count = 0;
        return true;
    }
    platform::GlobalLockGuard source(stored);
    if (!source) {
        app::ReportError(kCannotAccessList);
        return false;
    }
    const auto* words = source.get<std::uint16_t>();
    const std::size_t room = platform::GlobalSize(stored) / sizeof(std::uint16_t);
    // A count the block cannot hold is cut to what it holds.
    const auto n = static_cast<std::uint16_t>(room == 0 ? 0 : std::min<std::size_t>(words[0], room - 1));
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, (n + 1u) * sizeof(std::uint16_t));
    if (!block) {
        app::ReportError(kNoMemoryForList);
        return false;
    }
    {
        platform::GlobalLockGuard target(block);
        if (!target) {
            app::ReportError(kCannotAccessList);
            platform::GlobalFree(block);
            return false;
        }
        auto* copy = target.get<std::uint16_t>();
        copy[0] = n;
        std::copy(words + 1, words + 1 + n, copy + 1);
    }
    g_define.list = block;
    g_define.count = n;
    return true;
}

void End(platform::Hwnd dialog, platform::LResult result) {
    ClosePreview();
    platform::EndDialog(dialog, result);
}

void Cancel(platform::Hwnd dialog) {
    if (g_define.list) platform::GlobalFree(g_define.list);
    g_define.list = 0;
    g_define.count = 0;
    End(dialog, 0);
}

void Open(platform::Hwnd dialog) {
    const app::AppState& s = app::State();
    g_define = Working{};
    platform::SetFocus(dialog);
    platform::ShowWindow(dialog, platform::SW_SHOW);
    g_define.previewWanted = s.userToolBox;
    // Any nonzero stored orientation is vertical, for the toolbox and its preview alike.
    g_define.orientation = s.userToolConfig != 0 ? 1 : 0;
    if (!CopyStoredList()) {
        End(dialog, 0);
        return;
    }
    platform::EnableWindow(platform::GetDlgItem(dialog, kVerticalToolboxRadio), true);
    platform::EnableWindow(platform::GetDlgItem(dialog, kHorizontalToolboxRadio), true);
    platform::CheckDlgButton(dialog, g_define.orientation ? kVerticalToolboxRadio : kHorizontalToolboxRadio, 1);
    if (g_define.previewWanted) {
        platform::CheckDlgButton(dialog, kPreviewBox, 1);
        TakePreviewCopy();
        if (g_define.count) RunPreviewControl(dialog);
    }
    DrawPictures(dialog);
    for (const DefineToolboxRow& r : kDefineToolboxRows)
        if (ListContains(g_define.list, r.command)) platform::CheckDlgButton(dialog, r.box, 1);
}

// A command box was clicked: its command joins the end of the list or leaves it.
void CommandBoxChanged(platform::Hwnd dialog, const DefineToolboxRow& row) {
    const bool checked = platform::IsDlgButtonChecked(dialog, row.box) != 0;
    const auto count = checked ? ListAdd(g_define.list, row.command) : ListRemove(g_define.list, row.command);
    if (count)
        g_define.count = *count;
    else
        platform::CheckDlgButton(dialog, row.box, checked ? 0 : 1);   // back to its state before the click
    TakePreviewCopy();
    if (g_define.previewWanted) RunPreviewControl(dialog);
}

void PreviewBoxChanged(platform::Hwnd dialog) {
    g_define.previewWanted = platform::IsDlgButtonChecked(dialog, kPreviewBox) != 0 ? 1 : 0;
    if (g_define.count == 0) return;
    if (g_define.previewWanted) {
        TakePreviewCopy();
        RunPreviewControl(dialog);
    } else {
        ClosePreview();
    }
}

void Accept(platform::Hwnd dialog) {
    if (g_define.count == 0) {
        Cancel(dialog);
        return;
    }
    app::AppState& s = app::State();
    s.toolBoxConf = 2;
    s.userToolBox = g_define.previewWanted;
    s.userToolConfig = g_define.orientation;
    if (s.userToolboxList) platform::GlobalFree(s.userToolboxList);
    s.userToolboxList = g_define.list;
    g_define.list = 0;
    End(dialog, 1);
}

}  // namespace

platform::LResult DEFTOOLBOXPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                 platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
    case WM_INITDIALOG:
        Open(dialog);
        return 1;
    case WM_CTLCOLOR:
        return app::LightGreyColours(wParam, lParam);
    case WM_ERASEBKGND: {
        // The light-grey background first, so the pictures stay on it.
        Rect client;
        GetClientRect(dialog, client);
        FillRect(static_cast<Hdc>(wParam), client, GetStockObject(LTGRAY_BRUSH));
        DrawPictures(dialog);
        return 1;
    }
    case WM_PAINT:
    case WM_WINDOWPOSCHANGED:
        DrawPictures(dialog);
        return 0;
    case WM_COMMAND:
        if (const DefineToolboxRow* row = RowOfBox(wParam)) {
            CommandBoxChanged(dialog, *row);
            return 1;
        }
        switch (wParam) {
        case kPreviewBox:
            PreviewBoxChanged(dialog);
            return 1;
        case kVerticalToolboxRadio:
        case kHorizontalToolboxRadio:
            g_define.orientation = wParam == kVerticalToolboxRadio ? 1 : 0;
            PostMessage(dialog, WM_COMMAND, kRefreshPreviewCommand, 0);
            return 1;
        case kRefreshPreviewCommand:
            if (g_define.count) {
                TakePreviewCopy();
                if (g_define.previewWanted) RunPreviewControl(dialog);
            }
            return 1;
        case IDOK:
            Accept(dialog);
            return 1;
        case IDCANCEL:
            Cancel(dialog);
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

}  // namespace toolbox
