// The internet modem's settings from MODEMS.INI's [Devices] (or netmodem's options).
#include "modem/options.h"

#include <QHostAddress>
#include <QString>

#include <algorithm>

namespace modem {

namespace {

// Reads the modem's settings from a line of blank-separated key=value words. ParseModemOptions
// splits the line and hands the listen and allow values to ParseListen and ParseAllow. All three
// return false with error filled in at the first bad item, and what was stored before it stays in
// the output, so the output is complete only after true. AllDigits tells a bare port from an
// address and keeps text that is no number away from std::stoi.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

bool ParseListen(std::string_view text, Address& listen, std::string& error) {
    std::optional<Address> parsed;
    if (AllDigits(text))
        parsed = ParseAddress("0.0.0.0:" + std::string(text));
    else
        parsed = ParseAddress(text);
    // QHostAddress reads numeric addresses and resolves no names, so listen=localhost:6400 is
    // refused although ParseAddress accepts it.
    if (!parsed || QHostAddress(Q(parsed->host)).isNull()) {
        error = "listen=" + std::string(text) +
                " is no address and port to listen on (write listen=6400 or listen=127.0.0.1:6400)";
        return false;
    }
    listen = *parsed;
    return true;
}

bool ParseAllow(std::string_view text, std::vector<AllowRule>& rules, std::string& error) {
    if (text.empty()) {
        error = "allow= names no caller (write allow=203.0.113.5 or allow=192.168.1.0/24)";
        return false;
    }
    while (true) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const auto slash = item.find('/');
        const QHostAddress address(Q(item.substr(0, slash)));
        // An address that could not be read also gets 32 here, but ok is then false and the value
        // goes unused.
        const int full = address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32;
        int bits = full;
        bool ok = !address.isNull();
        if (ok && slash != std::string_view::npos) {
            const std::string_view count = item.substr(slash + 1);
            // The order matters: std::stoi throws on text without digits and on overflow, and the
            // first two tests rule out both. /33 is refused for IPv4 and accepted for IPv6.
            ok = AllDigits(count) && count.size() <= 3 && std::stoi(std::string(count)) <= full;
            if (ok) bits = std::stoi(std::string(count));
        }
        if (!ok) {
            error = "allow= holds \"" + std::string(item) +
                    "\", which is no address or network (write allow=203.0.113.5 or allow=192.168.1.0/24)";
            return false;
        }
        rules.push_back({address.toString().toStdString(), bits});
        // A trailing comma does not end here; it leaves an empty item, which the next turn
        // refuses.
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

bool ParseModemOptions(std::string_view text, ModemOptions& options, std::string& error) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty()) {
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        if (text.empty()) break;
        const auto end = std::find_if(text.begin(), text.end(), blank);
        const std::string_view word(text.begin(), end);
        text.remove_prefix(word.size());
        // The split is at the first equals sign, so a directory path may contain more of them,
        // though no blanks.
        const auto equals = word.find('=');
        const std::string_view key = word.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
        if (equals != std::string_view::npos && key == "listen") {
            Address listen;
            if (!ParseListen(value, listen, error)) return false;
            // A repeated listen= replaces the earlier one.
            options.listen = listen;
        } else if (equals != std::string_view::npos && key == "allow") {
            if (!ParseAllow(value, options.allow, error)) return false;
        } else if (equals != std::string_view::npos && key == "directory" && !value.empty()) {
            options.directory = std::string(value);
        } else {
            error = "\"" + std::string(word) +
                    "\" is no setting of the internet modem (it knows listen=[ADDR:]PORT, "
                    "allow=ADDR[/BITS],... and directory=PATH)";
            return false;
        }
    }
    return true;
}

}  // namespace modem
