// The libraries the program names, in the order the dynamic loader searches them:
// Qt's come before the program's own, as nearly every symbol looked up at start is
// one of Qt's.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads a T from the file's bytes, or gives nothing if it would reach past the end. The offset is
// compared first so that the subtraction cannot wrap: with 100 bytes and offset 98 two are left,
// too few for an 8-byte T. The copy avoids reading through a pointer that may not be aligned for
// T.
template <typename T>
std::optional<T> At(const std::vector<char>& file, std::uint64_t offset) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

// The DT_NEEDED names of a 64-bit ELF file, in their order; nothing when the file
// is not one.
std::optional<std::vector<std::string>> NeededLibraries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened leaves the vector empty, so this first read already fails and
    // the result is nothing.
    const auto header = At<Elf64_Ehdr>(file, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    std::vector<Elf64_Phdr> segments;
    for (unsigned i = 0; i < header->e_phnum; ++i) {
        // Entries are e_phentsize bytes apart, as the file itself states, and the index is widened
        // first so that the product is computed in 64 bits.
        const auto ph = At<Elf64_Phdr>(file, header->e_phoff + std::uint64_t{i} * header->e_phentsize);
        if (!ph) return std::nullopt;
        segments.push_back(*ph);
    }
    // Turns an address in the loaded program into a place in the file. With a segment at address
    // 0x1000 and file offset 0x800, address 0x1234 lies at 0x234 + 0x800 = 0xA34. The file size of
    // the segment is the limit, as memory beyond it has no bytes in the file.
    const auto fileOffset = [&](std::uint64_t address) -> std::optional<std::uint64_t> {
        for (const Elf64_Phdr& ph : segments)
            if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address < ph.p_vaddr + ph.p_filesz)
                return address - ph.p_vaddr + ph.p_offset;
        return std::nullopt;
    };
    const auto dynamic =
        std::find_if(segments.begin(), segments.end(), [](const Elf64_Phdr& ph) { return ph.p_type == PT_DYNAMIC; });
    if (dynamic == segments.end()) return std::nullopt;
    // The entries hold only offsets into the string table, and the table's own entry may come
    // after them, so the offsets are collected first and turned into names after the loop. Their
    // order is kept, since it is what the test is about.
    std::vector<std::uint64_t> neededAt;
    std::optional<std::uint64_t> strings;
    for (std::uint64_t at = dynamic->p_offset; at + sizeof(Elf64_Dyn) <= dynamic->p_offset + dynamic->p_filesz;
         at += sizeof(Elf64_Dyn)) {
        const auto entry = At<Elf64_Dyn>(file, at);
        if (!entry || entry->d_tag == DT_NULL) break;
        if (entry->d_tag == DT_NEEDED) neededAt.push_back(entry->d_un.d_val);
        if (entry->d_tag == DT_STRTAB) strings = fileOffset(entry->d_un.d_ptr);
    }
    if (!strings) return std::nullopt;
    std::vector<std::string> names;
    for (const std::uint64_t offset : neededAt) {
        if (*strings + offset >= file.size()) return std::nullopt;
        names.emplace_back(file.data() + *strings + offset);
    }
    return names;
}

TEST(ProgramLibraries, QtComesBeforeTheProgramsOwnLibraries) {
    const auto needed = NeededLibraries(std::string(KRVN_BINARY_DIR) + "/bin/WINKRVN");
    ASSERT_TRUE(needed);
    const auto position = [&](const std::string& prefix) {
        // Compares only the beginning of the name, so a version suffix does not matter:
        // "libQt6Core.so" also finds "libQt6Core.so.6". A library that is not named gives -1.
        const auto it = std::find_if(needed->begin(), needed->end(),
                                     [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
        return it == needed->end() ? -1 : static_cast<int>(it - needed->begin());
    };
    const int platform = position("libkrvnplatform.so");
    const int serialLibrary = position("libKRVNCOM.so");
    ASSERT_GE(platform, 0);
    ASSERT_GE(serialLibrary, 0);
    for (const char* qt : {"libQt6Widgets.so", "libQt6Gui.so", "libQt6Core.so"}) {
        SCOPED_TRACE(qt);
        const int at = position(qt);
        // Without this a missing Qt library would pass, as its position of -1 is less than both
        // others.
        ASSERT_GE(at, 0);
        EXPECT_LT(at, platform);
        EXPECT_LT(at, serialLibrary);
    }
}

}  // namespace
