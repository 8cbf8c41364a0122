// Registers every resource of WINKRVN with the platform, once, at start.
#include "resources/resources.h"

namespace resources {

void RegisterAll() {
    RegisterStrings();
    RegisterMainMenu();
    RegisterImages();
}

}  // namespace resources
