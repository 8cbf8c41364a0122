// The entry of the phone-book component (DIALDIR.so): Dialdir, called by the
// program's keypad with the data file's name, the owner window and the buffers for
// the chosen entry's number (26 bytes), name (30 bytes) and speed word.
//
// Result: the chosen entry's position (1, 2, ...) with the buffers filled; 0 when
// nothing was chosen; -1 the data file could not be made, -2 the existing one could
// not be opened, -3 a change could not be written to it, -4 it could not be read,
// -5 no memory. Unless an entry was chosen the number and name are left as they
// were and the speed word becomes 0 (keep the current speed), so that a cancelled
// or failed pick never changes the port's speed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "components/dialdir/book_dialogs.h"
#include "components/dialdir/phone_book.h"

namespace {

void Fill(char* out, std::size_t room, const std::string& text) {
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int16_t Dialdir(const char* dataFile, platform::Hwnd owner,
                                                                        char* number, char* label,
                                                                        std::uint16_t* speed) {
    using dialdir::Result;
    if (!number || !label || !speed) return 0;
    *speed = 0;
    if (!dataFile || dataFile[0] == '\0') return static_cast<std::int16_t>(Result::CannotCreate);

    dialdir::RegisterBookDialogs();
    dialdir::PhoneBook book;
    const std::string path = dataFile;
    if (const Result loaded = book.load(path); loaded != Result::Ok) return static_cast<std::int16_t>(loaded);

    const int chosen = dialdir::RunBookDialog(owner, book, path);
    if (chosen <= 0) return static_cast<std::int16_t>(chosen);
    const dialdir::Entry entry = book.at(static_cast<std::size_t>(chosen - 1));
    Fill(number, dialdir::kNumberChars + 1, entry.number);
    Fill(label, dialdir::kNameChars + 1, entry.name);
    *speed = entry.speed;
    return static_cast<std::int16_t>(chosen);
}
