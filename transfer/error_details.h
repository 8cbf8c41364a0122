// The second paragraph of a transfer's error box: which file, on which side, and
// what to do next.
#pragma once

#include <cstdint>
#include <string>

namespace transfer {

// The file of a transfer: the file sent, or the target a received file was written to.
struct TransferSubject {
    bool sending = false;
    std::string file;
};

// The detail of a component result -1 to -4 (codes 51 to 54); empty for any other result.
std::string TransferResultDetail(std::int16_t result, const TransferSubject& subject);
// Codes 50, 48 and 49: the component file cannot be loaded, or lacks entry.
std::string ComponentMissingDetail(const std::string& componentFile);
std::string EntryMissingDetail(const std::string& componentFile, const std::string& entry);

}  // namespace transfer
