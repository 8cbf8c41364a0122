// Test seams: the test clock, queued answers of modal boxes and dialogs with a
// record of what each showed, injected allocation failures and the largest
// allocations asked for, and in-memory ports.
// Nothing here is used by the program itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "platform/types.h"

namespace platform::testing {

// ---- clock ----
// Replaces the real tick by a clock that starts at `start` and moves only through
// AdvanceClock, HoldTicks and PollStep. Timers fire (posted WM_TIMER) as it passes
// their due times.
void UseTestClock(std::uint32_t start = 1000);
void UseRealClock();
void AdvanceClock(std::uint32_t ms);

// ---- the message queue ----
// Dispatches posted messages and Qt events until none is left (does not wait).
void ProcessPendingMessages();
// Shows every message a window procedure is about to get, sent or dispatched, to
// watcher first; an empty function stops it.
void WatchMessages(std::function<void(Hwnd hwnd, Message msg, WParam wParam, LParam lParam)> watcher);

// ---- modal answers ----
// With the modal seam on, message boxes, file dialogs and dialogs never wait for a
// person: each takes the next queued answer, or a default (message box: IDOK for
// MB_OK, IDCANCEL for Yes/No/Cancel, IDNO for Yes/No; file dialog: cancelled;
// dialog: IDCANCEL sent to its procedure once it is idle) when none is queued.
void EnableModalSeam(bool on);
void QueueMessageBoxAnswer(int answer);
struct ShownMessageBox {
    Hwnd owner = 0;
    std::string caption;
    std::string text;
    std::uint16_t flags = 0;
    int answer = 0;
    std::string detail;   // the paragraph shown beneath the text; empty when none
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();
void QueueFileDialogAnswer(std::optional<std::string> path, int filterIndex = 0);
struct ShownFileDialog {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 0;
    bool save = false;
    std::vector<std::pair<std::string, std::string>> extraFilters;   // shown after filters
};
const std::vector<ShownFileDialog>& ShownFileDialogs();
// Runs `action` on the next dialog made from templateId (-1: any) once its
// initialisation has run and the nested loop is idle; the action drives it
// (SendMessage of WM_COMMAND, AdvanceClock, ...). An action that leaves the
// dialog open keeps it open until something ends it.
void QueueDialogAction(int templateId, std::function<void(Hwnd dialog)> action);
struct ShownDialog {
    int templateId = 0;
    std::string caption;
    Hwnd owner = 0;
    LParam initParam = 0;
    LResult result = 0;
    std::vector<std::string> staticTexts;   // the texts of its static controls when it ended
};
const std::vector<ShownDialog>& ShownDialogs();
void ClearModalRecords();

// ---- the display ----
// false: the display is a 16-colour one without palette management (GetDeviceCaps
// gives no RC_PALETTE, SIZEPALETTE 0, BITSPIXEL 4); true (the default, and again
// after ShutdownPlatform): the 256-colour palette display.
void SetPaletteDevice(bool palette);

// ---- the processor ----
// false: pixel rows are unpacked with the instructions every x86-64 processor has,
// as on one without AVX2; true (the default): with AVX2 where the processor has it.
void UseWideVectorInstructions(bool use);

// ---- memory ----
// Makes the next n GlobalAlloc / GlobalReAlloc calls fail.
void FailNextAllocations(int n);
// Makes the next n GlobalLock calls fail.
void FailNextLocks(int n);
// The largest global block and the largest device bitmap (bytes of its pixels)
// asked for since the last reset, whether granted or not: a hostile file must never
// get anything of its announced size asked for.
struct LargestRequests {
    std::size_t globalBlock = 0;
    std::size_t bitmapBytes = 0;
};
void ResetLargestRequests();
LargestRequests LargestRequestsSinceReset();

// ---- in-memory ports ("memory:NAME" devices) ----
// The far end of an in-memory port: bytes put here arrive in the port's input queue,
// bytes the program wrote are taken from here. Carrier and errors raise events.
void MemoryPortFeed(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> MemoryPortTake(const std::string& name);
void MemoryPortRaiseEvent(const std::string& name, std::uint16_t eventBits);
void MemoryPortSetError(const std::string& name, std::uint16_t errorBits);
// Gives the line a carrier-detect state, as a modem's, and reports the change
// (EV_RLSD; with EV_RLSDS for a fall). A line never given one reports none.
void MemoryPortSetCarrier(const std::string& name, bool up);
// Makes the device of an in-memory port fail to open (false) or open again (true).
void MemoryPortSetOpenable(const std::string& name, bool openable);
// Makes the device fail to open as a real one would for this reason (LastCommOpenError
// then reports kind and systemReason); MemoryPortSetOpenable(name, true) undoes it.
void MemoryPortRefuseOpen(const std::string& name, CommOpenFailure kind, const std::string& systemReason);
// The far end falls silent: the driver's receive time-out passes at once (without
// waiting the 100 ms), so bytes below the receive threshold are notified.
void MemoryPortQuiet(const std::string& name);
// The far end answers later: the bytes arrive once the test clock has moved on by
// delayMs from now, and the line falls quiet after them (as a modem's result line).
void MemoryPortFeedLater(const std::string& name, const std::vector<std::uint8_t>& bytes, std::uint32_t delayMs);
// Lets the far end hear what the program writes: farEnd gets the bytes of each write
// as it happens (a test's modem answers through MemoryPortFeed or MemoryPortFeedLater).
// An empty function stops it.
void MemoryPortOnWrite(const std::string& name, std::function<void(const std::vector<std::uint8_t>&)> farEnd);
// Whether a port is open on the line, and the device-control block last applied to it.
bool MemoryPortIsOpen(const std::string& name);
std::optional<Dcb> MemoryPortState(const std::string& name);
// Closes every port open on an in-memory line and forgets all lines.
void ResetMemoryPorts();

}  // namespace platform::testing
