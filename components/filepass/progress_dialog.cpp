// The progress dialog of a transfer. The transfer runs in the component's own loop
// for as long as the line gives it work; the loop gives way whenever a message waits
// (Cancel, painting, the program's timers) and when the line has nothing, and the
// port's notices to the dialog (bytes came, room to send) bring it back at once. A
// slow timer only checks the time-outs of a quiet line and keeps the texts current.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "components/filepass/filepass.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace filepass {

namespace {

constexpr std::uint16_t kTimer = 1;
constexpr platform::Message kWorkMessage = platform::WM_USER + 1;
// Notified when fewer than this many bytes wait to go out: a sender keeps the line busy.
constexpr int kRoomToSend = 1024;

struct Run {
    Transfer* transfer = nullptr;
    std::string what;
    platform::Hwnd owner = 0;
    platform::Hwnd dialog = 0;
    std::uint64_t shownBytes = ~0ULL;
    std::uint32_t shownAt = 0;
    // Where the rate is counted from: the first bytes moved (a resumed file starts
    // further on) and when they moved.
    std::optional<std::uint64_t> firstBytes;
    std::uint32_t firstAt = 0;
    bool working = false;        // the loop runs (a message box of the transfer may nest in it)
    bool cancelAsked = false;    // Cancel came while the loop ran
    bool ended = false;
};
Run* g_run = nullptr;

platform::DialogTemplate ProgressTemplate() {
    constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
    platform::DialogTemplate t;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::DS_MODALFRAME | platform::WS_VISIBLE;
    t.x = 40, t.y = 40, t.cx = 180, t.cy = 74;
    t.caption = "File Transfer";
    t.controls = {
        {"static", "", kWhatText, 6, 6, 168, 10, kChild | platform::SS_CENTER},
        {"msctls_progress32", "", kProgressBar, 6, 20, 168, 10, kChild},
        {"static", "", kBytesText, 6, 34, 168, 10, kChild | platform::SS_CENTER},
        {"button", "Cancel", platform::IDCANCEL, 65, 52, 50, 14,
         kChild | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON},
    };
    return t;
}

std::string BytesText(const Transfer& t, std::uint32_t now) {
    if (!g_run->firstBytes && t.bytesDone() > 0) {
        g_run->firstBytes = t.bytesDone();
        g_run->firstAt = now;
    }
    const std::uint64_t moved = g_run->firstBytes ? t.bytesDone() - *g_run->firstBytes : 0;
    return ProgressText(t.bytesDone(), t.bytesTotal(), moved, g_run->firstBytes ? now - g_run->firstAt : 0);
}

void ShowBar(platform::Hwnd dialog, const Transfer& t) {
    if (t.bytesTotal() == 0) return;
    constexpr std::uint16_t kSteps = 1000;
    platform::SendDlgItemMessage(dialog, kProgressBar, platform::PBM_SETRANGE32, 0, kSteps);
    const std::uint64_t step = std::min<std::uint64_t>(t.bytesDone() * kSteps / t.bytesTotal(), kSteps);
    platform::SendDlgItemMessage(dialog, kProgressBar, platform::PBM_SETPOS, static_cast<platform::WParam>(step), 0);
}

void ShowProgress(platform::Hwnd dialog, bool now) {
    const std::uint32_t tick = platform::GetTickCount();
    if (g_run->transfer->bytesDone() == g_run->shownBytes) return;
    if (!now && tick - g_run->shownAt < kShowEveryMs) return;
    g_run->shownBytes = g_run->transfer->bytesDone();
    g_run->shownAt = tick;
    platform::SetDlgItemText(dialog, kBytesText, BytesText(*g_run->transfer, tick));
    ShowBar(dialog, *g_run->transfer);
}

void End(platform::Hwnd dialog) {
    g_run->ended = true;
    platform::KillTimer(dialog, kTimer);
    ShowProgress(dialog, true);
    platform::EndDialog(dialog, static_cast<platform::LResult>(*g_run->transfer->outcome()));
}

// The component's loop: steps the transfer while each step moves bytes and no
// message waits for the dialog's loop.
void Work(platform::Hwnd dialog) {
    if (!g_run || g_run->working || g_run->ended) return;
    Transfer& t = *g_run->transfer;
    g_run->working = true;
    bool going = true;
    for (;;) {
        if (g_run->cancelAsked) {
            g_run->cancelAsked = false;
            t.cancel();
        }
        going = t.poll();
        if (!going || !t.moved()) break;
        platform::Msg waiting;
        if (platform::PeekMessage(waiting, false)) {
            platform::PostMessage(dialog, kWorkMessage, 0, 0);
            break;
        }
    }
    g_run->working = false;
    if (!going) {
        End(dialog);
        return;
    }
    ShowProgress(dialog, false);
}

platform::LResult PROGRESSPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                               platform::LParam lParam) {
    switch (msg) {
        case platform::WM_INITDIALOG: {
            g_run->dialog = dialog;
            platform::SetDlgItemText(dialog, kWhatText, g_run->what);
            const int port = g_run->transfer->port();
            platform::EnableCommNotification(port, dialog, 1, kRoomToSend);
            platform::SetTimer(dialog, kTimer, kQuietCheckMs);
            Work(dialog);
            return 1;
        }
        case kWorkMessage:
            Work(dialog);
            return 1;
        case platform::WM_COMMNOTIFY:
            // Line events (the carrier) stay the program's business.
            if (platform::LOWORD(lParam) & platform::CN_EVENT)
                platform::PostMessage(g_run ? g_run->owner : 0, platform::WM_COMMNOTIFY, wParam, platform::CN_EVENT);
            Work(dialog);
            return 1;
        case platform::WM_TIMER:
            if (wParam == kTimer) Work(dialog);
            if (g_run && !g_run->ended) ShowProgress(dialog, true);
            return 1;
        case platform::WM_COMMAND:
            if (wParam == platform::IDCANCEL && g_run && !g_run->ended) {
                g_run->cancelAsked = true;
                // A receiver still lets the peer's last bytes pass; the loop ends it.
                Work(dialog);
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

// Without a dialog: the same loop, resting a moment whenever the line has nothing.
void RunWithoutDialog(Transfer& transfer) {
    while (transfer.poll())
        if (!transfer.moved()) platform::PollStep();
}

}  // namespace

platform::Hwnd ProgressWindow() {
    if (!g_run) return 0;
    return g_run->dialog && !g_run->ended ? g_run->dialog : g_run->owner;
}

Outcome RunWithProgress(Transfer& transfer, platform::Hwnd owner, const std::string& what) {
    Run run{&transfer, what, owner};
    Run* outer = g_run;
    g_run = &run;
    platform::RegisterDialogTemplate(kProgressDialog, ProgressTemplate());
    const platform::LResult shown = platform::DialogBoxParam(0, kProgressDialog, owner, PROGRESSPROC, 0);
    // The port's notices go back to the program, muted as it left them.
    platform::EnableCommNotification(transfer.port(), owner, -1, -1);
    if (shown == -1 && !transfer.outcome()) RunWithoutDialog(transfer);
    // A dialog ended some other way leaves a transfer that is still going: it is cancelled.
    if (!transfer.outcome()) {
        transfer.cancel();
        RunWithoutDialog(transfer);
    }
    g_run = outer;
    return *transfer.outcome();
}

}  // namespace filepass
