// The part of a file being received, beside its target.
#include "components/filepass/partial_file.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "components/filepass/crc.h"

namespace filepass {

namespace {

namespace fs = std::filesystem;

// The offer's mark in the part's name: the same file offered again finds it.
std::string OfferMark(const Offer& offer) {
    Crc32 crc;
    // The zero bytes keep the fields apart: name "a1" with size 2 differs from name "a" with size
    // 12. A missing size counts as 0.
    const std::string key = offer.name + '\0' + std::to_string(offer.size.value_or(0)) + '\0' +
                            std::to_string(offer.modified);
    crc.update(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    char mark[9];
    std::snprintf(mark, sizeof mark, "%08x", crc.value());
    return mark;
}

}  // namespace

PartialFile::PartialFile(std::string target, const Offer& offer) : target_(std::move(target)) {
    const fs::path t(target_);
    // For the target "in/a.txt" this gives "in/.a.txt.", the eight hex digits of the mark, then
    // ".part".
    path_ = (t.parent_path() / ("." + t.filename().string() + "." + OfferMark(offer) + ".part")).string();
}

std::uint64_t PartialFile::held() const {
    std::error_code error;
    // The status is that of the path itself, so a symbolic link there counts as no part.
    if (!fs::is_regular_file(fs::symlink_status(path_, error))) return 0;
    const auto size = fs::file_size(path_, error);
    return error ? 0 : size;
}

std::optional<std::uint32_t> PartialFile::crcOf(std::uint64_t count) const {
    platform::File file;
    if (!file.open(path_, false)) return std::nullopt;
    Crc32 crc;
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (count > 0) {
        // The last read is capped at what remains: a count of 100000 is read as at most 65536
        // bytes, then the rest. A file that ends early gives nothing rather than the CRC of a
        // shorter piece.
        const auto n = file.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size())));
        if (n <= 0) return std::nullopt;
        crc.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
        count -= static_cast<std::uint64_t>(n);
    }
    return crc.value();
}

bool PartialFile::openAt(std::uint64_t from) {
    if (from == 0) return file_.create(path_);
    std::error_code error;
    // Cuts off what lies beyond from before writing goes on. Resizing would also lengthen a
    // shorter file with zeros, so from must not exceed held().
    fs::resize_file(path_, from, error);
    return !error && file_.open(path_, true) && file_.seek(from);
}

bool PartialFile::write(const std::uint8_t* bytes, std::size_t count) {
    // A short write counts as failure; an empty one succeeds without touching the file.
    return count == 0 || file_.write(bytes, count) == static_cast<long long>(count);
}

bool PartialFile::settle() {
    file_.close();
    std::error_code error;
    // If the rename fails, the part stays under its own name.
    fs::rename(path_, target_, error);
    return !error;
}

void PartialFile::remove() {
    file_.close();
    std::error_code error;
    // The error is dropped, so a part that does not exist is no failure.
    fs::remove(path_, error);
}

}  // namespace filepass
