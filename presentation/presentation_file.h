// The .PRS presentation file: a 16-bit slide count followed by slide records, each
// a 156-byte header and the slide's DIB colour table and pixels. Opening reads the
// headers only; a slide's pixels are read when it is shown and dropped afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/types.h"

namespace presentation {

inline constexpr std::size_t kSlideHeaderBytes = 156;
inline constexpr std::size_t kSlideNameBytes = 128;

// One slide in memory (a movable block; the slide table holds their handles).
struct SlideEntry {
    platform::Hglobal dib = 0;          // header only, or header + colours + pixels when loaded
    char name[kSlideNameBytes] = {};    // zero-terminated
    std::uint32_t recordLength = 0;
    std::uint32_t recordOffset = 0;
};

// The open presentation (one per program).
struct Presentation {
    platform::File file;                // open from a successful open to the close
    platform::Hglobal slideTable = 0;   // 16-bit handles of SlideEntry blocks, in slide order
    std::uint16_t slideCount = 0;
    std::uint16_t currentSlide = 0;
    bool loaded = false;
    bool isOpen() const { return file.isOpen(); }
};

// Opens path (".PRS" is given to a name without it; path is changed accordingly),
// reading the slide directory. 0 on success, -1 on failure.
int OpenPresentation(std::string& path);
// Reads slide index's colour table and pixels into its DIB block; copies its name
// to nameOut when given. 1 on success, 0 on failure; 1 without a slide table.
int LoadSlideBits(std::uint16_t index, std::string* nameOut);
// Shrinks slide index's DIB block back to its header.
void DropSlideBits(std::uint16_t index);
// Closes the file and frees every entry, its DIB and the table.
void ClosePresentation();

// A copy of slide index's entry; false for an index outside the slide table.
bool GetSlideEntry(std::uint16_t index, SlideEntry& out);
// The slide's name as stored (never longer than the name field).
std::string SlideName(std::uint16_t index);

}  // namespace presentation
