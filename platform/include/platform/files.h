// Files, found as the system's file-open search finds them.
//
// A path with a directory part is used as given. A bare name is looked for in the
// current directory, then the program's directory, then each directory of PATH.
// In each place the exact name is tried first, then the same name in another case
// (names written for a case-blind file system, "KRVN.INI" for krvn.ini).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The full path of the file the search finds, or nothing.
std::optional<std::string> SearchFile(const std::string& name);
// The current directory (no trailing separator unless it is the root).
std::string GetCurrentDirectory();
// Makes dir the current directory (as a file dialog does with the chosen file's directory).
bool SetCurrentDirectory(const std::string& dir);
bool FileExists(const std::string& path);

// A file opened for binary reading (and writing when asked); RAII.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file (no file is made).
    bool open(const std::string& path, bool write);
    // Makes the file (or empties an existing one) and opens it for writing.
    bool create(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Reads up to count bytes (any size, one call); the bytes read, or -1 on error.
    long long read(void* buffer, std::size_t count);
    long long write(const void* buffer, std::size_t count);
    bool seek(std::uint64_t offset);          // from the start of the file
    bool skip(std::int64_t delta);            // from the current position
    std::uint64_t position() const;
    std::uint64_t size() const;
    // Bytes read through this object so far (for the benchmarks).
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    int fd_ = -1;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace platform
