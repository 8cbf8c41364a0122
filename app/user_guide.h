// The user guide: an HTML file installed beside the program, opened in the
// platform's reading window by F11 from any window of the program. F1, the usual
// help key, shows and hides the toolbox here, and acts on its release whatever
// modifier is held, so the guide takes a key of its own.
#pragma once

#include <string>

#include "platform/window.h"

namespace app {

inline constexpr platform::WParam kUserGuideKey = platform::VK_F11;
inline constexpr const char* kUserGuideFile = "user-guide.html";

// Where the guide is looked for: beside the program.
std::string UserGuidePath();
// Opens it; a guide that is not there gets a message that says where it was looked for.
void OpenUserGuide();
// Makes F11 open the guide in every window of the program, dialogs included.
void InstallUserGuideKey();

}  // namespace app
