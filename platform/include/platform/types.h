// Basic types of the platform layer: handles, geometry, message parameters and
// the message and constant values the program is written against.
//
// Every handle is a 16-bit number (0 = none), as the program stores handles in
// 16-bit fields and window words. The long parameter of a message is wide enough
// for an address on this machine; where the program packs 16-bit values into it
// (MAKELONG, LOWORD, HIWORD) only the low 32 bits are used.
#pragma once

#include <cstdint>

namespace platform {

using Hwnd = std::uint16_t;      // window (top-level, child control or dialog)
using Hdc = std::uint16_t;       // drawing surface
using Hgdiobj = std::uint16_t;   // pen, brush, font, bitmap or palette
using Hpen = Hgdiobj;
using Hbrush = Hgdiobj;
using Hbitmap = Hgdiobj;
using Hpalette = Hgdiobj;
using Hfont = Hgdiobj;
using Hmenu = std::uint16_t;
using Hcursor = std::uint16_t;
using Hicon = std::uint16_t;
using Hglobal = std::uint16_t;   // movable global memory block
using Hinstance = std::uint16_t; // the program instance (1) or a loaded component
using Hmodule = std::uint16_t;   // run-time loaded component

using Message = std::uint16_t;
using WParam = std::uint16_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using ColorRef = std::uint32_t;  // 0x00BBGGRR, or 0x01000000 | palette index

using WndProc = LResult (*)(Hwnd, Message, WParam, LParam);
using DlgProc = LResult (*)(Hwnd, Message, WParam, LParam);

// Coordinates are signed 16-bit, so they run from -32768 to 32767 and may be negative. A larger
// int has to be range-checked before it is stored here, as narrowing keeps only its low 16 bits:
// 40000 becomes -25536.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    // The subtraction is done in int, so the widest span, -32768 to 32767, gives 65535 without
    // overflow. The result excludes the right edge (left 10, right 30 is 20 wide) and is negative
    // when the edges are reversed; nothing here orders them.
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The result is unsigned. A packed coordinate that may be negative must be cast back to
// std::int16_t: -1 was packed as 0xFFFF and comes out as 65535.
constexpr std::uint16_t LOWORD(LParam l) { return static_cast<std::uint16_t>(l & 0xFFFF); }
// The mask after the shift drops whatever a 64-bit parameter holds above bit 31, sign bits
// included.
constexpr std::uint16_t HIWORD(LParam l) { return static_cast<std::uint16_t>((l >> 16) & 0xFFFF); }
// Both halves are widened to unsigned 32 bits first; a plain 16-bit hi would be promoted to int,
// and shifting 0x8000 or more would reach its sign bit. MAKELONG(0x1234, 0xABCD) gives 0xABCD1234.
// Where LParam has 64 bits the result is never negative, even with hi 0xFFFF.
constexpr LParam MAKELONG(std::uint16_t lo, std::uint16_t hi) {
    return static_cast<LParam>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
}
// Red goes into the lowest byte, the reverse of 0xAARRGGBB image pixels: RGB(255, 128, 0) is
// 0x000080FF. The top byte stays 0, which keeps a direct colour distinct from a PALETTEINDEX
// value.
constexpr ColorRef RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
// The index takes the low 16 bits and so cannot disturb the marker in bit 24: index 5 gives
// 0x01000005.
constexpr ColorRef PALETTEINDEX(std::uint16_t i) { return 0x01000000u | i; }
// Meaningful for direct colours only. On a PALETTEINDEX value this returns the low byte of the
// index, so the marker has to be tested first.
constexpr std::uint8_t GetRValue(ColorRef c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGValue(ColorRef c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(ColorRef c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// Window messages.
inline constexpr Message WM_NULL = 0x0000;
inline constexpr Message WM_CREATE = 0x0001;
inline constexpr Message WM_DESTROY = 0x0002;
inline constexpr Message WM_MOVE = 0x0003;
inline constexpr Message WM_SIZE = 0x0005;
inline constexpr Message WM_ACTIVATE = 0x0006;
inline constexpr Message WM_SETFOCUS = 0x0007;
inline constexpr Message WM_KILLFOCUS = 0x0008;
inline constexpr Message WM_ENABLE = 0x000A;
inline constexpr Message WM_SETTEXT = 0x000C;
inline constexpr Message WM_GETTEXT = 0x000D;
inline constexpr Message WM_PAINT = 0x000F;
inline constexpr Message WM_CLOSE = 0x0010;
inline constexpr Message WM_QUIT = 0x0012;
inline constexpr Message WM_ERASEBKGND = 0x0014;
inline constexpr Message WM_SHOWWINDOW = 0x0018;
inline constexpr Message WM_CTLCOLOR = 0x0019;
inline constexpr Message WM_SETCURSOR = 0x0020;
inline constexpr Message WM_DRAWITEM = 0x002B;
inline constexpr Message WM_MEASUREITEM = 0x002C;
inline constexpr Message WM_COMMNOTIFY = 0x0044;
inline constexpr Message WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr Message WM_KEYDOWN = 0x0100;
inline constexpr Message WM_KEYUP = 0x0101;
inline constexpr Message WM_CHAR = 0x0102;
inline constexpr Message WM_INITDIALOG = 0x0110;
inline constexpr Message WM_COMMAND = 0x0111;
inline constexpr Message WM_SYSCOMMAND = 0x0112;
inline constexpr Message WM_TIMER = 0x0113;
inline constexpr Message WM_HSCROLL = 0x0114;
inline constexpr Message WM_VSCROLL = 0x0115;
inline constexpr Message WM_MOUSEMOVE = 0x0200;
inline constexpr Message WM_LBUTTONDOWN = 0x0201;
inline constexpr Message WM_LBUTTONUP = 0x0202;
inline constexpr Message WM_LBUTTONDBLCLK = 0x0203;
inline constexpr Message WM_QUERYNEWPALETTE = 0x030F;
inline constexpr Message WM_PALETTECHANGED = 0x0311;
// Start of the range for a program's private messages; the system message values defined in these
// headers all lie below it.
inline constexpr Message WM_USER = 0x0400;

// System commands (WM_SYSCOMMAND word parameter).
inline constexpr WParam SC_SIZE = 0xF000;
inline constexpr WParam SC_MOVE = 0xF010;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// Control-colour types (high word of WM_CTLCOLOR's long parameter).
inline constexpr std::uint16_t CTLCOLOR_MSGBOX = 0;
// These are consecutive numbers, not bits, so compare HIWORD of the long parameter for equality.
inline constexpr std::uint16_t CTLCOLOR_EDIT = 1;
inline constexpr std::uint16_t CTLCOLOR_LISTBOX = 2;
inline constexpr std::uint16_t CTLCOLOR_BTN = 3;
inline constexpr std::uint16_t CTLCOLOR_DLG = 4;
inline constexpr std::uint16_t CTLCOLOR_SCROLLBAR = 5;
inline constexpr std::uint16_t CTLCOLOR_STATIC = 6;

// Scroll bars and scroll requests.
inline constexpr int SB_HORZ = 0;
// Bar selectors overlap the request codes below (SB_VERT and SB_LINEDOWN are both 1), and the
// integer types convert silently, so swapped arguments still compile.
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr WParam SB_LINEUP = 0;
// The horizontal names share their values with the vertical ones; only the message, WM_HSCROLL or
// WM_VSCROLL, tells the direction.
inline constexpr WParam SB_LINELEFT = 0;
inline constexpr WParam SB_LINEDOWN = 1;
inline constexpr WParam SB_LINERIGHT = 1;
inline constexpr WParam SB_PAGEUP = 2;
inline constexpr WParam SB_PAGELEFT = 2;
inline constexpr WParam SB_PAGEDOWN = 3;
inline constexpr WParam SB_PAGERIGHT = 3;
inline constexpr WParam SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION reports where it was let
// go.
inline constexpr WParam SB_THUMBTRACK = 5;
inline constexpr WParam SB_TOP = 6;
inline constexpr WParam SB_BOTTOM = 7;
inline constexpr WParam SB_ENDSCROLL = 8;

// Virtual keys.
inline constexpr WParam VK_RETURN = 0x0D;
inline constexpr WParam VK_ESCAPE = 0x1B;
inline constexpr WParam VK_TAB = 0x09;
// Function keys are consecutive, so F6 is 0x70 + 5 = 0x75. The range overlaps character codes
// (0x70 is also ASCII "p"), so key codes and characters must not be mixed.
inline constexpr WParam VK_F1 = 0x70;
inline constexpr WParam VK_F2 = 0x71;
inline constexpr WParam VK_F3 = 0x72;
inline constexpr WParam VK_F4 = 0x73;
inline constexpr WParam VK_F5 = 0x74;
inline constexpr WParam VK_F6 = 0x75;

// Dialog command ids.
inline constexpr WParam IDOK = 1;
inline constexpr WParam IDCANCEL = 2;
inline constexpr WParam IDYES = 6;
inline constexpr WParam IDNO = 7;

// Window styles (the ones the program uses).
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is 0 and cannot be tested with a mask; an overlapped window is one with neither
// WS_POPUP nor WS_CHILD.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME. Test it as (style & WS_CAPTION) == WS_CAPTION, since a non-zero
// result alone may mean just a border.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
// Same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. The meaning depends on
// whether the style belongs to a control or to a framed window.
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000.
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;

// The lowest 16-bit value, so it survives storage in a std::int16_t yet is no ordinary position or
// size.
inline constexpr int CW_USEDEFAULT = -32768;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Commands are plain numbers, not flags: 3 is SW_SHOWMAXIMIZED, not a combination of 1 and 2.
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
inline constexpr std::uint16_t SWP_NOSIZE = 0x0001;
// The SWP_NO... flags switch a part of the change off, so flags of 0 apply position, size and
// order together.
inline constexpr std::uint16_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint16_t SWP_NOZORDER = 0x0004;
inline constexpr std::uint16_t SWP_NOACTIVATE = 0x0010;
inline constexpr std::uint16_t SWP_FRAMECHANGED = 0x0020;
inline constexpr std::uint16_t SWP_SHOWWINDOW = 0x0040;

// The window-position record of WM_WINDOWPOSCHANGED (the long parameter points at it).
struct WindowPos {
    Hwnd hwnd = 0;
    Hwnd hwndInsertAfter = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    // Width and height, not the right and bottom edges that a Rect holds.
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::uint16_t flags = 0;
};

}  // namespace platform
