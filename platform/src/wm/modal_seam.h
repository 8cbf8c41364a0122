// The test seam for modal boxes and dialogs: queued answers and the records of
// what was shown (platform/testing.h is its public side).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/testing.h"

namespace platform::wm {

bool ModalSeamOn();
// The next queued message-box answer, if any.
std::optional<int> TakeMessageBoxAnswer();
void RecordMessageBox(const testing::ShownMessageBox& shown);

struct FileDialogAnswer {
    std::optional<std::string> path;   // none: the user cancelled
    int filterIndex = 0;               // 0: leave the program's index as it is
};
std::optional<FileDialogAnswer> TakeFileDialogAnswer();
void RecordFileDialog(const testing::ShownFileDialog& shown);

// Takes the first queued dialog action meant for templateId (exactOnly: only one
// queued for exactly that template, not for any dialog).
std::function<void(Hwnd)> ClaimDialogAction(int templateId, bool exactOnly);
void RecordDialog(const testing::ShownDialog& shown);
void ResetModalSeam();

}  // namespace platform::wm
