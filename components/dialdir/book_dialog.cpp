// The Phone Book dialog (300): the entries with name, number and speed in columns;
// Dial ends it with the chosen entry, Add, Edit and Delete change the book and keep
// it in its file at once, Cancel ends it with nothing chosen.
#include <algorithm>

#include "components/dialdir/book_dialogs.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace dialdir {

namespace {

// Turns what the user does in a modal list dialog into one int for the caller. RunBookDialog fills
// the shared `run` before the dialog starts; BookProc then hands messages to small handlers that
// reach the book through it. A change goes into the book in memory first, then through Keep to the
// file and back into the list. DrawEntry looks an entry up by its item number, so list order and
// book order must stay the same. Endings from inside the dialog go through End, which puts the
// cursor back.
constexpr const char* kCaption = "Phone Book";
constexpr std::int16_t kItemHeightUnits = 10;
constexpr platform::ColorRef kSelectedBackground = platform::RGB(0, 0, 128);

// The book being shown (one at a time: the dialog is modal).
struct BookRun {
    // Borrowed from the caller of RunBookDialog, so the book must outlive the dialog; null while
    // no dialog runs.
    PhoneBook* book = nullptr;
    std::string path;
    platform::Hcursor previousCursor = 0;
    platform::Hfont font = 0;   // the dialog's own font, for the list's items
};
BookRun run;

// Gives a horizontal distance in pixels. The template places the headings in the same dialog
// units, so the drawn columns line up with them.
int Units(platform::Hwnd dialog, std::int16_t x) {
    return platform::MapDialogRect(dialog, platform::Rect{x, 0, x, 0}).left;
}

// A negative answer means nothing is selected; callers test for it before using the value as a
// book index.
int Selected(platform::Hwnd dialog) {
    return static_cast<int>(platform::SendDlgItemMessage(dialog, kEntryList, platform::LB_GETCURSEL, 0, 0));
}

// Dial, Edit and Delete need a chosen entry and are switched together; Add and Cancel stay usable
// with an empty book.
void UpdateButtons(platform::Hwnd dialog) {
    const bool chosen = Selected(dialog) >= 0;
    for (const std::uint16_t id : {static_cast<std::uint16_t>(platform::IDOK), kEditButton, kDeleteButton})
        platform::EnableWindow(platform::GetDlgItem(dialog, id), chosen);
}

// Shows the book's entries with the one at `select` chosen (none when out of range).
void FillList(platform::Hwnd dialog, std::size_t select) {
    // The list is rebuilt whole instead of patched, so that item i is entry i again after an add,
    // an edit or a delete.
    platform::SendDlgItemMessage(dialog, kEntryList, platform::LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < run.book->size(); ++i) {
        std::string name = run.book->at(i).name;
        platform::SendDlgItemMessage(dialog, kEntryList, platform::LB_ADDSTRING, 0,
                                     reinterpret_cast<platform::LParam>(&name));
    }
    // With 3 entries, select 2 picks the last one, while select 3 sends 0xFFFF, which is -1 as a
    // 16-bit word and clears the selection.
    const bool valid = select < run.book->size();
    platform::SendDlgItemMessage(dialog, kEntryList, platform::LB_SETCURSEL,
                                 valid ? static_cast<platform::WParam>(select) : 0xFFFF, 0);
    UpdateButtons(dialog);
}

void Open(platform::Hwnd dialog) {
    run.previousCursor = platform::SetCursor(platform::LoadCursor(0, platform::IDC_ARROW));
    FillList(dialog, 0);
    platform::SetFocus(platform::GetDlgItem(dialog, kEntryList));
}

// `result` becomes the return value of RunBookDialog: 0 for Cancel, a position from 1 up, or a
// negative Result.
void End(platform::Hwnd dialog, int result) {
    platform::SetCursor(run.previousCursor);
    platform::EndDialog(dialog, result);
}

// Writes the changed book; a failure ends the dialog with its result.
void Keep(platform::Hwnd dialog, std::size_t select) {
    // The change is already in the book here. If it cannot be saved the dialog closes, so the user
    // does not go on working with a list the file does not match.
    if (run.book->save(run.path) != Result::Ok) {
        End(dialog, static_cast<int>(Result::CannotWrite));
        return;
    }
    FillList(dialog, select);
}

void Dial(platform::Hwnd dialog) {
    const int i = Selected(dialog);
    // The + 1 keeps the first entry apart from Cancel: index 0 ends the dialog with 1, and Dialdir
    // takes the 1 off again.
    if (i >= 0) End(dialog, i + 1);
}

void Add(platform::Hwnd dialog) {
    // Tested before the editor opens, so that nobody types an entry for which there is no place.
    // It also leaves a full book out of the reasons for append to fail below, which is reported as
    // NoMemory.
    if (run.book->size() >= kMaxEntries) {
        platform::MessageBox(dialog, "The phone book is full.", kCaption,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    Entry entry;
    if (!RunEntryDialog(dialog, entry, true)) return;
    if (!run.book->append(entry)) {
        End(dialog, static_cast<int>(Result::NoMemory));
        return;
    }
    Keep(dialog, run.book->size() - 1);
}

void Edit(platform::Hwnd dialog) {
    const int i = Selected(dialog);
    if (i < 0) return;
    const auto index = static_cast<std::size_t>(i);
    // A copy is edited; the book changes only through replace, after the user has accepted.
    Entry entry = run.book->at(index);
    if (!RunEntryDialog(dialog, entry, false)) return;
    if (!run.book->replace(index, entry)) {
        End(dialog, static_cast<int>(Result::NoMemory));
        return;
    }
    Keep(dialog, index);
}

void Delete(platform::Hwnd dialog) {
    const int i = Selected(dialog);
    if (i < 0) return;
    const auto index = static_cast<std::size_t>(i);
    const std::string question = "Delete the entry \"" + run.book->at(index).name + "\"?";
    if (platform::MessageBox(dialog, question, kCaption, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    if (!run.book->remove(index)) {
        End(dialog, static_cast<int>(Result::NoMemory));
        return;
    }
    // Removing index 4 of 5 gives min(4, 3) = 3; removing index 1 gives 1, the entry that moved
    // up. After the sole entry is removed, size() - 1 wraps to the largest value, min gives 0, and
    // FillList finds that out of range.
    Keep(dialog, std::min(index, run.book->size() - 1));   // the next one, else the last; none when empty
}

// text, cut with "..." where it would pass `width` pixels.
std::string Fit(platform::Hdc hdc, const std::string& text, int width) {
    if (platform::GetTextExtent(hdc, text) <= width) return text;
    // Drops one byte at a time and measures with the dots included. When not even the dots fit,
    // `cut` ends up empty and "..." is returned although it is wider than `width`.
    std::string cut = text;
    while (!cut.empty() && platform::GetTextExtent(hdc, cut + "...") > width) cut.pop_back();
    return cut + "...";
}

void DrawEntry(platform::Hwnd dialog, const platform::DrawItemStruct& item) {
    // An item number with no entry behind it is left undrawn.
    if (item.itemId >= run.book->size()) return;
    const Entry entry = run.book->at(item.itemId);
    const bool selected = (item.itemState & platform::ODS_SELECTED) != 0;
    const auto white = static_cast<platform::Hbrush>(platform::GetStockObject(platform::WHITE_BRUSH));
    // The solid brush is made for this one fill and has to be deleted after it, or drawing
    // selected rows would use up brushes. The white one is a stock object and is not deleted.
    const platform::Hbrush background = selected ? platform::CreateSolidBrush(kSelectedBackground) : white;
    platform::FillRect(item.hdc, item.rcItem, background);
    if (selected) platform::DeleteObject(background);
    // Selected before any text is measured, because Fit measures with the font the device context
    // holds. Without a font of its own the list is drawn in the one already there.
    const platform::Hgdiobj previousFont = run.font ? platform::SelectObject(item.hdc, run.font) : 0;
    platform::SetBkMode(item.hdc, platform::TRANSPARENT);
    platform::SetTextColor(item.hdc, selected ? platform::RGB(255, 255, 255) : platform::RGB(0, 0, 0));

    const int gap = Units(dialog, 4);
    const int nameX = item.rcItem.left + Units(dialog, kNameColumn);
    const int numberX = item.rcItem.left + Units(dialog, kNumberColumn);
    const int speedX = item.rcItem.left + Units(dialog, kSpeedColumn);
    const int y = item.rcItem.top + 1;
    // Name and number stop 4 units short of the next column: the name gets 112 - 2 - 4 = 106
    // dialog units, the number 214 - 112 - 4 = 98.
    platform::TextOut(item.hdc, nameX, y, Fit(item.hdc, entry.name, numberX - nameX - gap));
    platform::TextOut(item.hdc, numberX, y, Fit(item.hdc, entry.number, speedX - numberX - gap));
    platform::TextOut(item.hdc, speedX, y, std::string(SpeedName(entry.speed)));
    // RunBookDialog deletes the font later, so it must not stay selected here.
    if (previousFont) platform::SelectObject(item.hdc, previousFont);
}

bool Command(platform::Hwnd dialog, platform::WParam id, platform::LParam lParam) {
    switch (id) {
        case platform::IDOK:
            Dial(dialog);
            return true;
        case kEntryList:
            // The high word of lParam tells what happened in the list; a double click does the
            // same as the Dial button.
            if (platform::HIWORD(lParam) == platform::LBN_DBLCLK) Dial(dialog);
            else if (platform::HIWORD(lParam) == platform::LBN_SELCHANGE) UpdateButtons(dialog);
            return true;
        case kAddButton:
            Add(dialog);
            return true;
        case kEditButton:
            Edit(dialog);
            return true;
        case kDeleteButton:
            Delete(dialog);
            return true;
        case platform::IDCANCEL:
            End(dialog, 0);
            return true;
        default:
            return false;
    }
}

platform::LResult BookProc(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                           platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
        case WM_INITDIALOG:
            Open(dialog);
            return 0;   // the focus is on the list
        case WM_MEASUREITEM:
            if (lParam)
                reinterpret_cast<MeasureItemStruct*>(lParam)->itemHeight =
                    static_cast<std::uint16_t>(MapDialogRect(dialog, Rect{0, 0, 0, kItemHeightUnits}).bottom);
            return 1;
        case WM_DRAWITEM:
            if (lParam && run.book) DrawEntry(dialog, *reinterpret_cast<const DrawItemStruct*>(lParam));
            return 1;
        case WM_COMMAND:
            return Command(dialog, wParam, lParam) ? 1 : 0;
        case WM_CTLCOLOR:
            return LightGrey(wParam, lParam);
        default:
            return 0;
    }
}

}  // namespace

int RunBookDialog(platform::Hwnd owner, PhoneBook& book, const std::string& path) {
    // Set before the dialog starts, because its messages are handled through `run` while
    // DialogBoxParam is still running.
    run = BookRun{&book, path, 0, platform::CreateFont("System", 8, false)};
    const platform::LResult r = platform::DialogBoxParam(0, kBookDialog, owner, BookProc, 0);
    if (run.font) platform::DeleteObject(run.font);
    run = BookRun{};
    // No handler ends the dialog with -1 (they use 0, positions, CannotWrite and NoMemory), so the
    // value cannot be mistaken for one of their results.
    if (r == -1) return static_cast<int>(Result::NoMemory);   // the dialog could not be made
    return static_cast<int>(r);
}

}  // namespace dialdir
