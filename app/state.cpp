// The one instance of the program-wide state.
#include "app/state.h"

namespace app {
namespace {

AppState& Instance() {
    static AppState state;
    return state;
}

}  // namespace

AppState& State() { return Instance(); }

void ResetState() {
    AppState& s = Instance();
    // The open presentation holds a file; move a fresh record in so it is closed.
    s = AppState{};
}

}  // namespace app
