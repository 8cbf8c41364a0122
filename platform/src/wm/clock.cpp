// The millisecond tick (real or the test clock), the busy waits built on it, and
// the timers that post WM_TIMER.
//
// A timer has a due time on the platform clock. When the clock passes it, one
// WM_TIMER is posted unless one of the timer's is still waiting in the queue (as
// on the original platform, missed ticks do not pile up). With the real clock a
// single Qt timer wakes the loop at the earliest due time; with the test clock
// timers fire only as the test advances the clock.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

#include "../comm_internal.h"
#include "platform/clock.h"
#include "platform/testing.h"
#include "wm.h"

namespace platform::wm {

namespace {

struct Timer {
    Hwnd hwnd = 0;
    std::uint16_t id = 0;
    std::uint32_t period = 0;
    std::uint32_t due = 0;
    bool pending = false;
};

std::vector<Timer> g_timers;
bool g_testClock = false;
std::uint32_t g_testNow = 0;
const auto g_start = std::chrono::steady_clock::now();
QPointer<QTimer> g_wakeup;
std::uint16_t g_nextAnonymousId = 0x8000;

bool Passed(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

void FireDueTimers();

void Reschedule() {
    if (g_testClock || !QCoreApplication::instance()) {
        if (g_wakeup) g_wakeup->stop();
        return;
    }
    std::uint32_t due = 0;
    if (!NextTimerDue(due)) {
        if (g_wakeup) g_wakeup->stop();
        return;
    }
    if (!g_wakeup) {
        g_wakeup = new QTimer(QCoreApplication::instance());
        g_wakeup->setSingleShot(true);
        g_wakeup->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_wakeup, &QTimer::timeout, [] { FireDueTimers(); });
    }
    const std::int32_t wait = static_cast<std::int32_t>(due - GetTickCount());
    g_wakeup->start(std::max(0, wait));
}

void FireDueTimers() {
    const std::uint32_t now = GetTickCount();
    for (std::size_t i = 0; i < g_timers.size(); ++i) {
        Timer& t = g_timers[i];
        if (!Passed(now, t.due)) continue;
        // The next tick is one period after this one, or after now when ticks were missed.
        t.due += t.period;
        if (Passed(now, t.due)) t.due = now + t.period;
        if (t.pending) continue;
        t.pending = true;
        const Hwnd hwnd = t.hwnd;
        const std::uint16_t id = t.id;
        PostMessage(hwnd, WM_TIMER, id, 0);
    }
    Reschedule();
}

void RebaseTimers() {
    const std::uint32_t now = GetTickCount();
    for (Timer& t : g_timers) t.due = now + t.period;
    Reschedule();
}

// Lets the display paint and the ports take in bytes; the program's messages wait.
void PumpDisplayOnly() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct BusyWait {
    BusyWait() { BeginBusyWait(); }
    ~BusyWait() { EndBusyWait(); }
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;
};

}  // namespace

void KillTimersOf(Hwnd hwnd) {
    std::erase_if(g_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    Reschedule();
}

void TimerMessageTaken(Hwnd hwnd, std::uint16_t id) {
    for (Timer& t : g_timers)
        if (t.hwnd == hwnd && t.id == id) t.pending = false;
}

void ResetTimers() {
    g_timers.clear();
    delete g_wakeup.data();
    g_wakeup = nullptr;
}

bool UsingTestClock() { return g_testClock; }

bool NextTimerDue(std::uint32_t& due) {
    bool any = false;
    const std::uint32_t now = GetTickCount();
    for (const Timer& t : g_timers) {
        if (!any || static_cast<std::int32_t>(t.due - now) < static_cast<std::int32_t>(due - now)) due = t.due;
        any = true;
    }
    return any;
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

std::uint32_t GetTickCount() {
    if (g_testClock) return g_testNow;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start);
    return static_cast<std::uint32_t>(elapsed.count()) + 1;
}

void HoldTicks(std::uint32_t ms) {
    const BusyWait busy;
    if (g_testClock) {
        testing::AdvanceClock(ms);
        PumpDisplayOnly();
        return;
    }
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const std::uint32_t start = GetTickCount();
    PumpDisplayOnly();
    const std::uint32_t spent = GetTickCount() - start;
    if (spent >= ms) return;
    QEventLoop wait;
    QTimer::singleShot(static_cast<int>(ms - spent), Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void PollStep() {
    const BusyWait busy;
    if (g_testClock) {
        testing::AdvanceClock(1);
        PumpDisplayOnly();
        return;
    }
    PumpDisplayOnly();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::uint16_t SetTimer(Hwnd hwnd, std::uint16_t id, std::uint32_t periodMs) {
    if (hwnd != 0 && !IsWindow(hwnd)) return 0;
    if (hwnd == 0 && id == 0) {
        id = g_nextAnonymousId++;
        if (g_nextAnonymousId == 0) g_nextAnonymousId = 0x8000;
    }
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    for (Timer& t : g_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = GetTickCount() + period;
            Reschedule();
            return id ? id : 1;
        }
    }
    g_timers.push_back(Timer{hwnd, id, period, GetTickCount() + period, false});
    Reschedule();
    return id ? id : 1;
}

bool KillTimer(Hwnd hwnd, std::uint16_t id) {
    const auto removed = std::erase_if(g_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    DropTimerMessage(hwnd, id);
    Reschedule();
    return removed > 0;
}

}  // namespace platform

namespace platform::testing {

void UseTestClock(std::uint32_t start) {
    g_testClock = true;
    g_testNow = start;
    RebaseTimers();
}

void UseRealClock() {
    g_testClock = false;
    RebaseTimers();
}

void AdvanceClock(std::uint32_t ms) {
    if (!g_testClock) return;
    // Step through the due times on the way, so each timer posts as it passes.
    const std::uint32_t target = g_testNow + ms;
    for (;;) {
        std::uint32_t due = 0;
        if (!NextTimerDue(due) || !Passed(target, due) || Passed(g_testNow, due + 1) ) break;
        g_testNow = due;
        FireDueTimers();
    }
    g_testNow = target;
    FireDueTimers();
    detail::DeliverDueMemoryBytes();
}

}  // namespace platform::testing
