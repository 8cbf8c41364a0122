// What the platform reads beside the program's own start, on threads of their own,
// so that the first window does not wait for it.
#pragma once

namespace platform::wm {

// Before the application is made: fontconfig's configuration files and caches.
void BeginStartupReading();
// Once the application exists and the font substitutions are in: Qt's list of the
// fonts, and the session bus.
void ContinueStartupReading();
// Waits for every reader; before the application goes.
void FinishStartupReading();

}  // namespace platform::wm
