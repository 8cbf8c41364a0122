// Finding files as the file-open search does, and binary file access of any size.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/module.h"

namespace platform {

namespace {

// Folds only the ASCII letters A to Z, so bytes of accented UTF-8 letters must match exactly. The
// length test has to come first, because std::equal reads as many characters of b as a holds.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// An empty dir leaves name relative to the current directory; a dir that already ends in a slash,
// such as "/", gets no second one.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// name inside dir: the exact spelling, else the first (in byte order) spelling that
// differs only in case.
std::optional<std::string> FindIn(const std::string& dir, const std::string& name) {
    const std::string exact = Join(dir, name);
    if (FileExists(exact)) return exact;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    // readdir gives entries in no promised order, so the matches are collected and sorted to make
    // the choice repeatable: "README" comes before "Readme", as capitals have lower byte values.
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(d)) {
        if (SameNameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    }
    ::closedir(d);
    std::sort(matches.begin(), matches.end());
    // A match may be a directory or other non-regular entry; it is passed over for the next
    // spelling.
    for (const auto& m : matches) {
        if (FileExists(Join(dir, m))) return Join(dir, m);
    }
    return std::nullopt;
}

}  // namespace

// Looks in the current directory, then the program's, then the PATH entries in order, and the
// first hit wins. A name containing a slash skips the search and must match in case.
std::optional<std::string> SearchFile(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (FileExists(name)) return name;
        return std::nullopt;
    }
    std::vector<std::string> places{GetCurrentDirectory()};
    if (std::string program = ProgramDirectory(); !program.empty()) places.push_back(std::move(program));
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        // "/a::/b" yields "/a", an empty piece that is dropped, then "/b"; the last piece has no
        // colon, so substr takes all that remains.
        while (true) {
            const auto colon = rest.find(':');
            const auto dir = rest.substr(0, colon);
            if (!dir.empty()) places.emplace_back(dir);   // an empty PATH entry is not the current directory here
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const auto& dir : places) {
        if (auto found = FindIn(dir, name)) return found;
    }
    return std::nullopt;
}

std::string GetCurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated; any other
    // failure falls back to ".".
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SetCurrentDirectory(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

// stat follows symbolic links, so a link to a regular file counts, while directories, devices and
// pipes do not.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

File::~File() { close(); }

File::File(File&& other) noexcept : fd_(other.fd_), bytesRead_(other.bytesRead_) {
    // The moved-from object must give up the descriptor, or its destructor would close it under
    // the new owner.
    other.fd_ = -1;
    other.bytesRead_ = 0;
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        bytesRead_ = other.bytesRead_;
        other.fd_ = -1;
        other.bytesRead_ = 0;
    }
    return *this;
}

// Whatever was open is closed first, even if the new open then fails. The FileExists test also
// keeps out directories, which a read-only open would accept.
bool File::open(const std::string& path, bool write) {
    close();
    if (!FileExists(path)) return false;
    fd_ = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    bytesRead_ = 0;
    return fd_ >= 0;
}

bool File::create(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bytesRead_ = 0;
    return fd_ >= 0;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 makes a second close, or the destructor after one, do nothing.
    fd_ = -1;
}

// A result below count means the end of the file was reached. An error gives -1 even after some
// pieces arrived, and bytesRead_ then stays as it was.
long long File::read(void* buffer, std::size_t count) {
    if (fd_ < 0) return -1;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // The kernel hands out large reads in pieces; keep going until the count or the end.
    while (done < count) {
        const auto n = ::read(fd_, out + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytesRead_ += done;
    return static_cast<long long>(done);
}

// A single write may take only part of the data, so the loop continues from done; a signal's
// interruption is retried.
long long File::write(const void* buffer, std::size_t count) {
    if (fd_ < 0) return -1;
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const auto n = ::write(fd_, in + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool File::seek(std::uint64_t offset) {
    // A larger offset would turn negative in the cast to a signed off_t.
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(LLONG_MAX)) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// A negative delta moves back; a target before the start fails and leaves the position alone.
bool File::skip(std::int64_t delta) {
    if (fd_ < 0) return false;
    return ::lseek(fd_, static_cast<off_t>(delta), SEEK_CUR) >= 0;
}

std::uint64_t File::position() const {
    if (fd_ < 0) return 0;
    // Moving by zero from the current place reports the position without changing it.
    const auto at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t File::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace platform
