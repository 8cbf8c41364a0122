// Dialogs built from templates, their controls, and the common file dialogs.
//
// A template gives the dialog's frame, caption, font and controls in dialog units;
// units are converted from the dialog font (x: average character width / 4,
// y: character height / 8). "Times New Roman" is drawn with a metric-compatible
// font (Liberation Serif), "System" with the default sans font.
//
// A modal dialog runs a nested message loop until its procedure calls EndDialog.
// The dialog manager sends WM_INITDIALOG (long parameter = the init parameter),
// then WM_COMMAND for button clicks (word parameter = control id, long parameter =
// MAKELONG(control, notification)), Enter as IDOK (or the default button's id) and
// Escape and the close box as IDCANCEL. A procedure result of 0 asks for the
// default handling of the message.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// Control styles (low word: kind within the class).
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr std::uint32_t BS_CHECKBOX = 0x2;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr std::uint32_t BS_GROUPBOX = 0x7;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr std::uint32_t BS_OWNERDRAW = 0xB;
inline constexpr std::uint32_t SS_LEFT = 0x0;
inline constexpr std::uint32_t SS_CENTER = 0x1;
inline constexpr std::uint32_t SS_RIGHT = 0x2;
inline constexpr std::uint32_t SS_ICON = 0x3;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_SORT = 0x0002;
inline constexpr std::uint32_t LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr std::uint32_t LBS_MULTICOLUMN = 0x0200;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_SORT = 0x0100;
inline constexpr std::uint32_t SBS_HORZ = 0x0;

// Notification codes.
inline constexpr std::uint16_t BN_CLICKED = 0;
inline constexpr std::uint16_t BN_DOUBLECLICKED = 5;
inline constexpr std::uint16_t EN_CHANGE = 0x0300;
inline constexpr std::uint16_t LBN_SELCHANGE = 1;
inline constexpr std::uint16_t LBN_DBLCLK = 2;
inline constexpr std::uint16_t CBN_SELCHANGE = 1;

// Control messages (sent with SendMessage / SendDlgItemMessage).
inline constexpr Message WM_SETFONT = 0x0030;
inline constexpr Message EM_LIMITTEXT = WM_USER + 21;
inline constexpr Message BM_GETCHECK = WM_USER + 0;
inline constexpr Message BM_SETCHECK = WM_USER + 1;
inline constexpr Message LB_ADDSTRING = WM_USER + 1;
inline constexpr Message LB_INSERTSTRING = WM_USER + 2;
inline constexpr Message LB_RESETCONTENT = WM_USER + 5;
inline constexpr Message LB_SETCURSEL = WM_USER + 7;
inline constexpr Message LB_GETCURSEL = WM_USER + 9;
inline constexpr Message LB_GETCOUNT = WM_USER + 12;
inline constexpr Message CB_ADDSTRING = WM_USER + 3;
inline constexpr Message CB_GETCOUNT = WM_USER + 6;
inline constexpr Message CB_GETCURSEL = WM_USER + 7;
inline constexpr Message CB_GETLBTEXT = WM_USER + 8;
inline constexpr Message CB_RESETCONTENT = WM_USER + 11;
inline constexpr Message CB_SELECTSTRING = WM_USER + 13;
inline constexpr Message CB_SETCURSEL = WM_USER + 14;
// The progress bar, class "msctls_progress32": position between a range (0 to 100
// until set); its percentage is shown on it. SETPOS gives the position before.
inline constexpr Message PBM_SETPOS = WM_USER + 2;
inline constexpr Message PBM_SETRANGE32 = WM_USER + 6;
inline constexpr Message PBM_GETPOS = WM_USER + 8;
// Text-carrying messages take a std::string* in the long parameter:
// LB_ADDSTRING, LB_INSERTSTRING, CB_ADDSTRING, CB_SELECTSTRING (search text),
// CB_GETLBTEXT (receives the text). CB_SELECTSTRING's word parameter is the index
// after which the case-insensitive prefix search starts (0xFFFF: from the top), wrapping.

struct ControlTemplate {
    std::string className;   // "button", "static", "edit", "listbox", "combobox", "scrollbar"
    std::string text;
    std::uint16_t id = 0xFFFF;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
};

struct DialogTemplate {
    std::uint32_t style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    std::string caption;
    std::string fontName = "System";
    int fontSize = 8;
    std::vector<ControlTemplate> controls;
};

// Template resources by number (registered by the program, resources.h).
void RegisterDialogTemplate(int id, DialogTemplate t);
const DialogTemplate* FindDialogTemplate(int id);

// Runs a modal dialog; returns the EndDialog value, or -1 when it cannot be made.
LResult DialogBoxParam(Hinstance instance, int templateId, Hwnd owner, DlgProc proc, LParam initParam);
// Creates a modeless dialog, visible when its template says WS_VISIBLE.
Hwnd CreateDialogParam(Hinstance instance, int templateId, Hwnd owner, DlgProc proc, LParam initParam);
bool EndDialog(Hwnd dialog, LResult result);

// Dialog units to pixels for a dialog (x and y scaled separately).
Rect MapDialogRect(Hwnd dialog, const Rect& units);

Hwnd GetDlgItem(Hwnd dialog, std::uint16_t id);
bool SetDlgItemText(Hwnd dialog, std::uint16_t id, const std::string& text);
// maxChars is the room of the program's buffer, terminator included (at most
// maxChars - 1 characters come back).
std::string GetDlgItemText(Hwnd dialog, std::uint16_t id, int maxChars = 1024);
bool SetDlgItemInt(Hwnd dialog, std::uint16_t id, int value, bool isSigned);
bool CheckDlgButton(Hwnd dialog, std::uint16_t id, int check);
int IsDlgButtonChecked(Hwnd dialog, std::uint16_t id);
bool CheckRadioButton(Hwnd dialog, std::uint16_t first, std::uint16_t last, std::uint16_t check);
LResult SendDlgItemMessage(Hwnd dialog, std::uint16_t id, Message msg, WParam wParam, LParam lParam);
Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous);

// Owner drawing: WM_MEASUREITEM and WM_DRAWITEM carry a pointer to these records
// in the long parameter. The item surface draws into the control.
inline constexpr std::uint16_t ODT_LISTBOX = 2;
inline constexpr std::uint16_t ODT_BUTTON = 4;
inline constexpr std::uint16_t ODA_DRAWENTIRE = 0x1;
inline constexpr std::uint16_t ODA_SELECT = 0x2;
inline constexpr std::uint16_t ODA_FOCUS = 0x4;
inline constexpr std::uint16_t ODS_SELECTED = 0x1;
inline constexpr std::uint16_t ODS_FOCUS = 0x10;

struct MeasureItemStruct {
    std::uint16_t ctlType = 0;
    std::uint16_t ctlId = 0;
    std::uint16_t itemId = 0;
    std::uint16_t itemWidth = 0;
    std::uint16_t itemHeight = 0;
};

struct DrawItemStruct {
    std::uint16_t ctlType = 0;
    std::uint16_t ctlId = 0;
    std::uint16_t itemId = 0;
    std::uint16_t itemAction = 0;
    std::uint16_t itemState = 0;
    Hwnd hwndItem = 0;
    Hdc hdc = 0;
    Rect rcItem;
};

// ---- common file dialogs ---------------------------------------------------------

struct OpenFileName {
    Hwnd owner = 0;
    std::string title;
    // Pairs of (description, pattern), as made from a "|"-separated filter string.
    std::vector<std::pair<std::string, std::string>> filters;
    // Further pairs shown after filters (forms beside the program's own, all files);
    // filterIndex counts on through them.
    std::vector<std::pair<std::string, std::string>> extraFilters;
    int filterIndex = 1;            // 1-based; 0 means the first pair; updated on OK
    std::string file;               // in: initial name; out: the chosen full path
    std::string fileTitle;          // out: name and extension of the chosen file
    std::size_t maxFile = 128;      // room of the program's file buffer, terminator included; 0: any length
    std::string initialDir;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
    bool hideReadOnly = true;
    DlgProc hook = nullptr;         // receives WM_CTLCOLOR requests of the dialog
};

// Splits "A|*.a|B|*.b|" at its last character into (description, pattern) pairs.
std::vector<std::pair<std::string, std::string>> SplitFilterString(const std::string& filter);

bool GetOpenFileName(OpenFileName& ofn);
bool GetSaveFileName(OpenFileName& ofn);

}  // namespace platform
