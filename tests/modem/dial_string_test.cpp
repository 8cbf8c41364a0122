// Dial strings as a terminal or a telephone keypad gives them, addresses, and the
// dialling directory file.
#include <gtest/gtest.h>

#include "modem/dial_string.h"

namespace {

using modem::Address;
using modem::DialTarget;
using Kind = DialTarget::Kind;

// Checks the dial-string parser, the address formatter and the directory reader by calling them
// directly, with no modem or socket involved. The first test walks a table whose rows give the
// dialled text, the kind expected, and an address or number where that kind has one. In keypad
// form the stars become dots and # sets off the port, and a port left out becomes 6400. The
// directory test puts good and bad lines into one text, because a bad line has to be skipped
// without losing the good ones after it.
TEST(DialString, WhatEachFormDials) {
    const struct {
        const char* dial;
        Kind kind;
        Address address;
        const char* number;
    } cases[] = {
        {"T127*0*0*1#6401", Kind::Address, {"127.0.0.1", 6401}, ""},
        {"127.0.0.1", Kind::Address, {"127.0.0.1", 6400}, ""},
        {"P10*1*2*3", Kind::Address, {"10.1.2.3", 6400}, ""},
        {"Tpresenter.example.org:23", Kind::Address, {"presenter.example.org", 23}, ""},
        {"tlocalhost", Kind::Address, {"localhost", 6400}, ""},
        {"T 192.0.2.1 : 80", Kind::Address, {"192.0.2.1", 80}, ""},
        {"[::1]:7000", Kind::Address, {"::1", 7000}, ""},
        {"fe80::1", Kind::Address, {"fe80::1", 6400}, ""},
        {"T12", Kind::DirectoryNumber, {}, "12"},
        {"1,2,,3", Kind::DirectoryNumber, {}, "123"},
        {"", Kind::Invalid, {}, ""},
        {"T", Kind::Invalid, {}, ""},
        {"#6400", Kind::Invalid, {}, ""},
        {"host:0", Kind::Invalid, {}, ""},
        {"host:65536", Kind::Invalid, {}, ""},
        {"host:12ab", Kind::Invalid, {}, ""},
        {"host:", Kind::Invalid, {}, ""},
        {"a/b", Kind::Invalid, {}, ""},
        {"[::1", Kind::Invalid, {}, ""},
        {"[::1]x", Kind::Invalid, {}, ""},
        {"[host.name]:80", Kind::Invalid, {}, ""},
    };
    for (const auto& c : cases) {
        const DialTarget target = modem::ParseDialString(c.dial);
        EXPECT_EQ(target.kind, c.kind) << c.dial;
        // The address is compared only for rows that expect one, and the number below likewise; in
        // the other rows those columns are mere fillers.
        if (c.kind == Kind::Address) {
            EXPECT_EQ(target.address, c.address) << c.dial;
        }
        if (c.kind == Kind::DirectoryNumber) {
            EXPECT_EQ(target.number, c.number) << c.dial;
        }
    }
}

TEST(DialString, AnOverlongHostNameIsNoAddress) {
    // Both sides of the length limit are tried: 253 characters still make a host name, 254 do not.
    EXPECT_TRUE(modem::ParseAddress(std::string(253, 'a')));
    EXPECT_FALSE(modem::ParseAddress(std::string(254, 'a')));
}

TEST(DialString, AddressesAreWrittenBack) {
    EXPECT_EQ(modem::FormatAddress({"127.0.0.1", 6400}), "127.0.0.1:6400");
    // An IPv6 host gets its brackets back, since its own colons would otherwise run into the one
    // before the port.
    EXPECT_EQ(modem::FormatAddress({"::1", 7000}), "[::1]:7000");
}

TEST(Directory, EntriesCommentsAndLinesOfOtherShapes) {
    const auto directory = modem::ParseDirectory(
        "# the people we present with\n"
        "1 127.0.0.1:6401\n"
        "  22\tpresenter.example.org \r\n"
        "\n"
        "333 [2001:db8::5]:7000\n"
        "1 198.51.100.1\n"          // listed twice: the first entry counts
        "4\n"                       // no host
        "5x host.example\n"         // not a number
        "6 bad/host\n"
        "7 host.example:99999\n"
        "#8 commented.example\n"
        "9 last.example:9");        // no line end
    const modem::Directory expected = {
        {"1", {"127.0.0.1", 6401}},
        {"22", {"presenter.example.org", 6400}},
        {"333", {"2001:db8::5", 7000}},
        {"9", {"last.example", 9}},
    };
    EXPECT_EQ(directory, expected);
}

}  // namespace
