// TimedMessage: dialog 70 (CONNECTMSG) shows a caption and a text for 3000 ms.
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/memory.h"
#include "platform/window.h"

namespace line {

namespace {
constexpr std::size_t kCaptionRoom = 127;
// substr keeps shorter strings whole and cuts longer ones, so a 200-character text shows its first
// 139 characters.
constexpr std::size_t kTextRoom = 139;
constexpr std::uint32_t kShownMs = 3000;
}  // namespace

// Blocks until the dialog has closed; the result says only whether the text block could be made.
bool ShowTimedMessage(platform::Hwnd owner, std::string_view caption, std::string_view text) {
    platform::Hglobal request =
        MakeTextBlock({caption.substr(0, kCaptionRoom), text.substr(0, kTextRoom)});
    if (!request) return false;
    platform::DialogBoxParam(app::State().instance, kTimedMessageDialog, owner, CONNECTMSG,
                             static_cast<platform::LParam>(request));
    // The modal call returns only after EndDialog, so CONNECTMSG has already read the block.
    platform::GlobalFree(request);
    return true;
}

// Null becomes an empty string here because a string_view must not be built from a null pointer.
void TimedMessage(platform::Hwnd owner, const char* caption, const char* text) {
    ShowTimedMessage(owner, caption ? caption : "", text ? text : "");
}

}  // namespace line

using namespace platform;

LResult CONNECTMSG(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // The whole display happens inside WM_INITDIALOG, so the dialog must be made visible
            // here.
            ShowWindow(dialog, SW_SHOW);
            const auto texts = line::ReadTextBlock(LOWORD(lParam), 2);
            SetWindowText(dialog, texts[0]);
            SetDlgItemText(dialog, line::kMessageText, texts[1]);
            // Paints now, since HoldTicks handles no messages and a queued paint would wait out
            // the 3000 ms.
            UpdateWindow(dialog);
            // The notice stays on screen while the program handles nothing else.
            HoldTicks(line::kShownMs);
            InvalidateRect(dialog, nullptr, true);
            EndDialog(dialog, 1);
            return 1;
        }
        case WM_CTLCOLOR:
            return line::LinkDialogColours(wParam);
        default:
            return 0;
    }
}
