// The .PRS file as the builder writes and reads it: a 16-bit slide count, then per
// slide a 156-byte header and the slide's colour table and pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace prsformat {

inline constexpr std::size_t kHeaderBytes = 156;
inline constexpr std::size_t kNameBytes = 128;
inline constexpr std::size_t kMaxSlides = 0xFFFF;

// One slide record: its header fields and its data (colour table and pixels).
struct Slide {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint8_t kind = 1;            // 1 Windows form, 2 OS/2 form, others are skipped by readers
    std::uint32_t imageSize = 0;
    std::uint16_t colorsUsed = 0;
    std::string name;
    std::vector<std::uint8_t> data;
};

// The slide a packed DIB makes (kind 1 for the 40-byte header, 2 for the 12-byte
// one; top-down rows are turned bottom-up); nothing when the DIB is damaged.
std::optional<Slide> SlideFromDib(std::span<const std::uint8_t> dib, const std::string& name);
// The packed DIB of a slide of kind 1 or 2.
std::vector<std::uint8_t> DibFromSlide(const Slide& slide);
// The name stored for a picture path: the path when it fits the name field, else
// its file name, cut to the field.
std::string SlideNameFor(const std::string& path);

// The bytes of a whole presentation (at most kMaxSlides slides).
std::vector<std::uint8_t> PresentationBytes(const std::vector<Slide>& slides);

// A slide as read back: its header, where its data starts and how long the
// record says it is; `complete` when the file holds all of its data.
struct SlideInFile {
    Slide header;                 // data left empty
    std::uint64_t dataOffset = 0;
    std::uint32_t recordLength = 0;
    bool complete = false;
};

// The slide directory of an open file: what a reader finds reading the headers
// only. Nothing when the file cannot be read or is shorter than its count.
std::optional<std::vector<SlideInFile>> ReadDirectory(const std::string& path, std::uint16_t* announced = nullptr);
// The data of a slide found by ReadDirectory; nothing when the file ends first.
std::optional<std::vector<std::uint8_t>> ReadSlideData(const std::string& path, const SlideInFile& slide);
// A .BMP file of a packed DIB: the 14-byte file header, then the DIB.
std::vector<std::uint8_t> BmpFileOf(std::span<const std::uint8_t> dib);

}  // namespace prsformat
