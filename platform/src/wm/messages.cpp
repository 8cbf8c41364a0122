// Sent and posted messages, the program's message queue and the message loops
// (the main loop, modal loops nested in it, and the test pump).
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/testing.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Keeps one first-in, first-out queue of posted messages and feeds it to the window procedures,
// while sent messages go straight to the procedure. Quitting is a flag beside the queue, looked at
// only once the queue is empty, so messages already posted are still delivered. When the queue
// runs dry, the main and modal loops pump Qt, whose handlers may post more, then run the idle
// hooks, and block only after that. Modal loops count their depth, which holds back the deletion
// of retired widgets until the outermost loop.
std::deque<Msg> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
int g_modalDepth = 0;
// Guarded pointers: a widget that Qt deletes first, say with its parent, reads as null here, and
// deleting null does nothing.
std::vector<QPointer<QWidget>> g_retired;
std::function<void(Hwnd, Message, WParam, LParam)> g_watcher;

}  // namespace

bool TakeMessage(Msg& msg) {
    if (g_queue.empty()) return false;
    msg = g_queue.front();
    g_queue.pop_front();
    // The timer code is told as its message leaves the queue, before the message is dispatched.
    if (msg.message == WM_TIMER) TimerMessageTaken(msg.hwnd, msg.wParam);
    return true;
}

bool QueueEmpty() { return g_queue.empty(); }
bool QuitPosted() { return g_quitPosted; }

void DropMessagesFor(Hwnd hwnd) {
    std::erase_if(g_queue, [hwnd](const Msg& m) { return m.hwnd == hwnd; });
}

void DropTimerMessage(Hwnd hwnd, std::uint16_t id) {
    std::erase_if(g_queue, [&](const Msg& m) { return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id; });
}

void ResetQueue() {
    g_queue.clear();
    g_quitPosted = false;
    g_quitCode = 0;
}

void PumpQt(bool wait) {
    if (!QCoreApplication::instance()) return;
    ApplyPendingLayouts();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

void RetireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    g_retired.emplace_back(widget);
}

void FlushRetiredWidgets() {
    // Only from the outermost loop: a Qt handler further up the stack may still be
    // running on one of these widgets while a modal loop is nested in it.
    if (g_modalDepth > 0) return;
    FreeDestroyedWindows();
    std::vector<QPointer<QWidget>> retired;
    // Swapped out first, so that a widget retired while these are being deleted goes into the
    // fresh list and does not disturb the one being walked.
    retired.swap(g_retired);
    for (auto& p : retired) delete p.data();
}

// Skips the depth test of FlushRetiredWidgets, so the caller must be sure that no handler of these
// widgets is still on the stack.
void DeleteRetiredWidgetsNow() {
    FreeDestroyedWindows();
    std::vector<QPointer<QWidget>> retired;
    retired.swap(g_retired);
    for (auto& p : retired) delete p.data();
}

void RunModalLoop(const std::function<bool()>& done, const std::function<bool()>& onIdle) {
    ++g_modalDepth;
    int emptyPasses = 0;
    while (!done()) {
        Msg msg;
        if (TakeMessage(msg)) {
            emptyPasses = 0;
            TranslateMessage(msg);
            DispatchMessage(msg);
            continue;
        }
        if (g_quitPosted) break;   // the quit message is left for the outer loop
        PumpQt(false);
        // Idle work needs two empty passes in a row: the first makes the count 1 and goes round
        // again, testing done() on the way, and the second makes it 2 and falls through. A message
        // taken in between sets it back to 0.
        if (!g_queue.empty() || ++emptyPasses < 2) continue;
        RunIdleHooks();
        if (!g_queue.empty() || done()) {
            emptyPasses = 0;
            continue;
        }
        // A true result asks for another turn, so the loop blocks only once onIdle returns false
        // or when there is none, as for message boxes.
        if (onIdle && onIdle()) {
            emptyPasses = 0;
            continue;
        }
        PumpQt(true);
        emptyPasses = 0;
    }
    --g_modalDepth;
}

int ModalDepth() { return g_modalDepth; }

}  // namespace platform::wm

namespace platform {

using namespace wm;

LResult SendMessage(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    Window* w = FindWindow(hwnd);
    // A posted message whose window has since been destroyed ends here with 0, and the watcher
    // does not see it.
    if (!w || !w->proc) return 0;
    if (g_watcher) g_watcher(hwnd, msg, wParam, lParam);
    return w->proc(hwnd, msg, wParam, lParam);
}

bool PostMessage(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    // Window 0 is accepted: such a message belongs to no window, reaches whoever takes it from the
    // queue, and is dropped by DispatchMessage.
    if (hwnd != 0 && !IsWindow(hwnd)) return false;
    g_queue.push_back(Msg{hwnd, msg, wParam, lParam, GetTickCount()});
    return true;
}

void PostQuitMessage(int exitCode) {
    g_quitPosted = true;
    g_quitCode = exitCode;
}

bool GetMessage(Msg& msg) {
    for (;;) {
        FlushRetiredWidgets();
        if (TakeMessage(msg)) return true;
        if (g_quitPosted) {
            // Cleared as it is reported, so one PostQuitMessage ends one loop.
            g_quitPosted = false;
            msg = Msg{0, WM_QUIT, static_cast<WParam>(g_quitCode), 0, GetTickCount()};
            return false;
        }
        PumpQt(false);
        if (!g_queue.empty() || g_quitPosted) continue;
        RunIdleHooks();
        if (!g_queue.empty() || g_quitPosted) continue;
        PumpQt(true);
    }
}

bool PeekMessage(Msg& msg, bool remove) {
    // Pumps Qt at most once and without waiting, so an idle caller gets false at once. With remove
    // false, a message or a posted quit stays and is seen again by the next call.
    if (g_queue.empty()) PumpQt(false);
    if (!g_queue.empty()) {
        if (remove) return TakeMessage(msg);
        msg = g_queue.front();
        return true;
    }
    if (g_quitPosted) {
        msg = Msg{0, WM_QUIT, static_cast<WParam>(g_quitCode), 0, GetTickCount()};
        if (remove) g_quitPosted = false;
        return true;
    }
    return false;
}

// Characters are produced with the key messages already (WM_CHAR follows WM_KEYDOWN).
bool TranslateMessage(const Msg&) { return false; }

LResult DispatchMessage(const Msg& msg) {
    if (msg.hwnd == 0) return 0;
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int RunMessageLoop() {
    Msg msg;
    while (GetMessage(msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    // GetMessage left the exit code in wParam of the WM_QUIT that ended the loop.
    return static_cast<int>(msg.wParam);
}

LResult CallWindowProc(WndProc proc, Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace platform

namespace platform::testing {

void WatchMessages(std::function<void(Hwnd, Message, WParam, LParam)> watcher) { g_watcher = std::move(watcher); }

void ProcessPendingMessages() {
    using namespace platform::wm;
    // Bounded, so that a procedure that keeps posting to itself cannot hang a test.
    constexpr int kMaxMessages = 100000;
    int dispatched = 0;
    int idleRounds = 0;
    while (idleRounds < 2 && dispatched < kMaxMessages) {
        PumpQt(false);
        bool any = false;
        Msg msg;
        while (dispatched < kMaxMessages && TakeMessage(msg)) {
            DispatchMessage(msg);
            ++dispatched;
            any = true;
        }
        RunIdleHooks();
        // Two quiet rounds in a row end the pump, since idle hooks may post messages or leave Qt
        // work that only the next round's PumpQt turns into messages.
        idleRounds = (any || !QueueEmpty()) ? 0 : idleRounds + 1;
    }
    FlushRetiredWidgets();
}

}  // namespace platform::testing
