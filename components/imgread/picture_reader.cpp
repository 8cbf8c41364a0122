// A picture file into a packed DIB, by its extension.
#include "components/imgread/picture_reader.h"

#include <algorithm>
#include <optional>

#include "components/imgread/bmp_reader.h"
#include "components/imgread/pcx_reader.h"
#include "components/imgread/qt_reader.h"
#include "platform/files.h"
#include "platform/gdi.h"

namespace imgread {

namespace {

// Larger files are not pictures this program can show.
constexpr std::uint64_t kLargestFile = platform::kMaxPictureBytes;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The lengths are compared first because std::equal, given only the start of b, would
    // otherwise read past its end.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    platform::File file;
    if (!file.open(path, false)) return std::nullopt;
    const std::uint64_t size = file.size();
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > kLargestFile) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read counts as a failure, so the decoders never see a partly filled buffer.
    if (file.read(bytes.data(), bytes.size()) != static_cast<long long>(bytes.size())) return std::nullopt;
    return bytes;
}

struct Reader {
    std::string_view ext;
    ReadResult failure;
    const char* qtFormat;   // nullptr: read here
};

// For rows without a Qt format the failure code also picks the decoder in ReadPictureFile:
// BmpFailed means the BMP reader, anything else the PCX reader. A new row of that kind needs a
// branch there too.
constexpr Reader kReaders[] = {
    {".BMP", ReadResult::BmpFailed, nullptr},   {".PCX", ReadResult::PcxFailed, nullptr},
    {".PNG", ReadResult::Unsupported, "png"},   {".JPG", ReadResult::Unsupported, "jpeg"},
    {".JPEG", ReadResult::Unsupported, "jpeg"}, {".GIF", ReadResult::Unsupported, "gif"},
};

// The result points into the static table and stays valid; nullptr means an unknown extension. The
// dot is part of the match, so "bmp" finds nothing.
const Reader* FindReader(std::string_view ext) {
    const auto reader = std::find_if(std::begin(kReaders), std::end(kReaders),
                                     [&](const Reader& r) { return SameIgnoringCase(r.ext, ext); });
    return reader == std::end(kReaders) ? nullptr : reader;
}

}  // namespace

std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\:");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a directory: in "a.b/pic" the name starts at 4 and the
    // dot is at 1, so the result is empty.
    if (dot == std::string::npos || dot < nameStart) return {};
    return path.substr(dot);
}

ReadResult FailureFor(std::string_view ext) {
    const Reader* reader = FindReader(ext);
    return reader ? reader->failure : ReadResult::Unsupported;
}

ReadResult ReadPictureFile(const std::string& path, std::string_view ext, std::vector<std::uint8_t>& dib) {
    const Reader* reader = FindReader(ext);
    if (!reader) return ReadResult::Unsupported;

    std::optional<std::vector<std::uint8_t>> result;
    if (reader->qtFormat) {
        // A missing file leaves result empty and ends in the same failure code as one that cannot
        // be decoded.
        if (platform::FileExists(path)) result = QtFileToDib(path, reader->qtFormat);
    } else if (const auto bytes = ReadWholeFile(path)) {
        result = reader->failure == ReadResult::BmpFailed ? BmpFileToDib(*bytes) : PcxFileToDib(*bytes);
    }
    // On failure the caller's dib is left as it was.
    if (!result) return reader->failure;
    dib = std::move(*result);
    return ReadResult::Loaded;
}

}  // namespace imgread
