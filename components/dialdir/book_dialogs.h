// The phone book's dialogs: the book (a list of entries to dial, add, edit and
// delete) and the entry editor. Their templates are registered by the component
// itself each time it runs.
#pragma once

#include <cstdint>
#include <string>

#include "components/dialdir/phone_book.h"
#include "platform/types.h"

namespace dialdir {

inline constexpr int kBookDialog = 300;    // "Phone Book"
inline constexpr int kEntryDialog = 301;   // "Add Entry" / "Edit Entry"

// Controls of the book (Dial is IDOK, Cancel IDCANCEL).
inline constexpr std::uint16_t kEntryList = 110;
inline constexpr std::uint16_t kAddButton = 111;
inline constexpr std::uint16_t kEditButton = 112;
inline constexpr std::uint16_t kDeleteButton = 113;
// Where the list's columns start, in dialog units from the list's left edge.
inline constexpr std::int16_t kNameColumn = 2;
inline constexpr std::int16_t kNumberColumn = 112;
inline constexpr std::int16_t kSpeedColumn = 214;

// Controls of the entry editor (OK is IDOK, Cancel IDCANCEL).
inline constexpr std::uint16_t kNameEdit = 120;
inline constexpr std::uint16_t kNumberEdit = 121;
inline constexpr std::uint16_t kSpeedList = 122;

void RegisterBookDialogs();

// The colour answer of both dialogs: light grey behind the dialog, its buttons, its
// static texts and the message boxes they show; 0 (the default) for anything else.
platform::LResult LightGrey(platform::WParam hdc, platform::LParam lParam);

// Runs the book modally: the index + 1 of the entry chosen to dial, 0 for Cancel,
// or a negative Result when keeping a change in the file failed (CannotWrite) or
// there was no memory for it (NoMemory).
int RunBookDialog(platform::Hwnd owner, PhoneBook& book, const std::string& path);

// Runs the entry editor on entry; true when the user accepted (entry then storable).
bool RunEntryDialog(platform::Hwnd owner, Entry& entry, bool adding);

}  // namespace dialdir
