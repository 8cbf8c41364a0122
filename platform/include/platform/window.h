// Windows, window classes, messages and the message loop.
//
// A window belongs to a registered class with a window procedure and extra
// 16-bit window words. Messages are either sent (the procedure runs at once,
// re-entrantly) or posted (queued and dispatched by the message loop or by a
// modal loop nested in it). Top-level windows are real Qt windows; their client
// area keeps a backing image into which all drawing of the window goes (see gdi.h),
// so what a test reads back with GetPixel is what the user sees.
//
// Painting model: invalidating part of a window schedules WM_PAINT; the default
// handling of WM_PAINT sends WM_ERASEBKGND with a drawing surface of the window,
// whose default handling fills the invalid part with the class background brush.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// ---- program start ----------------------------------------------------------

// Sets up the platform (Qt application, display, resources). Call once, first.
// Honours QT_QPA_PLATFORM (offscreen in tests). Returns the program instance (1).
Hinstance InitPlatform(int& argc, char** argv);
// Tears down all windows and platform objects; InitPlatform may be called again.
void ShutdownPlatform();

// ---- further message values -----------------------------------------------------

inline constexpr Message WM_RBUTTONDOWN = 0x0204;
inline constexpr Message WM_RBUTTONUP = 0x0205;
// The mouse wheel over a window's client area: word parameter the keys held (MK_),
// low word of the long parameter the signed turn, WHEEL_DELTA for one notch away
// from the user (up) or, for WM_MOUSEHWHEEL, to the right. A fine-grained wheel or
// a touchpad sends fractions of a notch.
inline constexpr Message WM_MOUSEWHEEL = 0x020A;
inline constexpr Message WM_MOUSEHWHEEL = 0x020E;
inline constexpr int WHEEL_DELTA = 120;
// Files dropped on a top-level window that accepts them (DragAcceptFiles). The long
// parameter points to the dropped paths, a const std::vector<std::string>, valid
// while the message is handled; what was not a local file is left out of it, so the
// list may be empty.
inline constexpr Message WM_DROPFILES = 0x0233;
// Mouse-message word parameter: buttons and keys held.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
// WM_SIZE word parameter.
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;
// WM_SETCURSOR: low word of the long parameter (hit area), high word the mouse message.
inline constexpr std::uint16_t HTCLIENT = 1;
// SetWindowPos / WM_WINDOWPOSCHANGED flag beside those of types.h.
inline constexpr std::uint16_t SWP_HIDEWINDOW = 0x0080;
// Virtual keys beside those of types.h (letters and digits are their capital ASCII codes).
inline constexpr WParam VK_BACK = 0x08;
inline constexpr WParam VK_SHIFT = 0x10;
inline constexpr WParam VK_CONTROL = 0x11;
inline constexpr WParam VK_MENU = 0x12;   // Alt
inline constexpr WParam VK_SPACE = 0x20;
inline constexpr WParam VK_PRIOR = 0x21;
inline constexpr WParam VK_NEXT = 0x22;
inline constexpr WParam VK_END = 0x23;
inline constexpr WParam VK_HOME = 0x24;
inline constexpr WParam VK_LEFT = 0x25;
inline constexpr WParam VK_UP = 0x26;
inline constexpr WParam VK_RIGHT = 0x27;
inline constexpr WParam VK_DOWN = 0x28;
inline constexpr WParam VK_INSERT = 0x2D;
inline constexpr WParam VK_DELETE = 0x2E;
inline constexpr WParam VK_F10 = 0x79;
inline constexpr WParam VK_F11 = 0x7A;
// WM_SETTEXT takes a const std::string* in the long parameter; WM_GETTEXT a std::string*.

// ---- window classes -----------------------------------------------------------

// Class style: the class's windows get WM_LBUTTONDBLCLK (others see a second press).
inline constexpr std::uint16_t CS_DBLCLKS = 0x0008;

struct WndClass {
    std::uint16_t style = 0;
    WndProc proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;          // bytes of window words (GetWindowWord offsets 0, 2, ...)
    Hinstance instance = 0;
    Hicon icon = 0;
    Hcursor cursor = 0;        // 0: the program sets the cursor itself
    Hbrush background = 0;     // class background brush used by WM_ERASEBKGND's default handling
    std::string menuName;
    std::string className;
};

// Registers a class; false when the name is taken or the record is unusable.
bool RegisterClass(const WndClass& wc);
bool UnregisterClass(const std::string& className, Hinstance instance);

// ---- windows ------------------------------------------------------------------

// Creates a window. WM_CREATE is sent before this returns; a result of -1 from it
// destroys the window again and CreateWindow returns 0. For top-level windows x, y,
// width and height are the outer (frame) rectangle in screen pixels; for children
// they are client coordinates of the parent. createParam reaches WM_CREATE's long
// parameter unchanged.
Hwnd CreateWindow(const std::string& className, const std::string& title, std::uint32_t style,
                  int x, int y, int width, int height, Hwnd parentOrOwner, Hmenu menu,
                  Hinstance instance, LParam createParam = 0);
bool DestroyWindow(Hwnd hwnd);   // sends WM_DESTROY, destroys children first
bool IsWindow(Hwnd hwnd);
bool IsWindowVisible(Hwnd hwnd);
bool IsWindowEnabled(Hwnd hwnd);
bool EnableWindow(Hwnd hwnd, bool enable);
bool ShowWindow(Hwnd hwnd, int showCommand);   // SW_... values
bool IsIconic(Hwnd hwnd);
bool IsZoomed(Hwnd hwnd);
bool UpdateWindow(Hwnd hwnd);                   // sends WM_PAINT now if anything is invalid
bool SetWindowText(Hwnd hwnd, const std::string& text);
std::string GetWindowText(Hwnd hwnd);
Hwnd GetParent(Hwnd hwnd);
Hwnd GetDlgCtrlParent(Hwnd control);
std::uint16_t GetWindowId(Hwnd control);
// A top-level window takes files dropped on it (WM_DROPFILES), or no longer.
bool DragAcceptFiles(Hwnd hwnd, bool accept);
// A line of status under a top-level window's menu bar, outside its client area
// (which shrinks by its height when the line first appears). Top-level windows only.
bool SetWindowStatusText(Hwnd hwnd, const std::string& text);
std::string GetWindowStatusText(Hwnd hwnd);
// The tip shown while the mouse rests on a window (a button's name); empty removes it.
bool SetToolTip(Hwnd hwnd, const std::string& text);
std::string GetToolTip(Hwnd hwnd);
std::string GetClassName(Hwnd hwnd);
std::uint32_t GetWindowStyle(Hwnd hwnd);

// Window words (offset in bytes, 16-bit values).
std::uint16_t GetWindowWord(Hwnd hwnd, int offset);
std::uint16_t SetWindowWord(Hwnd hwnd, int offset, std::uint16_t value);  // returns the old value

// Geometry. GetWindowRect: outer rectangle in screen coordinates. GetClientRect:
// (0, 0, width, height) of the client area, without menu bar and scroll bars.
bool GetWindowRect(Hwnd hwnd, Rect& r);
bool GetClientRect(Hwnd hwnd, Rect& r);
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, std::uint16_t flags);
bool ClientToScreen(Hwnd hwnd, Point& p);
bool ScreenToClient(Hwnd hwnd, Point& p);

// Invalidation and scrolling of the client area.
bool InvalidateRect(Hwnd hwnd, const Rect* r, bool erase);   // nullptr: the whole client area
bool ValidateRect(Hwnd hwnd, const Rect* r);
// Moves the client area's pixels by (dx, dy) and invalidates the uncovered part.
bool ScrollWindow(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip);

// ---- messages -----------------------------------------------------------------

struct Msg {
    Hwnd hwnd = 0;
    Message message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint32_t time = 0;
};

LResult SendMessage(Hwnd hwnd, Message msg, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, Message msg, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
// Waits for the next message (handling Qt's own events meanwhile); false on WM_QUIT.
bool GetMessage(Msg& msg);
// Non-blocking: true and the message when one is queued (remove: take it off the queue).
bool PeekMessage(Msg& msg, bool remove);
bool TranslateMessage(const Msg& msg);
LResult DispatchMessage(const Msg& msg);
// Runs the message loop until WM_QUIT; returns the quit value.
int RunMessageLoop();
// The default handling of every message the program leaves alone.
LResult DefWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam);
LResult CallWindowProc(WndProc proc, Hwnd hwnd, Message msg, WParam wParam, LParam lParam);

// ---- focus, activation, capture, cursors ----------------------------------------

Hwnd SetFocus(Hwnd hwnd);          // returns the window that had the focus
Hwnd GetFocus();
Hwnd SetActiveWindow(Hwnd hwnd);
Hwnd GetActiveWindow();
Hwnd SetCapture(Hwnd hwnd);
void ReleaseCapture();
Hwnd GetCapture();

// Cursors: the standard shapes and the program's own (registered in resources.h).
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_WAIT = 32514;
Hcursor LoadCursor(Hinstance instance, int id);   // instance 0: a standard shape
Hcursor SetCursor(Hcursor cursor);                // returns the previous cursor
int ShowCursor(bool show);                        // returns the new display count
bool DestroyCursor(Hcursor cursor);
bool GetCursorPos(Point& p);
bool SetCursorPos(int x, int y);

// ---- timers --------------------------------------------------------------------

// Posts WM_TIMER (word parameter = id) to hwnd every periodMs, driven by the
// platform clock (clock.h): with the test clock, timers fire as the clock advances.
std::uint16_t SetTimer(Hwnd hwnd, std::uint16_t id, std::uint32_t periodMs);
bool KillTimer(Hwnd hwnd, std::uint16_t id);

// ---- scroll bars ---------------------------------------------------------------

// SB_HORZ and SB_VERT address a window's own bars, SB_CTL a scroll-bar control.
// A range of 0..0 on a window's own bar hides it (the client area grows).
int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw);   // returns the old position
int GetScrollPos(Hwnd hwnd, int bar);
void SetScrollRange(Hwnd hwnd, int bar, int minPos, int maxPos, bool redraw);
void GetScrollRange(Hwnd hwnd, int bar, int& minPos, int& maxPos);

// ---- system metrics and the screen ------------------------------------------------

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CYVSCROLL = 20;   // height of the arrow of a vertical bar
int GetSystemMetrics(int index);

// ---- menus ---------------------------------------------------------------------

inline constexpr std::uint16_t MF_STRING = 0x0000;
inline constexpr std::uint16_t MF_SEPARATOR = 0x0800;
inline constexpr std::uint16_t MF_POPUP = 0x0010;
inline constexpr std::uint16_t MF_GRAYED = 0x0001;

Hmenu LoadMenu(Hinstance instance, int id);             // menu resource (resources.h)
bool SetMenu(Hwnd hwnd, Hmenu menu);                    // 0 removes the menu bar
Hmenu GetMenu(Hwnd hwnd);
bool DestroyMenu(Hmenu menu);
bool DrawMenuBar(Hwnd hwnd);
// The window's system menu; its items deliver WM_SYSCOMMAND with their ids. It opens
// with Alt+Space or a right click on the client area; the window manager's own
// minimise, maximise and restore arrive as SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE.
Hmenu GetSystemMenu(Hwnd hwnd, bool revert);
bool AppendMenu(Hmenu menu, std::uint16_t flags, std::uint16_t idOrPopup, const std::string& text);
int GetMenuItemCount(Hmenu menu);
std::string GetMenuString(Hmenu menu, int position);   // by position; popups give their text
Hmenu GetSubMenu(Hmenu menu, int position);
std::uint16_t GetMenuItemID(Hmenu menu, int position);  // 0xFFFF for popups
// The text of the item with this command id, searched through the popups; empty
// when the menu has none.
std::string GetMenuItemText(Hmenu menu, std::uint16_t id);
// A key shown beside an item, right-aligned as desktop menus show their shortcuts
// ("F3"). Only shown: the key itself is handled by the window as before, and the
// item's text (GetMenuString) is unchanged.
bool SetMenuItemKeyHint(Hmenu menu, std::uint16_t id, const std::string& key);

// ---- message boxes -------------------------------------------------------------

inline constexpr std::uint16_t MB_OK = 0x0000;
inline constexpr std::uint16_t MB_YESNOCANCEL = 0x0003;
inline constexpr std::uint16_t MB_YESNO = 0x0004;
inline constexpr std::uint16_t MB_ICONHAND = 0x0010;
inline constexpr std::uint16_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr std::uint16_t MB_ICONQUESTION = 0x0020;
inline constexpr std::uint16_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr std::uint16_t MB_ICONASTERISK = 0x0040;
// The caption shown when a message box is given none.
inline constexpr const char* kDefaultMessageBoxCaption = "Error";

// Shows a modal message box (a nested loop runs while it is open). owner may be 0.
// Returns IDOK, IDCANCEL, IDYES or IDNO. Before it shows, the owner is sent
// WM_CTLCOLOR with type CTLCOLOR_MSGBOX; the colour it sets becomes the box's background.
int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, std::uint16_t flags);
// The same box with a detail beneath the text, a paragraph of its own: the object
// concerned and what to do next. The text stays as given; an empty detail shows none.
int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, std::uint16_t flags,
               const std::string& detail);

}  // namespace platform
