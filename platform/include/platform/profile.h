// Private settings files: "[Section]" lines and "Key=Value" lines.
//
// Section and key names match without regard to case; a missing file, section or
// key gives the default. Writing creates the file, the section or the key as
// needed and keeps the rest of the file as it was (comments and unknown lines
// included). Lines that are neither a section nor a key are ignored when reading.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Reads a key as text, at most maxChars characters (longer values are cut).
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t maxChars,
                                    const std::string& file);
// All key names of a section, in file order, cut so that the names with their
// terminating zeros fit maxBytes (as a key-name list buffer would).
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, std::size_t maxBytes,
                                               const std::string& file);
// Reads a key as an unsigned 16-bit integer: optional blanks, optional sign, decimal
// digits up to the first other character, taken modulo 65536 ("-1" reads as 65535).
// A value without digits reads as 0; a missing key gives the default.
std::uint16_t GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                                   const std::string& file);
// Writes text; false when the file cannot be written. An empty file name fails.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);
// Writes a signed 16-bit integer as decimal text.
bool WritePrivateProfileInt(const std::string& section, const std::string& key, std::int16_t value,
                            const std::string& file);

}  // namespace platform
