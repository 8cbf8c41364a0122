// Registers every resource of WINKRVN with the platform, once, at start.
#include "annotation/attributes.h"
#include "link/link.h"
#include "presentation/dialogs.h"
#include "resources/resources.h"
#include "toolbox/about.h"
#include "toolbox/configuration.h"

namespace resources {

void RegisterAll() {
    RegisterStrings();
    RegisterMainMenu();
    RegisterImages();
    RegisterBitmaps();
    line::RegisterLinkDialogs();
    presentation::RegisterPresentationDialogs();
    toolbox::RegisterAboutDialog();
    toolbox::RegisterConfigurationDialogs();
    annotation::RegisterToolAttributeDialogs();
}

}  // namespace resources
