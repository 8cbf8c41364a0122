// Private settings files: reading sections and keys, and rewriting one key while
// keeping every other line of the file (written to a temporary file and renamed,
// so an interrupted write never leaves half a settings file).
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace platform {

namespace {

struct SettingsText {
    std::vector<std::string> lines;   // without their line ends
    std::string lineEnd = "\n";       // the file's own style, kept when it is rewritten
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The section a "[Name]" line opens, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "Key=Value" line, or nothing for comments and garbage.
std::optional<KeyLine> KeyOf(std::string_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = Trim(trimmed.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return KeyLine{key, Trim(trimmed.substr(eq + 1))};
}

SettingsText Parse(const std::string& bytes) {
    SettingsText text;
    if (bytes.find("\r\n") != std::string::npos) text.lineEnd = "\r\n";
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text.lines.push_back(std::move(line));
        start = end + 1;
    }
    return text;
}

// The whole of a file, or nothing when it cannot be opened or a read fails part way
// (a settings file read in part would lose the keys after the failure).
std::optional<std::string> ReadWhole(const std::string& file) {
    File in;
    if (!in.open(file, false)) return std::nullopt;
    std::string bytes;
    char chunk[8192];
    while (true) {
        const long long got = in.read(chunk, sizeof chunk);
        if (got < 0) return std::nullopt;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (got < static_cast<long long>(sizeof chunk)) return bytes;
    }
}

// What tells one state of a file on disk from another.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// A file modified this recently may change again within the same time stamp (some
// file systems keep modification times only to two seconds), so its stamp proves
// nothing and it is read afresh.
constexpr std::int64_t kSettledNs = 2'000'000'000;

struct CachedText {
    FileStamp stamp;
    SettingsText text;
};

// The settings files read so far, parsed: the program reads one key at a time (at
// start KRVN.INI some twenty times, MODEMS.INI a dozen), and a file that has stayed
// the same on disk need not be read and parsed again. A write through this file
// drops the entry; a change by anyone else changes the stamp.
std::map<std::string, CachedText>& Cache() {
    static auto* cache = new std::map<std::string, CachedText>();
    return *cache;
}

// The file's lines, or nothing when it is missing or no regular file. The result is
// valid until the next call.
const SettingsText* Load(const std::string& file) {
    if (file.empty()) return nullptr;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Cache().erase(file);
        return nullptr;
    }
    const FileStamp stamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool settled = Nanoseconds(now) - std::max(stamp.modifiedNs, stamp.changedNs) > kSettledNs;
    auto it = Cache().find(file);
    if (it != Cache().end() && settled && it->second.stamp == stamp) return &it->second.text;

    // Read through the platform's file, not the C++ streams: they would set their locale up at the
    // first settings file, a tenth of a millisecond before the main window shows.
    const std::optional<std::string> bytes = ReadWhole(file);
    if (!bytes) {
        Cache().erase(file);
        return nullptr;
    }
    CachedText& entry = Cache()[file];
    entry.text = Parse(*bytes);
    // Stamped as it was before the read: a change during the read shows next time.
    entry.stamp = settled ? stamp : FileStamp{};
    return &entry.text;
}

// Index range [first, last) of the lines belonging to the first section named `section`
// (the header line excluded), or nothing.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t first = 0;
    std::size_t last = 0;
};
std::optional<SectionSpan> FindSection(const SettingsText& text, const std::string& section) {
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = SectionOf(text.lines[i]);
        if (!name || !SameName(*name, section)) continue;
        std::size_t j = i + 1;
        while (j < text.lines.size() && !SectionOf(text.lines[j])) ++j;
        return SectionSpan{i, i + 1, j};
    }
    return std::nullopt;
}

std::optional<std::string> FindValue(const std::string& section, const std::string& key, const std::string& file) {
    const SettingsText* text = Load(file);
    if (!text) return std::nullopt;
    const auto span = FindSection(*text, section);
    if (!span) return std::nullopt;
    for (std::size_t i = span->first; i < span->last; ++i) {
        const auto kv = KeyOf(text->lines[i]);
        if (kv && SameName(kv->key, key)) return std::string(kv->value);
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces the file's contents in one step: a temporary file beside it is written in
// full, flushed and renamed over the old one.
bool ReplaceFile(const std::string& file, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path target(file);
    if (std::filesystem::is_symlink(target, ec)) {
        // Write through a link to the file it names, not over the link itself.
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
    }
    static unsigned counter = 0;
    const std::string temp = target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // Renaming over a read-only file would succeed; writing to it must not.
    if (existed && ::access(target.c_str(), W_OK) != 0) return false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && existed) (void)::fchmod(fd, old.st_mode & 07777);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// A name that would change the shape of the file when written cannot be stored.
bool StorableName(std::string_view name, bool isKey) {
    if (Trim(name).empty() || Trim(name).size() != name.size()) return false;
    for (char c : name) {
        if (c == '\n' || c == '\r' || c == ']' || (isKey && c == '=')) return false;
    }
    return !(isKey && (name.front() == ';' || name.front() == '['));
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t maxChars,
                                    const std::string& file) {
    std::string value = FindValue(section, key, file).value_or(defaultValue);
    if (value.size() > maxChars) value.resize(maxChars);
    return value;
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section, std::size_t maxBytes,
                                               const std::string& file) {
    std::vector<std::string> keys;
    const SettingsText* text = Load(file);
    if (!text) return keys;
    const auto span = FindSection(*text, section);
    if (!span) return keys;
    std::size_t used = 1;   // the zero that ends the list
    for (std::size_t i = span->first; i < span->last; ++i) {
        const auto kv = KeyOf(text->lines[i]);
        if (!kv) continue;
        const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameName(k, kv->key); });
        if (seen) continue;
        if (used + kv->key.size() + 1 > maxBytes) break;
        used += kv->key.size() + 1;
        keys.emplace_back(kv->key);
    }
    return keys;
}

std::uint16_t GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                                   const std::string& file) {
    const auto value = FindValue(section, key, file);
    if (!value) return static_cast<std::uint16_t>(defaultValue);
    std::string_view s = *value;
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::uint16_t n = 0;   // unsigned arithmetic: every digit is taken modulo 65536
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = static_cast<std::uint16_t>(n * 10u + static_cast<unsigned>(c - '0'));
    }
    return negative ? static_cast<std::uint16_t>(0u - n) : n;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
    if (file.empty() || !StorableName(section, false) || !StorableName(key, true)) return false;
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) return false;

    // A value is one line: anything from a line break on would become lines of its own.
    std::string oneLine = value.substr(0, value.find_first_of("\r\n"));
    const std::string keyLine = key + "=" + oneLine;

    const SettingsText* old = Load(file);
    SettingsText text = old ? *old : SettingsText{};
    if (const auto span = FindSection(text, section)) {
        std::optional<std::size_t> existing;
        for (std::size_t i = span->first; i < span->last && !existing; ++i) {
            const auto kv = KeyOf(text.lines[i]);
            if (kv && SameName(kv->key, key)) existing = i;
        }
        if (existing) {
            text.lines[*existing] = keyLine;
        } else {
            // After the section's last non-blank line, so blank separators stay in place.
            std::size_t at = span->last;
            while (at > span->first && Trim(text.lines[at - 1]).empty()) --at;
            text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), keyLine);
        }
    } else {
        if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(keyLine);
    }

    std::string bytes;
    for (const auto& line : text.lines) bytes += line + text.lineEnd;
    Cache().erase(file);
    return ReplaceFile(file, bytes);
}

bool WritePrivateProfileInt(const std::string& section, const std::string& key, std::int16_t value,
                            const std::string& file) {
    return WritePrivateProfileString(section, key, std::to_string(value), file);
}

}  // namespace platform
