// The receive time-out: a timer file descriptor where the system has one (Linux),
// watched by the event loop, so that a quiet of 0.18 ms (one character at 56000
// bit/s) is not rounded up to the millisecond of a QTimer; a QTimer elsewhere.
#include "comm_quiet.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace platform::detail {

#ifdef __linux__

struct QuietTimer::Clock {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Clock() {
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }
    void Arm(std::chrono::microseconds after) {
        itimerspec when{};
        const auto us = std::max<std::chrono::microseconds::rep>(after.count(), 1);
        when.it_value.tv_sec = static_cast<time_t>(us / 1'000'000);
        when.it_value.tv_nsec = static_cast<long>(us % 1'000'000) * 1000;
        ::timerfd_settime(fd, 0, &when, nullptr);
    }
    // Setting the timer again also forgets an expiry the loop has not read yet.
    void Disarm() {
        const itimerspec never{};
        ::timerfd_settime(fd, 0, &never, nullptr);
    }
};

QuietTimer::QuietTimer(std::function<void()> onQuiet) : onQuiet_(std::move(onQuiet)), clock_(std::make_unique<Clock>()) {
    clock_->fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    clock_->notifier = std::make_unique<QSocketNotifier>(clock_->fd, QSocketNotifier::Read);
    QObject::connect(clock_->notifier.get(), &QSocketNotifier::activated, [this] {
        std::uint64_t expiries = 0;
        if (::read(clock_->fd, &expiries, sizeof expiries) == sizeof expiries && expiries > 0) Fire();
    });
}

void QuietTimer::start() {
    active_ = true;
    clock_->Arm(interval_);
}

void QuietTimer::stop() {
    if (!active_) return;
    active_ = false;
    clock_->Disarm();
}

#else

struct QuietTimer::Clock {
    QTimer timer;
};

QuietTimer::QuietTimer(std::function<void()> onQuiet) : onQuiet_(std::move(onQuiet)), clock_(std::make_unique<Clock>()) {
    clock_->timer.setSingleShot(true);
    clock_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_->timer, &QTimer::timeout, [this] { Fire(); });
}

void QuietTimer::start() {
    active_ = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(interval_);
    clock_->timer.start(std::max(ms, std::chrono::milliseconds(1)));
}

void QuietTimer::stop() {
    active_ = false;
    clock_->timer.stop();
}

#endif

QuietTimer::~QuietTimer() = default;

void QuietTimer::Fire() {
    if (!active_) return;
    active_ = false;
    if (onQuiet_) onQuiet_();
}

}  // namespace platform::detail
