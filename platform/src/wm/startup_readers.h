// What the platform reads beside the program's own start, on threads of their own,
// so that the first window does not wait for it.
#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

class QFont;
class QWidget;

namespace platform::wm {

// Before the application is made: fontconfig's configuration files and caches.
void BeginStartupReading();
// Once the application exists and the font substitutions are in: Qt's list of the
// fonts, the height of one line of lineFont at the screen's resolution, and the
// session bus.
void ContinueStartupReading(const QFont& lineFont);
// QFontMetrics(widget.font(), &widget).height(), as the font reader measured it,
// when the widget has the font and resolution it was asked for (waiting for it if
// need be); nothing otherwise.
std::optional<int> MeasuredLineHeight(const QWidget& widget);
// Waits for every reader; before the application goes.
void FinishStartupReading();

// Keeps a reader just started off the processor the calling thread runs on, when
// the process may use another. The scheduler starts a new thread on its creator's
// processor and moves it only some milliseconds later: until then the two take
// turns, and the main thread's start waits for the reader's work. False when the
// reader keeps the processors it had.
bool KeepOffCallersProcessor(std::thread& reader);

// The session bus address that tells the bus library there is none.
inline constexpr const char* kNoSessionBus = "disabled:";
// Whether the bus library could start a session bus where none runs: it runs
// dbus-launch from its own folder, or else from a folder of the PATH.
bool BusLauncherFound(const char* pathVariable, const std::vector<std::string>& ownFolders = {"/usr/bin"});

}  // namespace platform::wm
