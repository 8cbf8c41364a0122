// The .PRS reader: the slide directory from the record headers only, and each
// slide's colour table and pixels read on demand and dropped again.
#include "presentation/presentation_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/errors.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"

namespace presentation {

namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::uint8_t kWindowsForm = 1;
constexpr std::uint8_t kOs2Form = 2;

Presentation& Current() { return app::State().presentation; }

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class BusyCursor {
public:
    BusyCursor() { app::SetBusyCursor(true); }
    ~BusyCursor() { app::SetBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Where the extension of the file-name part starts, or npos.
std::size_t ExtensionStart(const std::string& path) {
    const std::size_t nameStart = path.find_last_of("/\\:") == std::string::npos ? 0 : path.find_last_of("/\\:") + 1;
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos || dot < nameStart) ? std::string::npos : dot;
}

// The path with the ".PRS" extension, found by the file search when it can be.
// A name already ending in .prs in any case is kept as it is; otherwise the upper-
// case form is tried first and the lower-case one after it.
std::optional<std::string> FindPresentationFile(std::string& path) {
    const std::size_t dot = ExtensionStart(path);
    if (dot != std::string::npos && SameIgnoringCase(std::string_view(path).substr(dot), ".PRS")) {
        return platform::SearchFile(path);
    }
    const std::string base = path.substr(0, dot);
    for (const char* ext : {".PRS", ".prs"}) {
        if (auto found = platform::SearchFile(base + ext)) {
            path = base + ext;
            return found;
        }
    }
    path = base + ".PRS";
    return std::nullopt;
}

// The in-memory DIB header a slide header describes, as a new block; 0 when the
// kind is neither form or there is no memory.
platform::Hglobal MakeDibHeader(const std::uint8_t* h) {
    const std::uint8_t kind = h[20];
    if (kind != kWindowsForm && kind != kOs2Form) return 0;
    const std::size_t size = kind == kWindowsForm ? kInfoHeaderBytes : kCoreHeaderBytes;
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, size);
    if (!block) return 0;
    platform::GlobalLockGuard lock(block);
    if (!lock) {
        platform::GlobalFree(block);
        return 0;
    }
    std::uint8_t* d = lock.get();
    Put32(d, static_cast<std::uint32_t>(size));
    if (kind == kWindowsForm) {
        std::memcpy(d + 4, h + 4, 4);     // width
        std::memcpy(d + 8, h + 8, 4);     // height
        std::memcpy(d + 12, h + 12, 2);   // planes
        std::memcpy(d + 14, h + 14, 2);   // bit count
        std::memcpy(d + 16, h + 16, 4);   // compression
        std::memcpy(d + 20, h + 22, 4);   // image size
        Put32(d + 32, Get16(h + 26));     // colours used
        Put32(d + 36, Get16(h + 26));     // colours important
    } else {
        std::memcpy(d + 4, h + 4, 2);     // width, low 16 bits
        std::memcpy(d + 6, h + 8, 2);     // height, low 16 bits
        std::memcpy(d + 8, h + 12, 2);    // planes
        std::memcpy(d + 10, h + 14, 2);   // bit count
    }
    return block;
}

// One record's entry as a new block, or 0 when the record is dropped.
platform::Hglobal MakeEntry(const std::uint8_t* header, std::uint32_t offset) {
    const platform::Hglobal dib = MakeDibHeader(header);
    if (!dib) return 0;
    const platform::Hglobal entryBlock = platform::GlobalAlloc(platform::GHND, sizeof(SlideEntry));
    platform::GlobalLockGuard lock(entryBlock);
    if (!entryBlock || !lock) {
        if (entryBlock) platform::GlobalFree(entryBlock);
        platform::GlobalFree(dib);
        return 0;
    }
    SlideEntry entry;
    entry.dib = dib;
    // A name without its zero inside the field is cut to the field.
    std::memcpy(entry.name, header + 28, kSlideNameBytes - 1);
    entry.name[kSlideNameBytes - 1] = '\0';
    entry.recordLength = Get32(header);
    entry.recordOffset = offset;
    std::memcpy(lock.get(), &entry, sizeof entry);
    return entryBlock;
}

// Appends an entry's handle to the slide table; false when the table cannot grow.
bool AppendToTable(Presentation& p, platform::Hglobal entry) {
    const std::size_t bytes = (static_cast<std::size_t>(p.slideCount) + 1) * sizeof(platform::Hglobal);
    if (!p.slideTable) {
        p.slideTable = platform::GlobalAlloc(platform::GHND, bytes);
        if (!p.slideTable) return false;
    } else if (!platform::GlobalReAlloc(p.slideTable, bytes, platform::GHND)) {
        return false;
    }
    platform::GlobalLockGuard lock(p.slideTable);
    if (!lock) return false;
    lock.get<platform::Hglobal>()[p.slideCount] = entry;
    ++p.slideCount;
    return true;
}

platform::Hglobal EntryHandle(std::uint16_t index) {
    const Presentation& p = Current();
    if (!p.slideTable || index >= p.slideCount) return 0;
    platform::GlobalLockGuard table(p.slideTable);
    return table ? table.get<platform::Hglobal>()[index] : 0;
}

std::size_t DibHeaderBytes(platform::Hglobal dib) {
    platform::GlobalLockGuard lock(dib);
    if (!lock || platform::GlobalSize(dib) < 4) return kCoreHeaderBytes;
    return Get32(lock.get()) == kInfoHeaderBytes ? kInfoHeaderBytes : kCoreHeaderBytes;
}

// Frees an entry and its DIB block.
void FreeEntry(platform::Hglobal entryBlock) {
    platform::Hglobal dib = 0;
    if (platform::GlobalLockGuard entry(entryBlock); entry) dib = entry.get<SlideEntry>()->dib;
    if (dib) platform::GlobalFree(dib);
    platform::GlobalFree(entryBlock);
}

void FreeEverything(Presentation& p) {
    if (p.slideTable) {
        if (platform::GlobalLockGuard table(p.slideTable); table) {
            for (std::uint16_t i = 0; i < p.slideCount; ++i) FreeEntry(table.get<platform::Hglobal>()[i]);
        }
        platform::GlobalFree(p.slideTable);
    }
    p.slideTable = 0;
    p.slideCount = 0;
    p.currentSlide = 0;
}

// Reads the announced records' headers into the slide table; false when the table
// cannot be made or grown (the whole open fails then).
bool ReadDirectory(Presentation& p, std::uint16_t announced, std::uint8_t* header) {
    const std::uint64_t fileSize = p.file.size();
    std::uint64_t offset = 2;
    for (std::uint32_t record = 0; record < announced; ++record) {
        // A record whose header is cut off ends the directory: nothing can follow it.
        if (offset > 0xFFFFFFFFu || !p.file.seek(offset) ||
            p.file.read(header, kSlideHeaderBytes) != static_cast<long long>(kSlideHeaderBytes)) {
            return true;
        }
        const std::uint32_t recordLength = Get32(header);
        // A length shorter than its own header cannot say where the next record starts.
        if (recordLength < kSlideHeaderBytes) return true;
        if (const platform::Hglobal entry = MakeEntry(header, static_cast<std::uint32_t>(offset))) {
            if (!AppendToTable(p, entry)) {
                FreeEntry(entry);
                return false;
            }
        }
        // Over the record's data without reading it.
        offset += recordLength;
        if (offset >= fileSize) return true;
    }
    return true;
}

}  // namespace

int OpenPresentation(std::string& path) {
    BusyCursor busy;
    Presentation& p = Current();
    if (p.isOpen() || p.slideTable) ClosePresentation();
    const std::optional<std::string> found = FindPresentationFile(path);
    if (!found) return -1;
    // Opened for reading only: the file is never written, and a presentation on a
    // read-only disk must open as well.
    if (!p.file.open(*found, false)) return -1;

    std::uint8_t countBytes[2];
    if (p.file.read(countBytes, sizeof countBytes) != static_cast<long long>(sizeof countBytes)) {
        p.file.close();
        p.slideCount = 0;
        return -1;
    }
    const std::uint16_t announced = Get16(countBytes);

    const platform::Hglobal buffer = platform::GlobalAlloc(platform::GHND, kSlideHeaderBytes);
    bool failed = !buffer;
    if (buffer) {
        if (platform::GlobalLockGuard lock(buffer); lock) {
            failed = !ReadDirectory(p, announced, lock.get());
        } else {
            failed = true;
        }
        platform::GlobalFree(buffer);
    }
    if (failed) {
        p.file.close();
        FreeEverything(p);
        return -1;
    }
    p.currentSlide = 0;
    return 0;
}

int LoadSlideBits(std::uint16_t index, std::string* nameOut) {
    Presentation& p = Current();
    if (!p.slideTable) return 1;
    const platform::Hglobal entryBlock = EntryHandle(index);
    platform::GlobalLockGuard entryLock(entryBlock);
    if (!entryLock) return 0;
    SlideEntry& entry = *entryLock.get<SlideEntry>();
    if (nameOut) *nameOut = entry.name;

    const std::size_t h = DibHeaderBytes(entry.dib);
    const std::uint64_t dataBytes = entry.recordLength - kSlideHeaderBytes;
    const std::uint64_t dataStart = static_cast<std::uint64_t>(entry.recordOffset) + kSlideHeaderBytes;
    // A record that announces more than the file holds cannot load, nor can a slide
    // beyond the picture ceilings or one whose data cannot hold its image; each is
    // refused before a block of the announced size is asked for.
    if (!p.file.isOpen() || dataStart + dataBytes > p.file.size()) return 0;
    if (platform::GlobalLockGuard header(entry.dib);
        !header || !platform::DibWithinCeilings({header.get(), h}, h + dataBytes)) {
        return 0;
    }
    // The read below fills the grown part, or the block goes back to its header.
    if (!platform::GlobalReAlloc(entry.dib, h + dataBytes, platform::GHND | platform::GMEM_UNCLEARED)) return 0;
    long long got = -1;
    if (platform::GlobalLockGuard dib(entry.dib); dib && p.file.seek(dataStart)) {
        got = p.file.read(dib.get() + h, dataBytes);
    }
    if (got != static_cast<long long>(dataBytes)) {
        platform::GlobalReAlloc(entry.dib, h, platform::GHND);
        return 0;
    }
    return 1;
}

void DropSlideBits(std::uint16_t index) {
    const platform::Hglobal entryBlock = EntryHandle(index);
    platform::GlobalLockGuard entryLock(entryBlock);
    if (!entryLock) {
        app::ReportError(13);
        return;
    }
    SlideEntry& entry = *entryLock.get<SlideEntry>();
    const std::size_t h = DibHeaderBytes(entry.dib);
    std::uint8_t kept[kInfoHeaderBytes] = {};
    {
        platform::GlobalLockGuard oldDib(entry.dib);
        if (!oldDib) {
            app::ReportError(13);
            return;
        }
        std::memcpy(kept, oldDib.get(), std::min(h, platform::GlobalSize(entry.dib)));
    }
    const platform::Hglobal header = platform::GlobalAlloc(platform::GHND, h);
    {
        platform::GlobalLockGuard newDib(header);
        if (!newDib) {
            if (header) platform::GlobalFree(header);
            app::ReportError(13);
            return;
        }
        std::memcpy(newDib.get(), kept, h);
    }
    platform::GlobalFree(entry.dib);
    entry.dib = header;
}

void ClosePresentation() {
    Presentation& p = Current();
    p.file.close();
    FreeEverything(p);
    p.loaded = false;
}

bool GetSlideEntry(std::uint16_t index, SlideEntry& out) {
    platform::GlobalLockGuard entry(EntryHandle(index));
    if (!entry) return false;
    std::memcpy(&out, entry.get(), sizeof out);
    return true;
}

std::string SlideName(std::uint16_t index) {
    SlideEntry entry;
    if (!GetSlideEntry(index, entry)) return {};
    return std::string(entry.name, strnlen(entry.name, kSlideNameBytes));
}

}  // namespace presentation
