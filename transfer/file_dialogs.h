// The file dialogs of the transfer: file-open for the file to send, save-as for a
// received file's new place, each remembering its filter for the rest of the run.
#pragma once

#include <string>

#include "platform/types.h"

namespace transfer {

// The file to send: true with its full path and its name and extension.
bool AskFileToSend(platform::Hwnd owner, std::string& path, std::string& title);
// Where a received file goes instead: true with the chosen path, given the
// extension of the chosen filter when it has no "." at all (extended tells which).
bool AskReceiveTarget(platform::Hwnd owner, std::string& path, bool& extended);
// The extension of filter n (1-based) in a filter string: the text from the n-th "."
// up to the separator; empty when the string has no such filter.
std::string FilterExtension(const std::string& filter, int n);

}  // namespace transfer
