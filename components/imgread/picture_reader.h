// The picture component's reading, shared by the component and the presentation
// builder: a picture file into a packed DIB, chosen by the file's extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imgread {

// The results of LoadMedia.
enum class ReadResult : std::int16_t {
    Loaded = 1,
    BmpFailed = -1,
    PcxFailed = -2,
    Unsupported = -3,
};

// Reads the picture at path; ext (with its dot, any case) chooses the reader:
// .BMP, .PCX, or .PNG, .JPG, .JPEG, .GIF through Qt. Anything else is unsupported.
ReadResult ReadPictureFile(const std::string& path, std::string_view ext, std::vector<std::uint8_t>& dib);

// What a failure to read a picture with extension ext is reported as.
ReadResult FailureFor(std::string_view ext);

// The extension of a path's file-name part with its dot, or empty.
std::string ExtensionOf(const std::string& path);

}  // namespace imgread
