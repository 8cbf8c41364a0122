// The dialogs of the presentation subsystem: their template numbers, their
// registration with the platform, and the light-grey look every one of them has.
#pragma once

#include <string>

#include "platform/types.h"

namespace presentation {

inline constexpr int kSelectionDialog = 50;
inline constexpr int kConvertingWaitDialog = 52;
inline constexpr int kPresentationWaitDialog = 53;
inline constexpr int kBmpWaitDialog = 54;
inline constexpr int kPcxWaitDialog = 55;

// Registers templates 50 and 52 to 55 (called once by the program's resource set-up).
void RegisterPresentationDialogs();

// WAIT: the procedure of the wait dialogs 52 to 55.
platform::LResult WAIT(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam, platform::LParam lParam);
// Opens wait dialog templateId (modeless, owned by owner); 0 when it cannot be made.
platform::Hwnd OpenWaitDialog(platform::Hwnd owner, int templateId);
void CloseWaitDialog(platform::Hwnd dialog);

// COLORPROC: the file dialog's hook, light grey like the program's own dialogs.
platform::LResult COLORPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                            platform::LParam lParam);
// The file-open dialog of Load File: true with the chosen full path.
bool AskFileToLoad(std::string& path);

}  // namespace presentation
