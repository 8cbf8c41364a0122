// Writing and reading .PRS files for the builder.
#include "tools/prsbuild/prs_format.h"

#include <algorithm>
#include <fstream>

#include "platform/gdi.h"

namespace prsformat {

namespace {

// Converts between packed DIBs, slide records and whole presentation files. Put, Get and Set move
// integers lowest byte first, whatever the host's byte order. Writing runs from SlideFromDib to
// PresentationBytes; reading runs from ReadDirectory, which takes in headers but no pixels,
// through ReadSlideData to DibFromSlide and BmpFileOf. The record layout is spelled out in both
// PresentationBytes and ReadDirectory, so a change to one needs the same change in the other.
void Put(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    // Starts at the last byte so that the first ends up lowest: the bytes 34 12 give 0x12, then
    // 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void Set(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::size_t RowBytes(std::int64_t width, int bitCount) {
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    return static_cast<std::size_t>((width * bitCount + 31) / 32) * 4;
}

}  // namespace

std::string SlideNameFor(const std::string& path) {
    // One byte of the field is kept for the closing zero, which leaves 127 characters.
    constexpr std::size_t room = kNameBytes - 1;
    if (path.size() <= room) return path;
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, room);
}

std::optional<Slide> SlideFromDib(std::span<const std::uint8_t> dib, const std::string& name) {
    platform::DibInfo info;
    if (!platform::MeasureDib(dib, info) || (info.headerSize != 40 && info.headerSize != 12)) return std::nullopt;
    Slide s;
    s.kind = info.os2 ? 2 : 1;
    s.width = static_cast<std::uint32_t>(info.width);
    s.height = static_cast<std::uint32_t>(info.height < 0 ? -info.height : info.height);
    s.planes = info.planes;
    s.bitCount = info.bitCount;
    // A 12-byte header has none of these three fields, so an OS/2 slide keeps the zeros of Slide's
    // defaults.
    if (!info.os2) {
        s.compression = info.compression;
        s.imageSize = info.imageSize;
        s.colorsUsed = static_cast<std::uint16_t>(info.colorsUsed);
    }
    s.name = SlideNameFor(name);
    // Drops the header but keeps the colour table; DibFromSlide later puts a new header in front
    // of the same bytes.
    s.data.assign(dib.begin() + static_cast<std::ptrdiff_t>(info.headerSize), dib.end());
    if (info.height < 0) {
        // Readers of .PRS files expect bottom-up rows: turn a top-down picture over.
        const std::size_t stride = RowBytes(info.width, info.bitCount);
        const std::size_t rows = s.height;
        // The rows are read from a copy, because writing a row to its mirrored place overwrites
        // one that may not have been moved yet.
        const std::vector<std::uint8_t> pixels(s.data.begin() + static_cast<std::ptrdiff_t>(info.colorTableSize),
                                               s.data.end());
        // Checked before the loop, which would otherwise read and write past the end of a short
        // picture.
        if (pixels.size() < stride * rows) return std::nullopt;
        // Row r lands at rows - 1 - r behind the colour table: of 3 rows, 0 goes to 2, 1 stays and
        // 2 goes to 0.
        for (std::size_t r = 0; r < rows; ++r) {
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(r * stride), stride,
                        s.data.begin() + static_cast<std::ptrdiff_t>(info.colorTableSize + (rows - 1 - r) * stride));
        }
    }
    return s;
}

std::vector<std::uint8_t> DibFromSlide(const Slide& slide) {
    std::vector<std::uint8_t> dib;
    if (slide.kind == 2) {
        Put(dib, 12, 4);
        // The 12-byte header has 16-bit sizes, so the upper half is dropped: 0x10280 becomes
        // 0x0280.
        Put(dib, slide.width & 0xFFFF, 2);
        Put(dib, slide.height & 0xFFFF, 2);
        Put(dib, slide.planes, 2);
        Put(dib, slide.bitCount, 2);
    } else {
        Put(dib, 40, 4);
        Put(dib, slide.width, 4);
        Put(dib, slide.height, 4);
        Put(dib, slide.planes, 2);
        Put(dib, slide.bitCount, 2);
        Put(dib, slide.compression, 4);
        Put(dib, slide.imageSize, 4);
        // Both 4-byte resolution fields at once, as zero; a slide record does not carry them.
        Put(dib, 0, 8);
        Put(dib, slide.colorsUsed, 4);
        // The header ends with the colours used and the important colours; the record has one
        // number, which serves for both.
        Put(dib, slide.colorsUsed, 4);
    }
    dib.insert(dib.end(), slide.data.begin(), slide.data.end());
    return dib;
}

std::vector<std::uint8_t> PresentationBytes(const std::vector<Slide>& slides) {
    std::vector<std::uint8_t> b;
    // The count and the loop share the same limit, so the file never announces more records than
    // follow.
    Put(b, std::min(slides.size(), kMaxSlides), 2);
    for (std::size_t i = 0; i < std::min(slides.size(), kMaxSlides); ++i) {
        const Slide& s = slides[i];
        // The length includes the header, so a reader finds the next record by adding it to this
        // one's start: 1000 data bytes are stored as 1156.
        Put(b, kHeaderBytes + s.data.size(), 4);
        Put(b, s.width, 4);
        Put(b, s.height, 4);
        Put(b, s.planes, 2);
        Put(b, s.bitCount, 2);
        Put(b, s.compression, 4);
        b.push_back(s.kind);
        // Fills offset 21, between the kind at 20 and the image size at 22; ReadDirectory steps
        // over it.
        b.push_back(0);
        Put(b, s.imageSize, 4);
        Put(b, s.colorsUsed, 2);
        std::vector<std::uint8_t> name(kNameBytes, 0);
        // Copies at most 127 characters into a zeroed field, so a closing zero is left even when
        // the caller did not use SlideNameFor.
        std::copy_n(s.name.begin(), std::min(s.name.size(), kNameBytes - 1), name.begin());
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), s.data.begin(), s.data.end());
    }
    return b;
}

std::optional<std::vector<SlideInFile>> ReadDirectory(const std::string& path, std::uint16_t* announced) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    std::uint8_t countBytes[2];
    if (!in.read(reinterpret_cast<char*>(countBytes), 2)) return std::nullopt;
    const auto count = static_cast<std::uint16_t>(Get(countBytes, 2));
    if (announced) *announced = count;

    std::vector<SlideInFile> slides;
    std::uint64_t offset = 2;
    // Ends at the last whole header even when the count promises more, so a truncated file still
    // lists the slides it has.
    for (std::uint32_t i = 0; i < count && offset + kHeaderBytes <= size; ++i) {
        std::uint8_t h[kHeaderBytes];
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(h), kHeaderBytes)) break;
        SlideInFile s;
        s.recordLength = Get(h, 4);
        // A length below the header's own size cannot be stepped over: with 0 the offset would
        // stand still and the same record would be listed again and again.
        if (s.recordLength < kHeaderBytes) break;
        s.header.width = Get(h + 4, 4);
        s.header.height = Get(h + 8, 4);
        s.header.planes = static_cast<std::uint16_t>(Get(h + 12, 2));
        s.header.bitCount = static_cast<std::uint16_t>(Get(h + 14, 2));
        s.header.compression = Get(h + 16, 4);
        s.header.kind = h[20];
        s.header.imageSize = Get(h + 22, 4);
        s.header.colorsUsed = static_cast<std::uint16_t>(Get(h + 26, 2));
        const char* name = reinterpret_cast<const char*>(h + 28);
        // The search covers 127 bytes, so a name field without a zero still ends inside the
        // header.
        s.header.name.assign(name, std::find(name, name + kNameBytes - 1, '\0'));
        s.dataOffset = offset + kHeaderBytes;
        // A record whose data is cut short is still listed, marked incomplete. It is the last one,
        // since the next offset then lies beyond the file.
        s.complete = offset + s.recordLength <= size;
        slides.push_back(s);
        offset += s.recordLength;
    }
    return slides;
}

std::optional<std::vector<std::uint8_t>> ReadSlideData(const std::string& path, const SlideInFile& slide) {
    if (!slide.complete) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    // ReadDirectory refuses lengths under 156, so the subtraction cannot wrap, and the test for
    // completeness keeps the buffer no larger than the file it was listed from.
    std::vector<std::uint8_t> data(slide.recordLength - kHeaderBytes);
    in.seekg(static_cast<std::streamoff>(slide.dataOffset));
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::uint8_t> BmpFileOf(std::span<const std::uint8_t> dib) {
    platform::DibInfo info;
    // When the DIB cannot be measured, the pixels are said to start at its end.
    const std::size_t pixelOffset = platform::MeasureDib(dib, info) ? info.pixelOffset : dib.size();
    // Sized once and filled in place: growing a 14-byte vector by the DIB trips a
    // false array-bounds warning of the optimiser.
    std::vector<std::uint8_t> file(14 + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    Set(file, 2, static_cast<std::uint32_t>(14 + dib.size()), 4);
    // Counted from the start of the file: a 40-byte header with 256 colours of 4 bytes gives 14 +
    // 40 + 1024 = 1078.
    Set(file, 10, static_cast<std::uint32_t>(14 + pixelOffset), 4);
    std::copy(dib.begin(), dib.end(), file.begin() + 14);
    return file;
}

}  // namespace prsformat
