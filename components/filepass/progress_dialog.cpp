// The progress dialog of a transfer: a timer steps the transfer, the texts show how
// far it is, and Cancel gives up (the peer is told).
#include <string>

#include "components/filepass/filepass.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace filepass {

namespace {

constexpr std::uint16_t kTimer = 1;
// Steps per timer message: a step takes in everything waiting, so more only help
// when the peer answers at once (a fast line).
constexpr int kStepsPerTick = 4;

struct Run {
    Transfer* transfer = nullptr;
    std::string what;
    std::uint64_t shownBytes = ~0ULL;
};
Run* g_run = nullptr;

platform::DialogTemplate ProgressTemplate() {
    constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
    platform::DialogTemplate t;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::DS_MODALFRAME | platform::WS_VISIBLE;
    t.x = 40, t.y = 40, t.cx = 160, t.cy = 62;
    t.caption = "File Transfer";
    t.controls = {
        {"static", "", kWhatText, 6, 6, 148, 10, kChild | platform::SS_CENTER},
        {"static", "", kBytesText, 6, 20, 148, 10, kChild | platform::SS_CENTER},
        {"button", "Cancel", platform::IDCANCEL, 55, 40, 50, 14,
         kChild | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON},
    };
    return t;
}

std::string BytesText(const Transfer& t) {
    std::string text = std::to_string(t.bytesDone());
    if (t.bytesTotal() > 0) text += " of " + std::to_string(t.bytesTotal());
    return text + " bytes";
}

void ShowProgress(platform::Hwnd dialog) {
    if (g_run->transfer->bytesDone() == g_run->shownBytes) return;
    g_run->shownBytes = g_run->transfer->bytesDone();
    platform::SetDlgItemText(dialog, kBytesText, BytesText(*g_run->transfer));
}

void Step(platform::Hwnd dialog) {
    Transfer& t = *g_run->transfer;
    bool going = true;
    for (int i = 0; i < kStepsPerTick && going; ++i) going = t.poll();
    if (going) {
        ShowProgress(dialog);
        return;
    }
    platform::KillTimer(dialog, kTimer);
    platform::EndDialog(dialog, static_cast<platform::LResult>(*t.outcome()));
}

platform::LResult PROGRESSPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                               platform::LParam lParam) {
    switch (msg) {
        case platform::WM_INITDIALOG:
            platform::SetDlgItemText(dialog, kWhatText, g_run->what);
            platform::SetTimer(dialog, kTimer, kStepMs);
            Step(dialog);
            return 1;
        case platform::WM_TIMER:
            if (g_run && wParam == kTimer) Step(dialog);
            return 1;
        case platform::WM_COMMAND:
            if (wParam == platform::IDCANCEL && g_run) {
                g_run->transfer->cancel();
                // A receiver still lets the peer's last bytes pass; the timer ends it.
                if (!g_run->transfer->poll()) Step(dialog);
            }
            return 1;
        case platform::WM_CTLCOLOR:
            switch (platform::HIWORD(lParam)) {
                case platform::CTLCOLOR_BTN:
                case platform::CTLCOLOR_DLG:
                case platform::CTLCOLOR_STATIC:
                    platform::SetBkColor(static_cast<platform::Hdc>(wParam), platform::RGB(192, 192, 192));
                    return platform::GetStockObject(platform::LTGRAY_BRUSH);
                default:
                    return 0;
            }
        case platform::WM_DESTROY:
            platform::KillTimer(dialog, kTimer);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

Outcome RunWithProgress(Transfer& transfer, platform::Hwnd owner, const std::string& what) {
    Run run{&transfer, what};
    Run* outer = g_run;
    g_run = &run;
    platform::RegisterDialogTemplate(kProgressDialog, ProgressTemplate());
    const platform::LResult shown = platform::DialogBoxParam(0, kProgressDialog, owner, PROGRESSPROC, 0);
    if (shown == -1 && !transfer.outcome()) {
        // No dialog: the transfer runs to its end all the same.
        while (transfer.poll()) platform::PollStep();
    }
    // A dialog ended some other way leaves a transfer that is still going: it is cancelled.
    if (!transfer.outcome()) {
        transfer.cancel();
        while (transfer.poll()) platform::PollStep();
    }
    g_run = outer;
    return *transfer.outcome();
}

}  // namespace filepass
