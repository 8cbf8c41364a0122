// Registers every resource of WINKRVN with the platform, once, at start.
#include "link/link.h"
#include "resources/resources.h"

namespace resources {

void RegisterAll() {
    RegisterStrings();
    RegisterMainMenu();
    RegisterImages();
    line::RegisterLinkDialogs();
}

}  // namespace resources
