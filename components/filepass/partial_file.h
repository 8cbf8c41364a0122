// Where a file being received lives until it is whole: beside its target, under a
// name of its own made from the offer (the sender's name, size and time), so that the
// target never holds a part. Once whole it takes the target's place. A transfer that
// broke off leaves it there, and the same file offered again can go on from its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "components/filepass/offer.h"
#include "platform/files.h"

namespace filepass {

class PartialFile {
public:
    PartialFile(std::string target, const Offer& offer);

    const std::string& path() const { return path_; }
    // The bytes it holds already (0 when there is none).
    std::uint64_t held() const;
    // The CRC-32 of its first count bytes; nothing when they cannot all be read.
    std::optional<std::uint32_t> crcOf(std::uint64_t count) const;
    // Opened to go on after its first `from` bytes (0: made anew).
    bool openAt(std::uint64_t from);
    bool write(const std::uint8_t* bytes, std::size_t count);
    void close() { file_.close(); }
    // Takes the target's place (replacing a file there); false when it cannot.
    bool settle();
    void remove();

private:
    std::string target_;
    std::string path_;
    platform::File file_;
};

}  // namespace filepass
