// Opening the user guide from its key.
#include "app/user_guide.h"

#include "platform/document.h"
#include "platform/module.h"
#include "platform/window.h"

namespace app {

// Shows the guide from the program's own directory and ties that action to a key. OpenUserGuide
// reports the full path it tried when the document cannot be shown.
std::string UserGuidePath() { return platform::ProgramDirectory() + "/" + kUserGuideFile; }

void OpenUserGuide() {
    const std::string path = UserGuidePath();
    if (platform::ShowDocumentWindow(path, "PC Corvane - User Guide")) return;
    platform::MessageBox(platform::GetFocus(), "The User Guide Was Not Found", "User Guide",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION,
                         "It is looked for at " + path + ". Install PC Corvane again.");
}

// OpenUserGuide is registered as the callback, so the path is worked out at each key press.
void InstallUserGuideKey() { platform::SetApplicationKey(kUserGuideKey, OpenUserGuide); }

}  // namespace app
