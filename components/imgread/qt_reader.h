// Pictures in the common formats (PNG, JPEG, GIF) through Qt's image readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imgread {

// The DIB of a picture Qt can read: 8 bits with a colour table when the picture
// has at most 256 colours, 24 bits otherwise (transparency shown over white).
// Nothing when Qt cannot read it.
std::optional<std::vector<std::uint8_t>> QtFileToDib(const std::string& path, const char* format);

}  // namespace imgread
