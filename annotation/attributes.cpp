// "Tool Attributes" (dialog 56): the current tool's picture and name, a swatch of
// its colour and a sample of its line; for the Draw tool the way into "Palette" and
// "Line Width". The three templates are registered here.
#include "annotation/attributes.h"

#include <string>

#include "annotation/attributes_samples.h"
#include "annotation/line.h"
#include "annotation/tools.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "toolbox/toolbox.h"

namespace annotation {
namespace {

// Runs the modal tool dialog and builds the templates for it and its two sub-dialogs, which must
// be registered before RunToolAttributes can open them. TOOLATTRPROC hands its messages to
// helpers: Open copies the edited row into g_dialog, the drawing helpers read that copy, and OK
// writes it back. A sub-dialog runs while this one is hidden, and its result must be in g_dialog
// before this one is shown again, because showing it redraws from there.
constexpr int kPointerPicture = 212;
constexpr int kDrawPicture = 214;
constexpr platform::Rect kPictureRect{10, 10, 42, 42};
constexpr int kNameY = 45;
constexpr platform::Point kColorIconAt{200, 22};
// Inset three pixels from kColorIconAt on both axes (200 + 3, 22 + 3), so the icon's edge stays
// visible around the colour; move the two together.
constexpr platform::Rect kSwatchRect{203, 25, 229, 51};
constexpr platform::Point kLineIconAt{200, 62};
constexpr int kSampleLeft = 210;
constexpr int kSampleRight = 220;
// Sixteen pixels below the top of the line icon (62 + 16), the middle of an icon of the usual 32
// pixels.
constexpr int kSampleY = 78;

// The working values while the dialog is open; only OK writes them to the row.
struct AttributesDialog {
    std::uint16_t tool = kPointerTool;
    int width = 0;
    platform::ColorRef colour = 0;
    // Both icons are held from Open until FreeIcons; zero means there is none, and DrawIcons then
    // skips it.
    platform::Hicon colorIcon = 0;
    platform::Hicon lineIcon = 0;
};
AttributesDialog g_dialog;

bool ShowsDraw() { return g_dialog.tool == kDrawTool; }

void DrawPictureAndName(platform::Hwnd dialog, platform::Hdc hdc) {
    const platform::Rect& r = kPictureRect;
    toolbox::DrawBitmapResource(dialog, app::State().instance, ShowsDraw() ? kDrawPicture : kPointerPicture, r.left,
                                r.top, r.right, r.bottom);
    // In the default opaque mode TextOut fills the box behind the letters with this colour, so it
    // has to match the grey of the dialog.
    platform::SetBkColor(hdc, samples::kLightGrey);
    platform::SetTextColor(hdc, samples::kBlack);
    if (ShowsDraw())
        platform::TextOut(hdc, 10, kNameY, "Draw");
    else
        platform::TextOut(hdc, 5, kNameY, "Pointer");
}

void DrawIcons(platform::Hdc hdc) {
    if (g_dialog.colorIcon) platform::DrawIcon(hdc, kColorIconAt.x, kColorIconAt.y, g_dialog.colorIcon);
    if (g_dialog.lineIcon) platform::DrawIcon(hdc, kLineIconAt.x, kLineIconAt.y, g_dialog.lineIcon);
}

void DrawSwatch(platform::Hdc hdc) { samples::FillSwatch(hdc, kSwatchRect, g_dialog.colour); }

void DrawSample(platform::Hdc hdc) {
    samples::DrawLineSample(hdc, kSampleLeft, kSampleRight, kSampleY, g_dialog.width, g_dialog.colour);
}

// The enabled state that Open gives the two buttons also serves later as the record of what the
// tool allows: Command and PositionChanged ask it instead of the tool.
bool ButtonEnabled(platform::Hwnd dialog, std::uint16_t id) {
    return platform::IsWindowEnabled(platform::GetDlgItem(dialog, id));
}

// Runs more than once per dialog, on OK or Cancel and again on WM_DESTROY; zeroing the handles
// keeps the later call from destroying an icon twice.
void FreeIcons() {
    if (g_dialog.colorIcon) platform::DestroyIcon(g_dialog.colorIcon);
    if (g_dialog.lineIcon) platform::DestroyIcon(g_dialog.lineIcon);
    g_dialog.colorIcon = 0;
    g_dialog.lineIcon = 0;
}

void Open(platform::Hwnd dialog, platform::LParam tool) {
    FreeIcons();
    const platform::Hinstance instance = app::State().instance;
    g_dialog.colorIcon = platform::LoadIcon(instance, std::to_string(resources::kColorSampleIcon));
    g_dialog.lineIcon = platform::LoadIcon(instance, std::to_string(resources::kLineSampleIcon));
    // Any start parameter other than the Draw tool counts as Pointer.
    g_dialog.tool = tool == kDrawTool ? kDrawTool : kPointerTool;
    // The row is chosen by the current tool, not by the parameter; the two agree because
    // RunToolAttributes passes the current tool.
    const app::ToolSettings& row = samples::EditedRow();
    g_dialog.width = row.width;
    g_dialog.colour = row.color;

    samples::DialogSurface surface(dialog);
    // The template has no WS_VISIBLE, so the dialog appears only here, with its working values
    // already loaded for any drawing this sets off.
    platform::ShowWindow(dialog, platform::SW_SHOW);
    DrawPictureAndName(dialog, surface.hdc());
    if (ShowsDraw()) {
        DrawSwatch(surface.hdc());
        DrawSample(surface.hdc());
    }
    // Only the Draw tool has anything to change; Fill is never offered.
    platform::EnableWindow(platform::GetDlgItem(dialog, kDrawingColorButton), ShowsDraw());
    platform::EnableWindow(platform::GetDlgItem(dialog, kLineWidthButton), ShowsDraw());
    platform::EnableWindow(platform::GetDlgItem(dialog, kFillCheckBox), false);
}

void Paint(platform::Hwnd dialog) {
    platform::PaintStruct paint;
    samples::DialogSurface surface(dialog, paint);
    DrawPictureAndName(dialog, surface.hdc());
    // The icons go first: the swatch and the line sample lie inside them and would be covered by a
    // later DrawIcon.
    DrawIcons(surface.hdc());
    if (ShowsDraw()) {
        DrawSwatch(surface.hdc());
        DrawSample(surface.hdc());
    }
}

// Also on each return from a sub-dialog, when the dialog is shown again.
void PositionChanged(platform::Hwnd dialog) {
    samples::DialogSurface surface(dialog);
    DrawIcons(surface.hdc());
    // The template creates both buttons disabled, so a position change that arrives before Open
    // has enabled them draws the icons alone.
    if (ButtonEnabled(dialog, kLineWidthButton)) DrawSample(surface.hdc());
    if (ButtonEnabled(dialog, kDrawingColorButton)) DrawSwatch(surface.hdc());
}

void ChooseColour(platform::Hwnd dialog) {
    platform::ShowWindow(dialog, platform::SW_HIDE);
    platform::DialogBoxParam(app::State().instance, kPaletteDialog, dialog, PALETTEPROC, 0);
    // "Palette" has stored an accepted colour into the row itself.
    g_dialog.colour = samples::EditedRow().color;
    // Shown only after the colour is updated, since PositionChanged then paints the swatch from
    // g_dialog.
    platform::ShowWindow(dialog, platform::SW_SHOW);
}

// Starts from the working width, so a second visit continues from the last choice. Cancel gives 0
// and a failed dialog -1, and both fall back to the row: with 3 in the row and 7 chosen earlier, a
// cancelled second visit leaves 3.
void ChooseWidth(platform::Hwnd dialog) {
    platform::ShowWindow(dialog, platform::SW_HIDE);
    const platform::LResult width =
        platform::DialogBoxParam(app::State().instance, kLineWidthDialog, dialog, LINEWIDTHPROC, g_dialog.width);
    // Cancelled (or no dialog): back to the row's width.
    g_dialog.width = width > 0 ? static_cast<int>(width) : samples::EditedRow().width;
    platform::ShowWindow(dialog, platform::SW_SHOW);
}

platform::LResult Command(platform::Hwnd dialog, platform::WParam id) {
    switch (id) {
    case kDrawingColorButton:
        if (ButtonEnabled(dialog, kDrawingColorButton)) ChooseColour(dialog);
        return 1;
    case kLineWidthButton:
        if (ButtonEnabled(dialog, kLineWidthButton)) ChooseWidth(dialog);
        return 1;
    case platform::IDOK: {
        app::ToolSettings& row = samples::EditedRow();
        // The narrowing loses nothing: the value came from the row itself or from the Line Width
        // dialog, which also keeps it within 16 bits.
        row.width = static_cast<std::int16_t>(g_dialog.width);
        row.color = g_dialog.colour;
        FreeIcons();
        platform::EndDialog(dialog, 1);
        return 1;
    }
    case platform::IDCANCEL:
        FreeIcons();
        platform::EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
constexpr std::uint32_t kButton = kChild | platform::WS_TABSTOP | platform::BS_PUSHBUTTON;

// BS_PUSHBUTTON is zero, so a button kind passed in extra, such as BS_DEFPUSHBUTTON, takes effect
// by being or-ed in.
platform::ControlTemplate Button(const char* text, std::uint16_t id, std::int16_t x, std::int16_t y, std::int16_t cx,
                                 std::int16_t cy, std::uint32_t extra = 0) {
    return {"button", text, id, x, y, cx, cy, kButton | extra};
}

// Positions and sizes are dialog units, which scale with the font set here, while the icons,
// swatches and samples are placed in pixels. Another font or size would shift the controls away
// from what is painted beside them.
platform::DialogTemplate Dialog(std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
                                const char* caption) {
    platform::DialogTemplate t;
    t.style = style;
    t.x = x, t.y = y, t.cx = cx, t.cy = cy;
    t.caption = caption;
    t.fontName = "Times New Roman";
    t.fontSize = 10;
    return t;
}

}  // namespace

void RegisterToolAttributeDialogs() {
    // For the two sub-dialogs only; "Tool Attributes" leaves out WS_VISIBLE because Open shows it
    // itself.
    constexpr std::uint32_t kVisiblePopup = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CAPTION;

    platform::DialogTemplate attributes =
        Dialog(platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_MODALFRAME, 22, 17,
               139, 90, "Tool Attributes");
    attributes.controls = {
        Button("OK", platform::IDOK, 14, 71, 50, 14),
        Button("Cancel", platform::IDCANCEL, 75, 71, 50, 14),
        Button("Drawing Color", kDrawingColorButton, 35, 13, 72, 15, platform::WS_DISABLED),
        Button("Line Width", kLineWidthButton, 35, 34, 72, 15, platform::WS_DISABLED),
        {"button", "Fill", kFillCheckBox, 65, 55, 29, 10,
         kChild | platform::WS_TABSTOP | platform::BS_AUTOCHECKBOX | platform::WS_DISABLED},
    };
    platform::RegisterDialogTemplate(kToolAttributesDialog, attributes);

    platform::DialogTemplate width = Dialog(kVisiblePopup, 17, 22, 123, 65, "Line Width");
    // The id 0xFFFF marks controls that are never looked up; the icon control names its resource
    // by the number written as text.
    width.controls = {
        {"static", std::to_string(resources::kLineSampleIcon), 0xFFFF, 6, 5, 18, 20, kChild | platform::SS_ICON},
        Button("OK", platform::IDOK, 19, 45, 37, 14),
        Button("Cancel", platform::IDCANCEL, 65, 45, 37, 14),
        {"scrollbar", "", kWidthScrollBar, 29, 29, 81, 9, kChild | platform::WS_TABSTOP | platform::SBS_HORZ},
        {"static", "", kWidthNumber, 8, 9, 15, 10, kChild | platform::SS_CENTER},
    };
    platform::RegisterDialogTemplate(kLineWidthDialog, width);

    platform::DialogTemplate palette = Dialog(kVisiblePopup, 22, 17, 256, 113, "Palette");
    // The colour grid and the current colour are not controls: PALETTEPROC paints them inside
    // these two group boxes, so moving a box means moving its pixel constants too.
    palette.controls = {
        Button("OK", platform::IDOK, 60, 95, 50, 14, platform::BS_DEFPUSHBUTTON),
        Button("Cancel", platform::IDCANCEL, 145, 94, 50, 14),
        {"button", "Current System Palette", 0xFFFF, 83, 5, 161, 81, kChild | platform::BS_GROUPBOX},
        {"button", "Current Color", 0xFFFF, 10, 18, 56, 41, kChild | platform::BS_GROUPBOX},
    };
    platform::RegisterDialogTemplate(kPaletteDialog, palette);
}

platform::LResult TOOLATTRPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                               platform::LParam lParam) {
    switch (msg) {
    case platform::WM_INITDIALOG:
        Open(dialog, lParam);
        return 1;   // the dialog manager puts the focus on the first control
    case platform::WM_CTLCOLOR:
        // The result of this message is a background brush, not a handled flag, so it is passed on
        // unchanged.
        return app::LightGreyColours(wParam, lParam);
    case platform::WM_PAINT:
        Paint(dialog);
        return 1;
    case platform::WM_WINDOWPOSCHANGED:
        PositionChanged(dialog);
        // Zero leaves the message to the default handling as well, which derives the size and move
        // messages from it.
        return 0;
    case platform::WM_COMMAND:
        return Command(dialog, wParam);
    case platform::WM_DESTROY:
        FreeIcons();   // however the dialog ended
        return 0;
    default:
        return 0;
    }
}

platform::LResult RunToolAttributes(platform::Hwnd mainWindow) {
    app::HideToolbox();
    // Blocks until the dialog ends; the current tool travels as the start parameter and reaches
    // Open as lParam.
    const platform::LResult result = platform::DialogBoxParam(app::State().instance, kToolAttributesDialog,
                                                              mainWindow, TOOLATTRPROC, app::State().currentTool);
    // Works only once the dialog is gone, since TakeFocus passes over a window that a modal dialog
    // has disabled.
    TakeFocus(mainWindow);
    app::ShowToolboxIfWanted();
    return result;
}

}  // namespace annotation
