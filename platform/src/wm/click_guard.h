// The guard that keeps a click aimed at a dialog that has just gone from reaching
// the window that was under it.
#pragma once

namespace platform::wm {

// Watches every window of the application from platform start to shutdown.
void InstallClickGuard();
void RemoveClickGuard();

}  // namespace platform::wm
