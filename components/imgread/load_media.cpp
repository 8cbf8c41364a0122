// The entry of the picture component (Imgread.so): LoadMedia, called by the
// program for each picture it loads.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "components/imgread/picture_reader.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/types.h"

// Reads the picture at path (a bare name is found by the file search) into a new
// movable block holding its DIB, stored in *out. 1 loaded; -1 a .BMP that failed;
// -2 a .PCX that failed; -3 a format that is not supported or could not be read.
extern "C" __attribute__((visibility("default"))) std::int16_t LoadMedia(platform::Hwnd /*owner*/, const char* path,
                                                                          const char* ext, platform::Hglobal* out) {
    if (!path || !ext || !out) return static_cast<std::int16_t>(imgread::ReadResult::Unsupported);
    *out = 0;
    const std::string given(path);
    const std::string found = platform::SearchFile(given).value_or(given);
    std::vector<std::uint8_t> dib;
    const imgread::ReadResult result = imgread::ReadPictureFile(found, ext, dib);
    if (result != imgread::ReadResult::Loaded) return static_cast<std::int16_t>(result);

    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, dib.size());
    if (platform::GlobalLockGuard lock(block); lock) {
        std::memcpy(lock.get(), dib.data(), dib.size());
    } else {
        if (block) platform::GlobalFree(block);
        // No memory for the picture is reported as a failure of its format.
        return static_cast<std::int16_t>(imgread::FailureFor(ext));
    }
    *out = block;
    return static_cast<std::int16_t>(imgread::ReadResult::Loaded);
}
