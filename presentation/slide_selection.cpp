// The slide selection dialog (50) and its procedure SELWNDPROC.
#include "app/shell.h"
#include "presentation/slide_selection.h"

#include <string_view>

#include "app/errors.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "presentation/dialogs.h"
#include "presentation/presentation_file.h"

namespace presentation {

namespace {

// These ids serve as both control ids and WM_COMMAND ids. The list box is created in code, so its
// id must match here, in MakeListBox, in OnCommand and in the WM_MEASUREITEM check.
constexpr std::uint16_t kListBox = 100;
constexpr std::uint16_t kLoadSlide = 110;
constexpr std::uint16_t kLoadFirstSlide = 120;
constexpr std::uint16_t kCancel = 130;
constexpr std::uint16_t kLoadFromDisk = 140;
constexpr platform::WParam kLoadFileCommand = 18;
// The sizes depend on one another: a cell is 132 + 2 * 5 = 142 wide, and the list shows 568 / 142
// = 4 cells at once. A thumbnail covers rows 5 to 103 of its cell, so the label at 108 clears it.
constexpr int kItemWidth = 142;
constexpr int kItemHeight = 144;
constexpr int kListWidth = 568;
constexpr int kLabelY = 108;
constexpr int kThumbnailInset = 5;
constexpr int kNoticeX = 175;
constexpr int kNoticeY = 70;

constexpr const char* kCreatingText = "Please Wait...Creating Image Directory";
constexpr const char* kNoPresentationText = "No Presentation Has Been Loaded";

// The state of the one selection dialog that can be open.
struct Selection {
    // A snapshot taken when the dialog opens. Zero also stands for "no presentation" and decides
    // which notice and which commands apply.
    std::uint16_t slideCount = 0;
    platform::Hglobal thumbnails = 0;   // 16-bit bitmap handles, one per slide
    platform::Hwnd listBox = 0;
    bool choiceMade = false;
    std::uint16_t highlighted = 0;
    platform::Hglobal slideTable = 0;   // of the presentation the thumbnails show
};
// Reset by InitDialog at each opening. ChooseSlide looks at it again after the dialog has ended,
// so it has to outlive the window.
Selection g_selection;

// Paints straight onto the dialog instead of during WM_PAINT, so the text is lost whenever that
// area is repainted.
void DrawNotice(platform::Hwnd dialog, const char* text) {
    const platform::Hdc hdc = platform::GetDC(dialog);
    if (!hdc) return;
    platform::SetTextColor(hdc, platform::RGB(0, 127, 255));
    platform::SetBkColor(hdc, platform::RGB(192, 192, 192));
    platform::TextOut(hdc, kNoticeX, kNoticeY, text);
    platform::ReleaseDC(dialog, hdc);
}

// Grows the thumbnail list to hold slide index and stores its thumbnail there; a
// slide whose pixels did not load gets none.
void AddThumbnail(std::uint16_t index, bool loaded) {
    // Room for slots 0 to index: slide 4 needs five handles. GHND zeroes new memory, so a slot not
    // yet filled reads as "no thumbnail".
    const std::size_t bytes = (static_cast<std::size_t>(index) + 1) * sizeof(platform::Hbitmap);
    Selection& sel = g_selection;
    if (!sel.thumbnails) {
        sel.thumbnails = platform::GlobalAlloc(platform::GHND, bytes);
    } else if (platform::GlobalSize(sel.thumbnails) < bytes) {
        // The result is not tested here; a block that failed to grow is caught by the size check
        // below. The lock is taken only after this call, because resizing may move the block.
        platform::GlobalReAlloc(sel.thumbnails, bytes, platform::GHND);
    }
    // The copy holds the DIB's handle, not its pixels. DropSlideBits puts a new block in the entry
    // and frees the old one, so this copy is good only until that call.
    SlideEntry entry;
    const bool haveEntry = GetSlideEntry(index, entry);
    platform::GlobalLockGuard list(sel.thumbnails);
    if (!haveEntry || !list || platform::GlobalSize(sel.thumbnails) < bytes) {
        app::ReportError(16);
        return;
    }
    platform::Hbitmap thumbnail = 0;
    if (platform::GlobalLockGuard dib(entry.dib); loaded && dib) {
        thumbnail = MakeThumbnail({dib.get(), platform::GlobalSize(entry.dib)});
    }
    list.get<platform::Hbitmap>()[index] = thumbnail;
}

// Checks the index against the block's real size as well as the slide count, since the list may
// have stopped growing early. The handle stays owned by the list; callers must not delete it.
platform::Hbitmap ThumbnailOf(std::uint16_t index) {
    const Selection& sel = g_selection;
    if (!sel.thumbnails || index >= sel.slideCount) return 0;
    platform::GlobalLockGuard list(sel.thumbnails);
    if (!list || platform::GlobalSize(sel.thumbnails) < (index + 1u) * sizeof(platform::Hbitmap)) return 0;
    return list.get<platform::Hbitmap>()[index];
}

// Frees the bitmaps, their list and the list box, zeroing the handles so that a second call finds
// nothing to do. If the list cannot be locked, everything is kept, and ChooseSlide tries again
// after the dialog.
void ReleaseThumbnails() {
    Selection& sel = g_selection;
    if (sel.thumbnails) {
        platform::GlobalLockGuard list(sel.thumbnails);
        if (!list) {
            app::ReportError(18);
            return;
        }
        // Two limits apply: after a failed growth the block may hold fewer handles than there are
        // slides, and a block may also be larger than was asked for.
        const std::size_t held = platform::GlobalSize(sel.thumbnails) / sizeof(platform::Hbitmap);
        for (std::size_t i = 0; i < held && i < sel.slideCount; ++i) {
            if (const platform::Hbitmap b = list.get<platform::Hbitmap>()[i]) platform::DeleteObject(b);
        }
    }
    if (sel.thumbnails) platform::GlobalFree(sel.thumbnails);
    sel.thumbnails = 0;
    // By now the thumbnail handle is zero, so a draw request caused by these calls returns at once
    // from DrawItem. When ChooseSlide calls after the dialog has ended, the child window may
    // already be gone, hence IsWindow.
    if (sel.listBox && platform::IsWindow(sel.listBox)) {
        platform::SendMessage(sel.listBox, platform::LB_RESETCONTENT, 0, 0);
        platform::DestroyWindow(sel.listBox);
    }
    sel.listBox = 0;
}

void MakeListBox(platform::Hwnd dialog) {
    Selection& sel = g_selection;
    const std::uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER |
                                platform::WS_VSCROLL | platform::LBS_NOTIFY | platform::LBS_OWNERDRAWFIXED |
                                platform::LBS_MULTICOLUMN;
    // The height is one cell plus scroll bar room, which keeps the columns in a single row.
    // WM_MEASUREITEM arrives during this call, before sel.listBox is set, so the procedure
    // recognises the list by its id.
    sel.listBox = platform::CreateWindow("listbox", "", style, 0, 0, kListWidth,
                                         kItemHeight + platform::GetSystemMetrics(platform::SM_CYVSCROLL), dialog,
                                         kListBox, app::State().instance);
    if (!sel.listBox) return;
    for (std::uint16_t i = 0; i < sel.slideCount; ++i) {
        std::string noText;
        // Item i must be slide i: DrawItem and the selection code work from the item's index and
        // never read its text.
        platform::SendMessage(sel.listBox, platform::LB_INSERTSTRING, i, reinterpret_cast<platform::LParam>(&noText));
        platform::SendMessage(sel.listBox, platform::LB_SETCURSEL, i, 0);
    }
}

void InitDialog(platform::Hwnd dialog, platform::LParam parameter) {
    Selection& sel = g_selection;
    // Overwrites the old handles without freeing them, relying on ChooseSlide's cleanup after the
    // previous run.
    sel = Selection{};
    // Shown now rather than after WM_INITDIALOG returns, so that the notice is visible while the
    // slides are read.
    platform::ShowWindow(dialog, platform::SW_SHOW);
    platform::UpdateWindow(dialog);

    const auto block = static_cast<platform::Hglobal>(parameter);
    if (block) {
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            app::ReportError(17);
            return;
        }
        // Word 1 is the count ChooseSlide stored; word 0 is not read here.
        sel.slideCount = lock.get<std::uint16_t>()[1];
        sel.slideTable = app::State().presentation.slideTable;
        DrawNotice(dialog, kCreatingText);
        platform::EnableWindow(platform::GetDlgItem(dialog, kLoadFirstSlide), true);
        platform::EnableWindow(platform::GetDlgItem(dialog, kLoadSlide), true);
    }
    for (std::uint16_t i = 0; i < sel.slideCount; ++i) {
        // Each slide is loaded, reduced and dropped before the next, so the full pixels of only
        // one slide at a time are held for this pass.
        AddThumbnail(i, LoadSlideBits(i, nullptr) == 1);
        DropSlideBits(i);
    }
    // The list is made only when there are slides; otherwise it would hide the notice.
    if (sel.slideCount > 0) MakeListBox(dialog);
    else DrawNotice(dialog, kNoPresentationText);
    const std::uint16_t current = app::State().presentation.currentSlide;
    if (sel.listBox) platform::SendMessage(sel.listBox, platform::LB_SETCURSEL, current, 0);
    // Set by hand because LB_SETCURSEL sends no LBN_SELCHANGE. It also lets Load Slide work when
    // the list box could not be created.
    sel.highlighted = current;
}

void DrawItem(const platform::DrawItemStruct& item) {
    const Selection& sel = g_selection;
    if (!sel.thumbnails || !app::State().presentation.slideTable || item.itemId >= sel.slideCount) return;
    // The state is compared for equality, not tested bit by bit: selected with focus is dark for
    // every action, selected alone only for a full draw or a selection change.
    const bool selected = (item.itemState == platform::ODS_SELECTED &&
                           (item.itemAction == platform::ODA_DRAWENTIRE || item.itemAction == platform::ODA_SELECT)) ||
                          item.itemState == (platform::ODS_SELECTED | platform::ODS_FOCUS);
    platform::FillRect(item.hdc, item.rcItem,
                       platform::GetStockObject(selected ? platform::DKGRAY_BRUSH : platform::LTGRAY_BRUSH));
    platform::TextMetric tm;
    if (platform::GetTextMetrics(item.hdc, tm)) {
        const std::string label = SlideLabel(SlideName(item.itemId));
        // Centres by average character width: in a cell at left 0, a 5-letter label at 8 pixels
        // each starts at 71 - 20 = 51. With a proportional font this is approximate.
        const int x = item.rcItem.left + item.rcItem.width() / 2 - static_cast<int>(label.size()) * tm.aveCharWidth / 2;
        platform::TextOut(item.hdc, x, item.rcItem.top + kLabelY, label);
    }
    if (const platform::Hbitmap thumbnail = ThumbnailOf(item.itemId)) {
        const platform::Hdc memory = platform::CreateCompatibleDC(item.hdc);
        const platform::Hgdiobj previous = platform::SelectObject(memory, thumbnail);
        platform::BitBlt(item.hdc, item.rcItem.left + kThumbnailInset, item.rcItem.top + kThumbnailInset,
                         kThumbnailWidth, kThumbnailHeight, memory, 0, 0, platform::SRCCOPY);
        // The thumbnail must leave the DC before the DC is deleted; GDI does not delete a bitmap
        // that is still selected, and ReleaseThumbnails has to delete it later.
        platform::SelectObject(memory, previous);
        platform::DeleteDC(memory);
    }
}

// Load Slide, Load First Slide and a double click: end with the chosen slide.
void LoadChosen(platform::Hwnd dialog, std::uint16_t slide) {
    Selection& sel = g_selection;
    if (sel.slideCount == 0) {
        app::ReportError(21);
        return;
    }
    // The peer's packets are handled while the dialog is open: a presentation it closed
    // or replaced meanwhile is not the one the user chose from.
    const Presentation& p = app::State().presentation;
    if (!p.isOpen() || p.slideTable != sel.slideTable || slide >= p.slideCount) {
        ReleaseThumbnails();
        platform::EndDialog(dialog, 0);
        return;
    }
    sel.choiceMade = true;
    // The dialog result says only that a slide was chosen; which one reaches the caller through
    // currentSlide.
    app::State().presentation.currentSlide = slide;
    ReleaseThumbnails();
    platform::EndDialog(dialog, 1);
}

bool OnCommand(platform::Hwnd dialog, platform::WParam id, platform::LParam lParam) {
    Selection& sel = g_selection;
    switch (id) {
        case kCancel:
        case platform::IDCANCEL:
            if (sel.slideCount) ReleaseThumbnails();
            platform::EndDialog(dialog, 0);
            return true;
        case kListBox:
            // The notification code travels in the high word of lParam, so wParam can be compared
            // whole as the control id.
            if (platform::HIWORD(lParam) == platform::LBN_SELCHANGE && sel.listBox) {
                // With no selection LB_GETCURSEL gives -1, which becomes 65535 here. No 16-bit
                // slide count exceeds that, so LoadChosen refuses it.
                sel.highlighted = static_cast<std::uint16_t>(
                    platform::SendMessage(sel.listBox, platform::LB_GETCURSEL, 0, 0));
            } else if (platform::HIWORD(lParam) == platform::LBN_DBLCLK && sel.slideCount) {
                LoadChosen(dialog, sel.highlighted);
            }
            return true;
        case kLoadSlide:
            LoadChosen(dialog, sel.highlighted);
            return true;
        case kLoadFirstSlide:
            LoadChosen(dialog, 0);
            return true;
        case kLoadFromDisk:
            sel.choiceMade = true;
            if (sel.slideCount) ReleaseThumbnails();
            // Ends with 0 like Cancel, since no slide of the present file is to be shown.
            platform::EndDialog(dialog, 0);
            // Runs once this dialog and the select command have finished.
            platform::PostMessage(app::State().mainWindow, platform::WM_COMMAND, kLoadFileCommand, 0);
            return true;
        default:
            return false;
    }
}

}  // namespace

// "C:\SHOW\INTRO.BMP" gives "INTRO" and "A.B.BMP" gives "A.B". A dot in first place is not taken
// as an extension, so ".BMP" stays whole.
std::string SlideLabel(const std::string& slideName) {
    const std::size_t slash = slideName.find_last_of("/\\:");
    std::string file = slash == std::string::npos ? slideName : slideName.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

platform::Hbitmap MakeThumbnail(std::span<const std::uint8_t> dib) {
    platform::DibInfo info;
    if (!platform::MeasureDib(dib, info)) return 0;
    const platform::Hdc screen = platform::GetDC(0);
    if (!screen) return 0;
    // The whole image stretched into 132 x 99 on the screen's surface, with no palette
    // selected: only the pixels the stretch samples are decoded.
    const platform::Hbitmap small = platform::CreateStretchedDIBitmap(screen, dib, kThumbnailWidth, kThumbnailHeight);
    // The bitmap does not depend on this DC and outlives it. The caller owns it and must delete
    // it, as ReleaseThumbnails does.
    platform::ReleaseDC(0, screen);
    return small;
}

platform::LResult SELWNDPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam) {
    switch (msg) {
        case platform::WM_INITDIALOG:
            InitDialog(dialog, lParam);
            return 1;
        case platform::WM_MEASUREITEM: {
            auto* item = reinterpret_cast<platform::MeasureItemStruct*>(lParam);
            if (!item || item->ctlId != kListBox) return 0;
            item->itemWidth = kItemWidth;
            item->itemHeight = kItemHeight;
            return 1;
        }
        case platform::WM_DRAWITEM:
            if (const auto* item = reinterpret_cast<const platform::DrawItemStruct*>(lParam); item) DrawItem(*item);
            return 1;
        case platform::WM_COMMAND:
            return OnCommand(dialog, wParam, lParam) ? 1 : 0;
        case platform::WM_CTLCOLOR:
            return app::LightGreyColours(wParam, lParam);
        case platform::WM_WINDOWPOSCHANGED:
            // Draws the notice again after the window has moved or changed, as nothing else
            // repaints it.
            if (g_selection.slideCount == 0) DrawNotice(dialog, kNoPresentationText);
            return 0;
        default:
            return 0;
    }
}

int ChooseSlide(platform::Hwnd owner, platform::Hinstance instance) {
    const Presentation& p = app::State().presentation;
    // With no open file or no slides the count is 0, no block is made, and the dialog gets a zero
    // parameter, which leads it to the notice.
    const std::uint16_t count = p.isOpen() ? p.slideCount : 0;
    platform::Hglobal block = 0;
    if (count != 0) {
        block = platform::GlobalAlloc(platform::GHND, 2 * sizeof(std::uint16_t));
        platform::GlobalLockGuard lock(block);
        if (!block || !lock) {
            if (block) platform::GlobalFree(block);
            app::ReportError(17);
            return 0;
        }
        lock.get<std::uint16_t>()[0] = 1;   // the presentation file (one per program)
        lock.get<std::uint16_t>()[1] = count;
    }
    const platform::LResult result =
        platform::DialogBoxParam(instance, kSelectionDialog, owner, SELWNDPROC, static_cast<platform::LParam>(block));
    // A dialog ended any other way leaves nothing behind.
    if (g_selection.thumbnails || g_selection.listBox) ReleaseThumbnails();
    // Freed only here: the dialog is modal, and InitDialog reads the block while DialogBoxParam is
    // running.
    if (block) platform::GlobalFree(block);
    // Every result but 1 means nothing to load, including the -1 of a dialog box that could not be
    // created.
    return result == 1 ? 1 : 0;
}

}  // namespace presentation
