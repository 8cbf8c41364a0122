// Addresses, dial strings and the dialling directory of the internet modem.
#include "modem/dial_string.h"

#include <algorithm>
#include <cctype>

namespace modem {

namespace {

// Turns typed text into network addresses and dial targets, and reads the directory that maps
// numbers to addresses. ParseAddress chooses between the IPv6 and the host-name reading and leaves
// the checks to HostAndPort; ParseDialString and ParseDirectory both go through it. A dial string
// is normalised first, then tried as a directory number and only after that as an address. Nothing
// here keeps state, and malformed input gives an empty optional, a skipped line or a target left
// at its default kind.
constexpr std::size_t kLongestHostName = 253;

bool IsHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool IsIpv6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint16_t> ParsePort(std::string_view s) {
    // Five digits reach at most 99999, so the sum below cannot overflow. 00080 passes as 80, while
    // 000080 is refused for its length.
    if (!AllDigits(s) || s.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : s) value = value * 10 + static_cast<unsigned>(c - '0');
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<Address> HostAndPort(std::string_view host, std::optional<std::string_view> port, bool ipv6) {
    if (host.empty() || host.size() > kLongestHostName) return std::nullopt;
    const auto valid = ipv6 ? IsIpv6Char : IsHostNameChar;
    if (!std::all_of(host.begin(), host.end(), valid)) return std::nullopt;
    Address address{std::string(host), kDefaultPort};
    if (port) {
        const auto number = ParsePort(*port);
        if (!number) return std::nullopt;
        address.port = *number;
    }
    return address;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view text) {
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        // For [::1]:6400 close is 4, so the host is ::1 and the port text is 6400 without its
        // colon. Nothing after the bracket keeps the default port; a lone colon gives an empty
        // port, which ParsePort refuses.
        return HostAndPort(text.substr(1, close - 1),
                           rest.empty() ? std::nullopt : std::optional(rest.substr(1)), true);
    }
    const auto colons = std::count(text.begin(), text.end(), ':');
    if (colons > 1) return HostAndPort(text, std::nullopt, true);   // a bare IPv6 address
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return HostAndPort(text, std::nullopt, false);
    return HostAndPort(text.substr(0, colon), text.substr(colon + 1), false);
}

std::string FormatAddress(const Address& address) {
    // Without the brackets ::1 and port 6400 would print as ::1:6400, which ParseAddress would
    // read back as one bare address.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

DialTarget ParseDialString(std::string_view dial) {
    // Only one such letter is removed, so Ttest.org keeps its own t.
    if (!dial.empty() && (dial.front() == 'T' || dial.front() == 't' || dial.front() == 'P' || dial.front() == 'p'))
        dial.remove_prefix(1);
    std::string text;
    for (char c : dial) {
        if (c == ',' || c == ' ') continue;
        text += c == '*' ? '.' : c == '#' ? ':' : c;
    }
    DialTarget target;
    // This test has to come before ParseAddress, which would accept bare digits as a host name.
    if (AllDigits(text)) {
        target.kind = DialTarget::Kind::DirectoryNumber;
        target.number = text;
        return target;
    }
    if (const auto address = ParseAddress(text)) {
        target.kind = DialTarget::Kind::Address;
        target.address = *address;
    }
    return target;
}

Directory ParseDirectory(std::string_view text) {
    Directory directory;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && blank(line.back())) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto gap = std::find_if(line.begin(), line.end(), blank);
        const std::string_view number(line.begin(), gap);
        std::string_view rest(gap, line.end());
        while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
        if (!AllDigits(number) || rest.empty()) continue;
        // rest runs to the end of the line, so a remark behind the address makes ParseAddress
        // refuse it and the entry is dropped.
        if (const auto address = ParseAddress(rest)) directory.emplace(std::string(number), *address);
    }
    return directory;
}

}  // namespace modem
