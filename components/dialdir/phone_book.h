// The phone book's entries and their data file. Knows no dialogs.
//
// The data file ("Dialdir.qz") is text, one line per entry, lines ending in LF
// (a CR before the LF is accepted):
//
//   PC Corvane Phone Book<TAB>1
//   <name><TAB><number><TAB><speed>
//   ...
//
// The first line that is not empty is the header: the title and the format
// version. Then each entry: a name of 1 to 29 and a number of 1 to 25 characters
// (single bytes, no control characters, no TAB), and the speed word as one digit,
// 0 (keep the current speed) or 1 to 8 (1200 ... 56000 bit/s). Empty lines are
// skipped. The format has no comments: a name may begin with '#'. A line that
// does not have the form of an entry is dropped; before the book is next written over such a file, the file is
// kept as "<name>.bak" so that nothing a person wrote is lost unseen. A file whose
// header is missing or of another version is not read and never written over.
//
// Writes go to "<name>.tmp", are flushed to the disk and then renamed over the
// file, so the book on disk is always either the old or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace dialdir {

inline constexpr std::size_t kNameChars = 29;     // the label buffer holds 29 characters and a zero
inline constexpr std::size_t kNumberChars = 25;   // the number buffer holds 25 characters and a zero
inline constexpr std::uint16_t kLastSpeed = 8;
inline constexpr std::size_t kMaxEntries = 1000;
inline constexpr std::string_view kFileTitle = "PC Corvane Phone Book";
inline constexpr int kFileVersion = 1;

// The results of the component's entry point, and of loading and saving.
enum class Result : std::int16_t {
    Ok = 0,
    CannotCreate = -1,
    CannotOpen = -2,
    CannotWrite = -3,
    CannotRead = -4,
    NoMemory = -5,
};

struct Entry {
    std::string name;
    std::string number;
    std::uint16_t speed = 0;   // 0 keep the current speed, 1 to 8 a speed of SpeedName
};

// "1200" ... "56000" for the speed words 1 to 8; empty for 0 and anything else.
std::string_view SpeedName(std::uint16_t speed);

// A name or number as it may be stored: control characters become spaces, leading
// and trailing spaces go, and the text is cut to `limit` characters.
std::string CleanField(std::string_view text, std::size_t limit);
bool IsStorable(const Entry& entry);

// The entries, in a movable global memory block of fixed-size records that grows by
// one record per entry added.
class PhoneBook {
public:
    PhoneBook() = default;
    ~PhoneBook();
    PhoneBook(const PhoneBook&) = delete;
    PhoneBook& operator=(const PhoneBook&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The entry at index; an empty entry for an index out of range.
    Entry at(std::size_t index) const;
    // false when there is no memory (or the book is full); the book is unchanged then.
    bool append(const Entry& entry);
    bool replace(std::size_t index, const Entry& entry);
    bool remove(std::size_t index);

    // Lines dropped by the last load (their file is kept as .bak before a write).
    std::size_t droppedLines() const { return dropped_; }

    // Reads the book from path; a missing file is created as an empty book.
    // Ok, CannotCreate, CannotOpen, CannotRead or NoMemory.
    Result load(const std::string& path);
    // Writes the book to path through a temporary file. Ok or CannotWrite.
    Result save(const std::string& path);

private:
    Result parse(const std::string& path);
    void clear();

    platform::Hglobal block_ = 0;
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace dialdir
