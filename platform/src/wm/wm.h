// The window manager's own records: window classes, windows and the state shared
// by the files of the window manager (focus, capture, the posted-message queue).
// Internal to platform/src/wm.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QList>
#include <QRegion>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "handle_table.h"

class QMenuBar;

namespace platform::wm {

class ClientWidget;
class HostWidget;
class WindowScrollBar;

struct WindowClassRecord {
    WndClass wc;
    bool builtIn = false;   // the standard control classes ("button", "listbox", ...)
};

enum class ShowState { Normal, Minimized, Maximized };

struct ScrollBarState {
    int minPos = 0;
    int maxPos = 0;
    int pos = 0;
    bool shown = false;
    WindowScrollBar* bar = nullptr;   // owned by the host widget
};

// Colours a dialog's procedure chose for a control (WM_CTLCOLOR).
struct ControlColors {
    bool hasBackground = false;
    QColor background;
    bool hasText = false;
    QColor text;
};

// A standard control (button, static, edit, list box, combo box, scroll bar):
// its Qt widget and its answers to the control messages.
class Control {
public:
    virtual ~Control() = default;
    virtual QWidget* Widget() = 0;
    // Handles a control message; false lets the default handling have it.
    virtual bool Handle(Message msg, WParam wParam, LParam lParam, LResult& result) {
        (void)msg; (void)wParam; (void)lParam; (void)result;
        return false;
    }
    // The window text changed (SetWindowText).
    virtual void TextChanged(const std::string& text) { (void)text; }
    virtual void ApplyColors(const ControlColors& colors) { (void)colors; }
    // The colour type this control asks its dialog for.
    virtual std::uint16_t ColorType() const { return CTLCOLOR_BTN; }
    virtual bool IsPushButton() const { return false; }
    virtual bool IsStatic() const { return false; }
    // Group boxes have no widget of their own: they are drawn into the parent's image.
    virtual bool PaintsIntoParent() const { return false; }
    virtual void PaintIntoParent(QImage& image) { (void)image; }
    // The control got its place and size (some adjust them, like a combo box's height).
    virtual void Placed() {}
    // InvalidateRect on the control: controls that draw themselves repaint.
    virtual void Invalidate() { if (QWidget* w = Widget()) w->update(); }
};

struct DialogState;
struct BackingStore;   // painting.cpp

struct Window {
    Window();
    ~Window();   // out of line: DialogState is complete only in dialogs.cpp
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Hwnd hwnd = 0;
    std::string className;
    WndProc proc = nullptr;
    std::uint16_t classStyle = 0;
    Hbrush background = 0;
    Hcursor classCursor = 0;
    Hicon classIcon = 0;
    std::uint32_t style = 0;
    Hwnd parent = 0;   // child windows: the parent
    Hwnd owner = 0;    // top-level windows: the owner
    std::uint16_t id = 0;
    std::string text;
    std::vector<std::uint8_t> words;
    std::vector<Hwnd> children;   // in creation order

    // Qt side. frame is the top-level host widget, or the child's own widget.
    QPointer<QWidget> frame;
    QPointer<HostWidget> host;       // top-level windows only
    QPointer<ClientWidget> client;   // windows with a client area of their own
    std::unique_ptr<QImage> backing; // what the client area shows
    std::shared_ptr<BackingStore> backingStore;   // the pages under backing
    QMenuBar* menuBar = nullptr;     // owned by host
    QWidget* statusStrip = nullptr;  // owned by host: a line of status under the menu bar
    // A status line given while the window's WM_CREATE runs: made and placed when
    // that returns, so that the client area's first WM_SIZE already counts it.
    bool creating = false;
    std::optional<std::string> statusTextOnCreate;

    QRegion invalid;
    bool erasePending = false;
    // The client area changed size since it was last painted: the size it had then,
    // and what would be left to paint had it kept that size (what was invalid, and
    // what the area gained meanwhile, both cut to the area as it is now). An area
    // that comes back to that size owes only this; any other size owes a full repaint.
    struct UnpaintedResize {
        QSize from;
        QRegion invalid;
        bool erase = false;
    };
    std::optional<UnpaintedResize> unpaintedResize;
    unsigned paintGeneration = 0;    // counts BeginPaint / ValidateRect calls
    std::vector<Hdc> surfaces;       // open surfaces drawing into backing

    ScrollBarState bars[2];
    // Where LayoutHost put the client area and the window's own bars (host
    // coordinates). The client area's size counts at once; the widgets are moved
    // there when Qt next runs, or before anything paints them (ApplyPendingLayouts).
    struct Layout {
        QRect client;
        QRect bars[2];
    } layout;
    bool layoutPending = false;
    Hmenu menu = 0;
    Hmenu systemMenu = 0;
    ShowState state = ShowState::Normal;
    bool enabled = true;

    // Geometry last reported with WM_WINDOWPOSCHANGED (outer rectangle, screen).
    Rect reported;
    bool reportedVisible = false;
    bool reportedOnce = false;
    QSize clientSize;                // client size last announced (WM_SIZE)
    // The outer rectangle as the platform knows it (screen pixels; top-level windows).
    // It follows the program's requests at once and Qt's reports when they arrive,
    // so that a maximise is reported while the system command is handled.
    Rect outer;
    Rect normalOuter;                // the rectangle of the normal state (restore returns to it)
    QSize frameMargins{0, 0};        // outer minus inner size, as last seen
    // The frame the window manager draws around the window in its normal state, as
    // last seen there: a maximised frame is thinner, so a restore must not use it.
    QMargins normalFrame;
    bool frameFixPending = false;    // a frame appeared while not in the normal state
    int geometryBusy = 0;            // a move and resize under way: report once at the end

    bool destroying = false;
    std::unique_ptr<Control> control;
    std::unique_ptr<DialogState> dialog;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// ---- tables ----
Window* FindWindow(Hwnd hwnd);
WindowClassRecord* FindClass(const std::string& name);
// Every live window, in handle order (a copy: safe against destruction meanwhile).
std::vector<Hwnd> AllWindows();
// Top-level windows (no WS_CHILD), in handle order.
std::vector<Hwnd> TopLevelWindows();

// ---- platform lifetime ----
bool PlatformReady();
void RegisterBuiltInClasses();
void ResetClasses();
void DestroyAllWindows();
// Frees the records of destroyed windows (with the retired widgets, from the outermost loop).
void FreeDestroyedWindows();

// ---- messages and loops (messages.cpp) ----
// Takes the next posted message off the queue (clearing a timer's pending mark).
bool TakeMessage(Msg& msg);
bool QueueEmpty();
bool QuitPosted();
void DropMessagesFor(Hwnd hwnd);
void DropTimerMessage(Hwnd hwnd, std::uint16_t id);
void ResetQueue();
int ModalDepth();
// Runs Qt's event processing once; wait: block until an event arrives.
void PumpQt(bool wait);
// Deletes widgets of destroyed windows once no Qt handler can still be using them.
void RetireWidget(QWidget* widget);
void FlushRetiredWidgets();
void DeleteRetiredWidgetsNow();   // shutdown only
// A modal loop nested in the current one: dispatches posted messages and Qt events
// until done() holds or a quit message is posted. onIdle runs whenever nothing is
// left to do; it returns false when it had nothing to do either (the loop then
// waits for Qt events).
void RunModalLoop(const std::function<bool()>& done, const std::function<bool()>& onIdle);
// Idle work that runs in every loop (actions queued for modeless dialogs).
void RunIdleHooks();

// ---- clock and timers (clock.cpp) ----
void KillTimersOf(Hwnd hwnd);
void TimerMessageTaken(Hwnd hwnd, std::uint16_t id);
void ResetTimers();
bool UsingTestClock();
// Due time of the earliest timer (false when there is none).
bool NextTimerDue(std::uint32_t& due);

// ---- painting (painting.cpp) ----
void ResizeBacking(Window& w, QSize size);
void CloseSurfacesOf(Window& w);
// The client widget is being painted: WM_PAINT first when anything is invalid.
void PaintRequested(Window& w);
// HoldTicks and PollStep: no WM_PAINT meanwhile (the display only shows the images).
void BeginBusyWait();
void EndBusyWait();
bool InBusyWait();
Hdc ScratchSurface();   // a surface for WM_CTLCOLOR questions (on a private image)

// ---- geometry (geometry.cpp) ----
// Sends WM_WINDOWPOSCHANGED when the outer rectangle or the visibility changed
// since the last report; sends WM_SIZE alone when only the client size changed.
void ReportGeometry(Hwnd hwnd);
QRect OuterRect(const Window& w);
// Qt moved or resized a top-level window (whoever asked): take its frame geometry.
void GeometryFromQt(Window& w);
void ApplyShowState(Window& w, ShowState state);
// The window manager iconified a window that has no minimised state of its own
// (no minimise box): it is off the screen, though shown for the program.
bool HiddenByWindowManager(const Window& w);
// Makes a top-level window's status strip with its text and lays the window out
// (status_strip.cpp); reports nothing.
void MakeStatusStrip(Window& w, const std::string& text);
// Lays out a top-level window: menu bar, status strip, the client area and the
// window's own scroll bars, the backing image at the client area's size.
// widgetsNow false (a scroll bar shown or hidden by the program): the client area and
// the bars keep their widgets' geometry and state until Qt next runs, so that bars
// hidden and shown again within one message never reach the screen.
void LayoutHost(Window& w, bool widgetsNow = true);
// The widgets of the window's client area and own bars follow its layout, and the
// bars the ranges and positions the program set, when Qt next runs.
void ApplyLayoutLater(Window& w);
// Now, when they wait for it; the posted event that makes Qt do it (HostWidget).
void ApplyLayoutNow(Window& w);
bool IsApplyLayoutEvent(const QEvent* e);
// Every window's that waits, before a paint or a look at the widgets outside Qt's
// event processing.
void ApplyPendingLayouts();
// The client area's size as the program sees it (GetClientRect, WM_SIZE).
QSize ClientSize(const Window& w);
// Files dropped on a window that accepts them: WM_DROPFILES with the local paths.
void FilesDropped(Hwnd hwnd, const QList<QUrl>& urls);
// A pop-up with a dialog frame and no caption (the title window) draws that frame
// itself, inside its outer rectangle: no window manager frames a window without a
// title bar. Its width, 0 for every other window.
inline constexpr int kDialogFrameWidth = 4;
int OwnFrameWidth(const Window& w);

// ---- input, focus and cursors (input.cpp) ----
WParam VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(WParam vk);
void FocusChangedTo(Hwnd hwnd);
void ForgetWindowInput(Hwnd hwnd);
void ResetInput();
void NoteMouseOver(Hwnd hwnd);
void ApplyCursorTo(QWidget* widget);
// Sends WM_SETCURSOR and lets its default handling set the class cursor.
void AskCursor(Hwnd hwnd, Message mouseMessage);
Hwnd FocusWindow();
void SetActiveWindowQuiet(Hwnd hwnd);

// ---- menus (menus.cpp) ----
void RebuildMenuBar(Window& w);
void ShowSystemMenu(Window& w, QPoint globalPos);
void ResetMenus();
Hmenu CreateSystemMenu(Hwnd owner);
void MenusWindowDestroyed(Hwnd hwnd);

// ---- scroll bars (scrollbars.cpp) ----
void CreateWindowScrollBars(Window& w);
// The widget of a window's own bar (SB_HORZ, SB_VERT), made when first needed.
WindowScrollBar* BarWidget(Window& w, int bar);

// ---- dialogs (dialogs.cpp) ----
bool IsDialog(const Window& w);
// Dialog-manager keys (Enter, Escape) on a dialog; true when used.
bool DialogKey(Hwnd dialog, int qtKey);
void ResetDialogs();
// Control-colour request of a control to its parent dialog, applied to the widget.
void AskControlColors(Hwnd control);
// A control was made: in a dialog that is already running it asks for its colours.
void ControlCreated(Hwnd control);
void DrawGroupBoxes(Window& dialog);
LResult DialogWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam);

// ---- controls (controls_*.cpp) ----
std::unique_ptr<Control> MakeControl(const std::string& className, Window& w, QWidget* parentWidget);
LResult ControlWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam);
// Sends WM_COMMAND(id, MAKELONG(control, code)) to the control's parent.
void NotifyParent(Hwnd control, std::uint16_t code);

// ---- modal seam (modal_seam.cpp) ----
bool ModalSeamOn();
struct ShownDialogInfo;
void ResetModalSeam();
// Closes the reading window and forgets the application keys (document_window.cpp).
void ResetDocumentWindow();

// Window handle stored on every widget that stands for a window.
Hwnd HwndOfWidget(const QObject* widget);
void TagWidget(QWidget* widget, Hwnd hwnd);

// Text with "&" mnemonics as Qt shows it in a label (no mnemonic: "&&" -> "&", "&x" -> "x").
QString LabelText(const std::string& text);

inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
inline Rect FromQRect(const QRect& r) {
    return Rect{static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
                static_cast<std::int16_t>(r.left() + r.width()), static_cast<std::int16_t>(r.top() + r.height())};
}
inline LParam PointParam(int x, int y) {
    return MAKELONG(static_cast<std::uint16_t>(static_cast<std::int16_t>(x)),
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(y)));
}

}  // namespace platform::wm
