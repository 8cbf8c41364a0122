// The second paragraph of a failed load's error box: which file, why as far as the
// program can tell, and what to do next (a name from the peer means this side's copy).
#pragma once

#include <string>

namespace presentation {

enum class LoadAsked { ByUser, ByPeer };

// Codes 0, 1 and 2: the presentation or picture at path could not be read as kind
// ("presentation", "BMP picture", "PCX picture").
std::string UnreadableFileDetail(const std::string& path, const std::string& kind, LoadAsked by);
// Code 19: a file of a kind the program does not open.
std::string UnsupportedFileDetail(const std::string& path, LoadAsked by);
// Code 20: the picture component lacks its entry.
std::string PictureComponentDetail(const std::string& componentName);

}  // namespace presentation
