// The phone book's entries in a global memory block, and the reading and writing of
// its data file (format in phone_book.h).
#include "components/dialdir/phone_book.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/memory.h"

namespace dialdir {

namespace {

namespace fs = std::filesystem;

// Longer lines cannot be entries (name, number, speed and two TABs are far less).
constexpr std::size_t kMaxLineChars = 256;

// One entry as it lies in the memory block: 30 + 26 + 2 = 58 bytes. It holds plain bytes and no
// pointers, so records may be moved with memmove and the block may be resized.
struct Record {
    char name[kNameChars + 1];
    char number[kNumberChars + 1];
    std::uint16_t speed;
};

// Speed word 0 has no name, so word n is found at n - 1: 1 is "1200" and 8 is "56000".
constexpr std::array<std::string_view, kLastSpeed> kSpeedNames = {"1200",  "2400",  "4800",  "9600",
                                                                  "14400", "19200", "38400", "56000"};

bool IsControl(char c) {
    // Where char is signed, a byte such as 0xE9 is negative and would pass as less than 0x20; the
    // cast keeps accented letters out of the control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

void Store(char* out, std::size_t room, const std::string& text) {
    // Leaves one byte for the zero, so `room` must be at least 1. Bytes after the zero keep their
    // old content, which Load does not read.
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string Load(const char* in, std::size_t room) { return std::string(in, ::strnlen(in, room)); }

// A field of an entry line: no control characters, 1 to limit characters once the
// spaces around it are gone.
bool ReadField(std::string_view field, std::size_t limit, std::string& out) {
    // Stricter than CleanField: a control character or an overlong text makes the field invalid
    // instead of being mended, so the line counts as dropped and its file gets a backup.
    if (std::any_of(field.begin(), field.end(), IsControl)) return false;
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    // For "  Bob " first is 2 and the last non-space is 4, so 4 - 2 + 1 = 3 characters are kept.
    field = field.substr(first, field.find_last_not_of(' ') - first + 1);
    if (field.size() > limit) return false;
    out.assign(field);
    return true;
}

bool ReadEntry(std::string_view line, Entry& entry) {
    const auto tab1 = line.find('\t');
    if (tab1 == std::string_view::npos) return false;
    const auto tab2 = line.find('\t', tab1 + 1);
    // Exactly two TABs are accepted; a third makes the line invalid.
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) return false;
    std::string speed;
    // `entry` may be partly filled when this fails, so the caller must not use it after false.
    if (!ReadField(line.substr(0, tab1), kNameChars, entry.name) ||
        !ReadField(line.substr(tab1 + 1, tab2 - tab1 - 1), kNumberChars, entry.number) ||
        !ReadField(line.substr(tab2 + 1), 1, speed))
        return false;
    // '0' + 8 is '8', so "9" is refused here; a two-digit speed has already failed the limit of 1.
    if (speed[0] < '0' || speed[0] > '0' + kLastSpeed) return false;
    entry.speed = static_cast<std::uint16_t>(speed[0] - '0');
    return true;
}

bool IsHeader(std::string_view line) {
    return line == std::string(kFileTitle) + "\t" + std::to_string(kFileVersion);
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // write may take just part of the text or be interrupted by a signal; the loop goes on
        // from `done`. A result of 0 counts as failure, so that the loop cannot spin without
        // progress.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes text to a new file at path and puts it on the disk.
bool WriteFileDurably(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // fsync comes before the rename in save, so that the new name does not come to stand for data
    // still missing from the disk. An error reported by close also counts as a failed write.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

std::string_view SpeedName(std::uint16_t speed) {
    return speed >= 1 && speed <= kLastSpeed ? kSpeedNames[speed - 1] : std::string_view{};
}

std::string CleanField(std::string_view text, std::size_t limit) {
    std::string out(text);
    // Control characters become spaces before trimming, so a TAB at either end goes too. Trimming
    // comes before the cut, so leading spaces do not use up the limit.
    std::replace_if(out.begin(), out.end(), IsControl, ' ');
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    if (out.size() > limit) out.resize(limit);
    return out;
}

bool IsStorable(const Entry& entry) {
    // A field is storable when CleanField would leave it unchanged. append and replace insist on
    // this, and so save can write fields without any escaping.
    return !entry.name.empty() && !entry.number.empty() && CleanField(entry.name, kNameChars) == entry.name &&
           CleanField(entry.number, kNumberChars) == entry.number && entry.speed <= kLastSpeed;
}

PhoneBook::~PhoneBook() { clear(); }

void PhoneBook::clear() {
    if (block_) platform::GlobalFree(block_);
    block_ = 0;
    count_ = 0;
}

// Returns a copy, so the result stays valid after the block is unlocked, moved or freed.
Entry PhoneBook::at(std::size_t index) const {
    if (index >= count_) return {};
    platform::GlobalLockGuard lock(block_);
    if (!lock) return {};
    const Record& r = lock.get<Record>()[index];
    return {Load(r.name, sizeof r.name), Load(r.number, sizeof r.number), r.speed};
}

bool PhoneBook::append(const Entry& entry) {
    if (count_ >= kMaxEntries || !IsStorable(entry)) return false;
    // The block grows by one record at a time: the third entry asks for (2 + 1) * 58 = 174 bytes.
    const std::size_t bytes = (count_ + 1) * sizeof(Record);
    if (!block_) {
        block_ = platform::GlobalAlloc(platform::GHND, bytes);
        if (!block_) return false;
    } else if (!platform::GlobalReAlloc(block_, bytes, platform::GHND)) {
        return false;
    }
    // Counted first because replace accepts only an index below count_; taken back if the record
    // cannot be written.
    ++count_;
    if (replace(count_ - 1, entry)) return true;
    --count_;
    return false;
}

bool PhoneBook::replace(std::size_t index, const Entry& entry) {
    if (index >= count_ || !IsStorable(entry)) return false;
    platform::GlobalLockGuard lock(block_);
    if (!lock) return false;
    Record& r = lock.get<Record>()[index];
    Store(r.name, sizeof r.name, entry.name);
    Store(r.number, sizeof r.number, entry.number);
    r.speed = entry.speed;
    return true;
}

bool PhoneBook::remove(std::size_t index) {
    if (index >= count_) return false;
    {
        // The inner scope unlocks the block before it is resized or freed below.
        platform::GlobalLockGuard lock(block_);
        if (!lock) return false;
        Record* records = lock.get<Record>();
        // With 5 records, removing index 1 moves 5 - 1 - 1 = 3 records down; removing the last
        // moves none.
        std::memmove(records + index, records + index + 1, (count_ - index - 1) * sizeof(Record));
    }
    --count_;
    // The last removal frees the block instead of resizing it to zero bytes; the next append
    // allocates a new one.
    if (count_ == 0) clear();
    // A smaller block cannot fail to be had; if it is refused the spare record stays unused.
    else platform::GlobalReAlloc(block_, count_ * sizeof(Record), platform::GHND);
    return true;
}

Result PhoneBook::load(const std::string& path) {
    clear();
    dropped_ = 0;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, because status may set an error for a missing file as well. A missing
    // folder also ends up here, and save then fails with CannotCreate.
    if (status.type() == fs::file_type::not_found) return save(path) == Result::Ok ? Result::Ok : Result::CannotCreate;
    if (error || status.type() != fs::file_type::regular) return Result::CannotOpen;
    const Result r = parse(path);
    // A failed read leaves an empty book, not the entries read so far.
    if (r != Result::Ok) clear();
    return r;
}

Result PhoneBook::parse(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::CannotOpen;

    bool headerSeen = false;
    std::string line;
    bool lineTooLong = false;
    // One complete line: the header first, then entries.
    auto takeLine = [&]() -> Result {
        if (!lineTooLong && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() && !lineTooLong) return Result::Ok;
        if (!headerSeen) {
            // Stops at the first line that is not empty if it is not the exact header; Dialdir
            // then returns before any dialog could write to the file.
            if (lineTooLong || !IsHeader(line)) return Result::CannotRead;
            headerSeen = true;
            return Result::Ok;
        }
        Entry entry;
        if (lineTooLong || !ReadEntry(line, entry)) {
            ++dropped_;
            return Result::Ok;
        }
        // ReadEntry yields storable entries, so a refusal means no memory or a full book: a file
        // with 1001 valid entries also ends in NoMemory.
        return append(entry) ? Result::Ok : Result::NoMemory;
    };

    Result r = Result::Ok;
    std::array<char, 4096> buffer;
    while (r == Result::Ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r = Result::CannotRead;
            break;
        }
        if (n == 0) break;
        // `line` and `lineTooLong` live outside the read loop, so a line split between two reads
        // is joined again.
        for (ssize_t i = 0; i < n && r == Result::Ok; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (c == '\n') {
                r = takeLine();
                line.clear();
                lineTooLong = false;
            } else if (line.size() < kMaxLineChars) {
                line.push_back(c);
            } else {
                // The rest of an overlong line is skipped without being stored, so memory use
                // stays bounded whatever the file holds.
                lineTooLong = true;
            }
        }
    }
    // The last line may lack its LF.
    if (r == Result::Ok && (!line.empty() || lineTooLong)) r = takeLine();
    ::close(fd);
    return r;
}

Result PhoneBook::save(const std::string& path) {
    std::string text = std::string(kFileTitle) + "\t" + std::to_string(kFileVersion) + "\n";
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry e = at(i);
        text += e.name + "\t" + e.number + "\t" + std::to_string(e.speed) + "\n";
    }
    // The temporary file lies in the same folder as the book, so the rename does not have to cross
    // file systems.
    const std::string temporary = path + ".tmp";
    if (!WriteFileDurably(temporary, text)) {
        ::unlink(temporary.c_str());
        return Result::CannotWrite;
    }
    std::error_code error;
    // The copy is made while `path` still has the old content, and if it fails the old file stays
    // in place.
    if (dropped_ > 0 && fs::exists(path, error)) {
        fs::copy_file(path, path + ".bak", fs::copy_options::overwrite_existing, error);
        if (error) {
            ::unlink(temporary.c_str());
            return Result::CannotWrite;
        }
        // Reset so that the next save does not replace the backup with a file from which the
        // dropped lines are already gone.
        dropped_ = 0;
    }
    fs::rename(temporary, path, error);
    if (error) {
        ::unlink(temporary.c_str());
        return Result::CannotWrite;
    }
    return Result::Ok;
}

}  // namespace dialdir
