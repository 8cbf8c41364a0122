// The dialog manager: dialogs from templates (dialog units from the template's
// font), modal dialogs with their nested loop, modeless dialogs, the dialog
// keys, control colours, and the operations on controls by id.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cmath>
#include <cstdio>

#include "../internal.h"
#include "modal_seam.h"
#include "platform/gdi.h"
#include "text.h"
#include "widgets.h"
#include "window_create.h"
#include "wm.h"

namespace platform::wm {

// Builds dialogs from templates, runs them, and routes their messages, with one DialogState per
// dialog window holding what the steps share. MakeDialog creates the hidden window and its
// controls, then sends WM_INITDIALOG; DialogBoxParam goes on to a nested loop, while
// CreateDialogParam returns at once. Messages reach DialogWindowProc, which asks the program's
// procedure first and supplies defaults after. EndDialog only marks the state as ended, and the
// modal loop watches that mark. Almost every message sent can destroy windows, so handles are
// looked up again afterwards instead of keeping Window pointers.
struct DialogState {
    DlgProc proc = nullptr;
    int templateId = 0;
    bool modal = false;
    // Set by EndDialog, possibly already during WM_INITDIALOG; a modal dialog ended that early is
    // never shown.
    bool ended = false;
    LResult result = 0;
    Hwnd owner = 0;
    LParam initParam = 0;
    QFont font;
    int baseX = 8;   // average character width of the dialog font
    int baseY = 16;  // character height of the dialog font
    std::function<void(Hwnd)> action;   // test seam: what to do once idle
    bool actionRan = false;
    // How far SeamIdle has gone in closing the dialog: 0 sends IDCANCEL, 1 sends WM_CLOSE,
    // anything higher ends it by force.
    int cancelStage = 0;
    // Keeps Record to one entry per dialog, since a modeless one can be both ended and destroyed.
    bool recorded = false;
    bool initialized = false;   // WM_INITDIALOG has run: controls made now ask for colours at once
    bool shownInInit = false;   // shown by its own WM_INITDIALOG: its controls have their colours already
};

// Defined here, where DialogState is a complete type, so that the state a Window owns can be
// deleted with it.
Window::Window() = default;
Window::~Window() = default;

namespace {

bool UsesSystemFont(const DialogTemplate& t) { return t.fontName.empty() || t.fontName == "System"; }

QFont TemplateFont(const DialogTemplate& t) {
    QFont font;
    if (UsesSystemFont(t)) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else {
        font = QFont(ToQt(t.fontName));
    }
    // A template without a positive size gets 8 points.
    font.setPointSize(t.fontSize > 0 ? t.fontSize : 8);
    return font;
}

// The system font's dialog base units are those of the display's system font, 8 by 16
// on a VGA screen; the controls a dialog makes in pixels when it opens count on them.
constexpr int kSystemFontBaseX = 8;
constexpr int kSystemFontBaseY = 16;

// Fills in the pixel measures behind all dialog units. For a named font the width is the average
// over the 52 letters, and adding 26 (half of 52) rounds it to the nearest pixel: an advance of
// 400 gives 426 / 52 = 8. Both measures are at least 1, so units never collapse to zero through
// the base.
void MeasureBaseUnits(DialogState& d, const DialogTemplate& t) {
    if (UsesSystemFont(t)) {
        d.baseX = kSystemFontBaseX;
        d.baseY = kSystemFontBaseY;
        return;
    }
    const QFontMetrics fm(d.font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    d.baseX = std::max(1, (fm.horizontalAdvance(alphabet) + 26) / 52);
    d.baseY = std::max(1, fm.height());
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With baseX 7, 50 units are 87.5 and round to 88 pixels; with baseY 16, 14 units are 28 pixels.
int UnitsToX(const DialogState& d, int units) { return static_cast<int>(std::lround(units * d.baseX / 4.0)); }
int UnitsToY(const DialogState& d, int units) { return static_cast<int>(std::lround(units * d.baseY / 8.0)); }

// Chooses the control offered to WM_INITDIALOG as the initial focus. If no enabled, visible tab
// stop exists, a second pass settles for the first enabled control that is neither static nor
// painted into the parent, whatever its style or visibility. Returns 0 when neither pass finds
// one.
Hwnd FirstTabStop(Hwnd dialog) {
    Window* w = FindWindow(dialog);
    if (!w) return 0;
    for (Hwnd c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_TABSTOP) && cw->enabled && IsWindowVisible(c)) return c;
    }
    for (Hwnd c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && cw->enabled && cw->control && !cw->control->IsStatic() && !cw->control->PaintsIntoParent()) return c;
    }
    return 0;
}

// Sends the command as if the button had been clicked. The id need not belong to a control: the
// handle in the low word is then 0 and the dialog still gets its WM_COMMAND, which is how IDCANCEL
// works in a dialog without a Cancel button.
void SendCommand(Hwnd dialog, std::uint16_t id) {
    const Hwnd control = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(control, BN_CLICKED));
}

std::vector<std::string> StaticTexts(Hwnd dialog) {
    std::vector<std::string> texts;
    Window* w = FindWindow(dialog);
    if (!w) return texts;
    for (Hwnd c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && cw->control && cw->control->IsStatic()) texts.push_back(cw->text);
    }
    return texts;
}

// Builds the dialog window and its controls and runs WM_INITDIALOG.
Hwnd MakeDialog(int templateId, Hwnd owner, DlgProc proc, LParam initParam, bool modal) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    const WindowClassRecord* cls = FindClass(kDialogClassName);
    if (!t || !cls || !PlatformReady()) return 0;

    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->templateId = templateId;
    state->modal = modal;
    state->owner = owner;
    state->initParam = initParam;
    state->font = TemplateFont(*t);
    MeasureBaseUnits(*state, *t);
    if (ModalSeamOn()) state->action = ClaimDialogAction(templateId, !modal);

    // A dialog's place is in dialog units from the owner's client area (the screen
    // without an owner); its size is the size of its client area.
    Point origin{static_cast<std::int16_t>(UnitsToX(*state, t->x)), static_cast<std::int16_t>(UnitsToY(*state, t->y))};
    if (owner) {
        // Climbs from a child owner to its top-level window, whose client area then gives the
        // origin.
        Window* ow = FindWindow(owner);
        while (ow && ow->IsChild()) ow = FindWindow(ow->parent);
        if (ow) ClientToScreen(ow->hwnd, origin);
    }
    const int width = UnitsToX(*state, t->cx);
    const int height = UnitsToY(*state, t->cy);
    // The state is moved into the window by the callback below. The object itself stays put, so
    // this pointer remains good as long as the dialog exists.
    DialogState* raw = state.get();
    auto prepare = [&state](Window& w) {
        w.dialog = std::move(state);
        if (w.host) w.host->setFont(w.dialog->font);
        if (w.client) w.client->setFont(w.dialog->font);
    };
    // WS_VISIBLE is withheld so the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run; the callers show it afterwards.
    const Hwnd dialog = CreateWindowRecord(*cls, t->caption, t->style & ~WS_VISIBLE, origin.x, origin.y, width, height,
                                           owner, 0, 0, prepare);
    if (!dialog) return 0;
    Window* w = FindWindow(dialog);
    if (w && w->host) w->host->setFixedSize(width, height);

    for (const ControlTemplate& c : t->controls) {
        CreateWindow(c.className, c.text, c.style | WS_CHILD, UnitsToX(*raw, c.x), UnitsToY(*raw, c.y), UnitsToX(*raw, c.cx),
                     UnitsToY(*raw, c.cy), dialog, c.id, 1);
        // Creating a control can run program code that destroys the dialog, and the state behind
        // raw would go with it.
        if (!IsWindow(dialog)) return 0;
    }
    const Hwnd focus = FirstTabStop(dialog);
    const LResult setFocus = SendMessage(dialog, WM_INITDIALOG, focus, initParam);
    if (!IsWindow(dialog)) return 0;
    w = FindWindow(dialog);
    w->dialog->initialized = true;
    // A nonzero answer accepts the proposed focus; zero means the procedure has placed the focus
    // itself. A dialog that has already ended is left alone.
    if (setFocus && focus && IsWindow(focus) && !w->dialog->ended) SetFocus(focus);
    // The answers may destroy controls or the dialog itself: go by a copy of the list.
    w = FindWindow(dialog);
    const std::vector<Hwnd> controls = w ? w->children : std::vector<Hwnd>();
    for (Hwnd c : controls) {
        if (!IsWindow(dialog)) break;
        AskControlColors(c);
    }
    return IsWindow(dialog) ? dialog : 0;
}

// Paints at once rather than waiting for the event loop, so the dialog is on screen before the
// caller goes on.
void ShowDialogNow(Hwnd dialog) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    if (Window* w = FindWindow(dialog); w && w->host) w->host->repaint();
}

// With the modal seam on, an idle dialog is driven by its queued action, by the
// test clock running on to the next timer, or else cancelled: it never waits.
bool SeamIdle(Hwnd dialog) {
    if (!ModalSeamOn()) return false;
    Window* w = FindWindow(dialog);
    if (!w || !w->dialog) return false;
    DialogState& d = *w->dialog;
    // The flag is set before the call, since the action may run a nested loop that comes back
    // here. Calling a copy keeps the function alive even if the action destroys the dialog and its
    // state.
    if (d.action && !d.actionRan) {
        d.actionRan = true;
        auto action = d.action;
        action(dialog);
        return true;
    }
    std::uint32_t due = 0;
    // After the action has run, pending timers get their turn before the dialog is cancelled. On
    // the real clock, false leaves the waiting to the loop.
    if (d.actionRan && NextTimerDue(due)) {
        if (!UsingTestClock()) return false;
        // The signed difference survives the tick counter wrapping: due 5 at tick 0xFFFFFFFE
        // advances by 7. A timer already overdue gives a negative value, which becomes 0.
        testing::AdvanceClock(static_cast<std::uint32_t>(std::max<std::int32_t>(0, static_cast<std::int32_t>(due - GetTickCount()))));
        return true;
    }
    // Each idle call goes one stage further, so a dialog that ignores one request meets a stronger
    // one next time.
    switch (d.cancelStage++) {
    case 0: SendCommand(dialog, IDCANCEL); break;
    case 1: SendMessage(dialog, WM_CLOSE, 0, 0); break;
    default:
        std::fprintf(stderr, "platform: dialog %d ignores IDCANCEL and close; ended by the test seam\n", d.templateId);
        EndDialog(dialog, IDCANCEL);
        break;
    }
    return true;
}

// Hands the dialog's outcome to the test record. It must run while the window and its controls
// still exist, because the caption and static texts are read at this moment and not when the
// dialog opened.
void Record(Hwnd dialog) {
    Window* w = FindWindow(dialog);
    if (!w || !w->dialog || w->dialog->recorded) return;
    w->dialog->recorded = true;
    testing::ShownDialog shown;
    shown.templateId = w->dialog->templateId;
    shown.caption = w->text;
    shown.owner = w->dialog->owner;
    shown.initParam = w->dialog->initParam;
    shown.result = w->dialog->result;
    shown.staticTexts = StaticTexts(dialog);
    RecordDialog(shown);
}

}  // namespace

bool IsDialog(const Window& w) { return w.dialog != nullptr; }

// Asks colours only for controls made late. Those created from the template before WM_INITDIALOG
// finishes are covered by the pass at the end of MakeDialog, unless the dialog has already shown
// itself.
void ControlCreated(Hwnd control) {
    Window* c = FindWindow(control);
    Window* parent = c ? FindWindow(c->parent) : nullptr;
    if (c && c->control && parent && parent->dialog && (parent->dialog->initialized || parent->dialog->shownInInit))
        AskControlColors(control);
}

void ResetDialogs() {}

// Turns Enter and Escape into button commands; true means the key is used up, false leaves it to
// the caller. Only a push button that is a direct child of the dialog takes Enter through its
// focus.
bool DialogKey(Hwnd dialog, int qtKey) {
    Window* w = FindWindow(dialog);
    if (!w || !w->dialog) return false;
    std::uint16_t id = 0;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        // The focused push button, else the default button, else IDOK.
        Window* f = FindWindow(GetFocus());
        if (f && f->parent == dialog && f->control && f->control->IsPushButton()) {
            id = f->id;
        } else {
            id = IDOK;
            for (Hwnd c : w->children) {
                Window* cw = FindWindow(c);
                // The low four bits of the style hold the button kind; the other bits are flags
                // and must be masked off.
                if (cw && cw->className == "button" && (cw->style & 0xF) == BS_DEFPUSHBUTTON) {
                    id = cw->id;
                    break;
                }
            }
        }
    } else if (qtKey == Qt::Key_Escape) {
        id = IDCANCEL;
    } else {
        return false;
    }
    const Hwnd control = GetDlgItem(dialog, id);
    // A disabled button swallows the key: no command is sent, yet the key counts as handled.
    if (control && !IsWindowEnabled(control)) return true;
    SendCommand(dialog, id);
    return true;
}

// Sends the parent WM_CTLCOLOR with a scratch surface and reads back its answer: the returned
// brush gives the background, and the text colour is whatever the handler set on that surface.
// Without a brush the control gets a default ControlColors. Both colours must be resolved before
// the surface is destroyed.
void AskControlColors(Hwnd control) {
    Window* c = FindWindow(control);
    if (!c || !c->control) return;
    const Hwnd parent = c->parent;
    if (!IsWindow(parent)) return;
    const Hdc dc = ScratchSurface();
    if (!dc) return;
    const LResult brush = SendMessage(parent, WM_CTLCOLOR, dc, MAKELONG(control, c->control->ColorType()));
    ControlColors colors;
    if (brush) {
        colors.hasBackground = true;
        colors.background = detail::BrushColor(dc, static_cast<Hbrush>(brush));
        colors.hasText = true;
        colors.text = detail::ResolveColor(dc, GetTextColor(dc));
    }
    detail::DestroyImageSurface(dc);
    // The handler may have destroyed the control, so it is looked up anew before the colours are
    // applied.
    if ((c = FindWindow(control)) && c->control) c->control->ApplyColors(colors);
}

// Draws into the dialog's backing those controls that have no painting of their own. isHidden is
// true only for a frame hidden explicitly, so a box is still drawn when the dialog itself is not
// yet on screen.
void DrawGroupBoxes(Window& dialog) {
    if (!dialog.backing) return;
    for (Hwnd child : dialog.children) {
        Window* c = FindWindow(child);
        if (c && c->control && c->control->PaintsIntoParent() && c->frame && !c->frame->isHidden())
            c->control->PaintIntoParent(*dialog.backing);
    }
}

// Gives the program's procedure the first say, and treats a zero answer as not handled. WM_CREATE
// does not reach that procedure, whose first chance to set up is WM_INITDIALOG.
LResult DialogWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->dialog) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_CREATE) return 0;
    // A dialog that shows itself while it initialises (and may do its work there, a
    // notice held on screen) is shown in its colours, as the original platform asks
    // for them whenever a control is painted; they are asked again once it is done.
    if (msg == WM_SHOWWINDOW && wParam && !w->dialog->initialized && !w->dialog->shownInInit) {
        // Set before any control is asked, so a repeated WM_SHOWWINDOW does not start the pass
        // again and controls created meanwhile get their colours from ControlCreated.
        w->dialog->shownInInit = true;
        const std::vector<Hwnd> controls = w->children;
        for (Hwnd c : controls) {
            if (!IsWindow(hwnd)) return 0;
            AskControlColors(c);
        }
        w = FindWindow(hwnd);
        if (!w || !w->dialog) return 0;
    }
    // A modeless dialog is usually destroyed rather than ended: record it then.
    if (msg == WM_DESTROY && !w->dialog->modal) Record(hwnd);
    const DlgProc proc = w->dialog->proc;
    const LResult handled = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    if (handled) return handled;
    // The dialog's default handling.
    switch (msg) {
    case WM_ERASEBKGND: {
        const Hdc dc = static_cast<Hdc>(wParam);
        // The dialog asks itself through SendMessage, so the program's procedure can supply the
        // brush; light grey is the fallback.
        LResult brush = SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELONG(hwnd, CTLCOLOR_DLG));
        if (!brush) brush = GetStockObject(LTGRAY_BRUSH);
        Rect rc;
        GetClientRect(hwnd, rc);
        FillRect(dc, rc, static_cast<Hbrush>(brush));
        return 1;
    }
    // Closing is only a request here: unlike DefWindowProc, it destroys nothing, and the program's
    // procedure has to end or destroy the dialog on IDCANCEL.
    case WM_CLOSE:
        SendCommand(hwnd, IDCANCEL);
        return 0;
    case WM_CTLCOLOR:
    case WM_COMMAND:
    case WM_INITDIALOG:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RunIdleHooks() {
    if (!ModalSeamOn()) return;
    // Actions queued for modeless dialogs run once the program is idle.
    for (Hwnd h : TopLevelWindows()) {
        Window* w = FindWindow(h);
        if (!w || !w->dialog || w->dialog->modal || !w->dialog->action || w->dialog->actionRan) continue;
        // Marked first, so that an action which makes the program idle again is not started twice.
        w->dialog->actionRan = true;
        auto action = w->dialog->action;
        action(h);
    }
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

// Runs the dialog to its end and returns the result given to EndDialog. It returns -1 if the
// dialog could not be made or did not survive its initialisation, and 0 if the window was
// destroyed without being ended.
LResult DialogBoxParam(Hinstance, int templateId, Hwnd owner, DlgProc proc, LParam initParam) {
    const Hwnd dialog = MakeDialog(templateId, owner, proc, initParam, true);
    if (!dialog) return -1;
    // The owner is disabled while the dialog runs, as on the original platform.
    const bool disableOwner = owner && IsWindowEnabled(owner) && FindWindow(owner) && !FindWindow(owner)->IsChild();
    // An owner that was already disabled is left so, and is not enabled at the end either; a
    // dialog opened from within another thus doesn't undo the outer one's lock. Child owners are
    // not touched.
    if (disableOwner) EnableWindow(owner, false);
    if (Window* w = FindWindow(dialog); w && !w->dialog->ended) {
        if (w->host) w->host->setWindowModality(Qt::ApplicationModal);
        ShowDialogNow(dialog);
    }
    RunModalLoop([dialog] {
        Window* w = FindWindow(dialog);
        return !w || !w->dialog || w->dialog->ended;
    },
                 [dialog] { return SeamIdle(dialog); });
    LResult result = 0;
    if (Window* w = FindWindow(dialog); w && w->dialog) {
        result = w->dialog->result;
        Record(dialog);
    }
    // The owner is enabled before the dialog goes away, so that it is able to take the activation
    // back.
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, true);
    DestroyWindow(dialog);
    if (IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

// Returns with the dialog alive and shown only if its template has WS_VISIBLE; otherwise the
// program shows it.
Hwnd CreateDialogParam(Hinstance, int templateId, Hwnd owner, DlgProc proc, LParam initParam) {
    const Hwnd dialog = MakeDialog(templateId, owner, proc, initParam, false);
    if (!dialog) return 0;
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t && (t->style & WS_VISIBLE)) ShowDialogNow(dialog);
    return dialog;
}

// Destroys nothing. A modal dialog stays until DialogBoxParam sees the mark and reads the result;
// a modeless one is recorded and hidden, and its window lives on until the program destroys it.
bool EndDialog(Hwnd dialog, LResult result) {
    Window* w = FindWindow(dialog);
    if (!w || !w->dialog) return false;
    w->dialog->ended = true;
    w->dialog->result = result;
    if (!w->dialog->modal) {
        Record(dialog);
        ShowWindow(dialog, SW_HIDE);
    }
    return true;
}

// Converts each edge by itself with the dialog's own base units: at 8 by 16, {4, 8, 54, 22}
// becomes {8, 16, 108, 44}. For a window that is not a dialog the rectangle comes back unchanged.
Rect MapDialogRect(Hwnd dialog, const Rect& units) {
    Window* w = FindWindow(dialog);
    if (!w || !w->dialog) return units;
    const DialogState& d = *w->dialog;
    return Rect{static_cast<std::int16_t>(UnitsToX(d, units.left)), static_cast<std::int16_t>(UnitsToY(d, units.top)),
                static_cast<std::int16_t>(UnitsToX(d, units.right)), static_cast<std::int16_t>(UnitsToY(d, units.bottom))};
}

// Searches direct children only, in list order, so the first of several controls sharing an id
// wins.
Hwnd GetDlgItem(Hwnd dialog, std::uint16_t id) {
    Window* w = FindWindow(dialog);
    if (!w) return 0;
    for (Hwnd c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && cw->id == id) return c;
    }
    return 0;
}

bool SetDlgItemText(Hwnd dialog, std::uint16_t id, const std::string& text) {
    const Hwnd c = GetDlgItem(dialog, id);
    return c && SetWindowText(c, text);
}

std::string GetDlgItemText(Hwnd dialog, std::uint16_t id, int maxChars) {
    const Hwnd c = GetDlgItem(dialog, id);
    if (!c || maxChars <= 0) return std::string();
    // maxChars is the room of the program's buffer, the terminating zero included.
    return GetWindowText(c).substr(0, static_cast<std::size_t>(maxChars - 1));
}

// Numbers are cut to 16 bits before printing: 65535 appears as "-1" when signed and "65535" when
// not, and 70000 appears as "4464" either way.
bool SetDlgItemInt(Hwnd dialog, std::uint16_t id, int value, bool isSigned) {
    const std::string text =
        isSigned ? std::to_string(static_cast<std::int16_t>(value)) : std::to_string(static_cast<std::uint16_t>(value));
    return SetDlgItemText(dialog, id, text);
}

bool CheckDlgButton(Hwnd dialog, std::uint16_t id, int check) {
    const Hwnd c = GetDlgItem(dialog, id);
    if (!c) return false;
    SendMessage(c, BM_SETCHECK, static_cast<WParam>(check), 0);
    return true;
}

// A missing control gives 0, the same answer as an unchecked one.
int IsDlgButtonChecked(Hwnd dialog, std::uint16_t id) {
    const Hwnd c = GetDlgItem(dialog, id);
    return c ? static_cast<int>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

bool CheckRadioButton(Hwnd dialog, std::uint16_t first, std::uint16_t last, std::uint16_t check) {
    bool any = false;
    // The counter is wider than the ids, so the loop still ends when last is 65535. Gaps in the
    // range are skipped, and a check outside it clears every button found.
    for (std::uint32_t id = first; id <= last; ++id) {
        const Hwnd c = GetDlgItem(dialog, static_cast<std::uint16_t>(id));
        if (!c) continue;
        SendMessage(c, BM_SETCHECK, id == check ? 1 : 0, 0);
        any = true;
    }
    return any;
}

LResult SendDlgItemMessage(Hwnd dialog, std::uint16_t id, Message msg, WParam wParam, LParam lParam) {
    const Hwnd c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// Steps through the enabled, visible tab stops in child order, wrapping at both ends. A control
// that is not among them, such as a disabled one or 0, starts from the first stop, or from the
// last when going back.
Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous) {
    Window* w = FindWindow(dialog);
    if (!w) return 0;
    std::vector<Hwnd> stops;
    for (Hwnd c : w->children) {
        Window* cw = FindWindow(c);
        if (cw && (cw->style & WS_TABSTOP) && cw->enabled && IsWindowVisible(c)) stops.push_back(c);
    }
    if (stops.empty()) return 0;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    const std::size_t n = stops.size();
    // Adding n before subtracting keeps the unsigned index from going below zero: of 3 stops,
    // going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace platform
