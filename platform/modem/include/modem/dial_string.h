// What the internet modem dials: a host with its TCP port, written as a terminal
// types it or as a telephone keypad can key it, and the dialling directory that
// turns short numbers into hosts. Pure text handling, no network.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace modem {

// The TCP port dialled and listened on when none is given.
inline constexpr std::uint16_t kDefaultPort = 6400;

struct Address {
    std::string host;   // a name, an IPv4 address or an IPv6 address (without brackets)
    std::uint16_t port = kDefaultPort;
    bool operator==(const Address&) const = default;
};

// "host", "host:port", "[v6-address]:port" or a bare IPv6 address; nothing when the
// text is no address (empty host, a character no host name has, a port that is not
// 1..65535).
std::optional<Address> ParseAddress(std::string_view text);
// "host:port" again, brackets round an IPv6 address.
std::string FormatAddress(const Address& address);

// A dial string after the D command, reduced to what it dials.
struct DialTarget {
    enum class Kind { Address, DirectoryNumber, Invalid };
    Kind kind = Kind::Invalid;
    Address address;      // Kind::Address
    std::string number;   // Kind::DirectoryNumber
};
// The dial string as it follows D: one leading T or P (tone or pulse, any case) is
// the dialling method and is dropped; "," (a pause) and spaces are dropped; "*"
// stands for "." and "#" for ":" so that a keypad can key an address
// (127*0*0*1#6401 is 127.0.0.1:6401). What is left is a directory number when it
// holds only digits, otherwise an address.
DialTarget ParseDialString(std::string_view dial);

// The dialling directory: one entry per line, "NUMBER HOST[:PORT]" (NUMBER digits
// only, separated by blanks or tabs); lines starting with "#" and empty lines are
// comments; lines of any other shape are skipped. A number listed twice keeps its
// first entry.
using Directory = std::map<std::string, Address>;
Directory ParseDirectory(std::string_view text);

}  // namespace modem
