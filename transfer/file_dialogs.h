// The file dialogs of the transfer: file-open for the file to send, remembering its
// filter for the rest of the run, and save-as for a received file's new place, on
// the filter of the file's own kind.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace transfer {

// The file to send: true with its full path and its name and extension.
bool AskFileToSend(platform::Hwnd owner, std::string& path, std::string& title);
// Where the offered file goes instead: true with the chosen path. The dialog opens
// on the filter that takes the offered file's name; a chosen name without any "."
// gets the chosen filter's extension, or under "All Files" the offered file's own
// (extended tells whether one was added).
bool AskReceiveTarget(platform::Hwnd owner, const std::string& offeredName, std::string& path, bool& extended);
// The extension of filter n (1-based) in a filter string: the text from the n-th "."
// up to the separator; empty when the string has no such filter.
std::string FilterExtension(const std::string& filter, int n);
// The first filter (1-based) whose pattern takes the file name: "*.ext" a name with
// that extension, whatever its case, and "*.*" any name; 0 when none does.
int FilterTakingName(const std::vector<std::pair<std::string, std::string>>& filters, const std::string& name);

}  // namespace transfer
