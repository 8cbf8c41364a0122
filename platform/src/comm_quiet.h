// The receive time-out of a port: a single-shot timer that counts the line's quiet
// in microseconds, since one character time is below a millisecond above 10000 bit/s.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform::detail {

class QuietTimer {
public:
    explicit QuietTimer(std::function<void()> onQuiet);
    ~QuietTimer();
    QuietTimer(const QuietTimer&) = delete;
    QuietTimer& operator=(const QuietTimer&) = delete;

    void setInterval(std::chrono::microseconds interval) { interval_ = interval; }
    // Starts the count over; onQuiet runs from the event loop once it runs out.
    void start();
    void stop();
    bool isActive() const { return active_; }

private:
    struct Clock;   // the system's timer behind it
    void Fire();
    std::function<void()> onQuiet_;
    std::chrono::microseconds interval_{0};
    bool active_ = false;
    std::unique_ptr<Clock> clock_;
};

}  // namespace platform::detail
