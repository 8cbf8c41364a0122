// The platform headless for the comm driver tests, and a window that records the
// port notifications posted to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/comm.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace commtest {

struct Notification {
    int port;
    std::uint16_t flags;
};

// The list is a function-local static because RecordingProc is a plain callback with no pointer to
// the fixture. It outlives each test, so SetUp and Dispatched both clear it.
inline std::vector<Notification>& Notifications() {
    static std::vector<Notification> list;
    return list;
}

inline platform::LResult RecordingProc(platform::Hwnd hwnd, platform::Message msg, platform::WParam wParam,
                                       platform::LParam lParam) {
    if (msg == platform::WM_COMMNOTIFY) {
        // The port's identifier comes in wParam and the CN_ flags in the low word of lParam.
        Notifications().push_back({wParam, platform::LOWORD(lParam)});
        return 0;
    }
    return platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

class CommEnv : public ::testing::Test {
protected:
    void SetUp() override {
        int argc = 1;
        static char name[] = "test_comm";
        char* argv[] = {name, nullptr};
        platform::InitPlatform(argc, argv);
        platform::testing::ResetMemoryPorts();
        platform::WndClass wc;
        wc.proc = RecordingProc;
        wc.instance = 1;
        wc.className = "CommRecorderClass";
        platform::RegisterClass(wc);
        window = platform::CreateWindow("CommRecorderClass", "recorder", platform::WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                        100, 0, 0, 1);
        // Cleared last, so that nothing recorded before this point counts towards the test.
        Notifications().clear();
    }
    void TearDown() override {
        platform::testing::ResetMemoryPorts();
        for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) platform::SetCommDevice(port, "");
        // The window goes before its class is unregistered, and both go before the platform they
        // belong to.
        platform::DestroyWindow(window);
        platform::UnregisterClass("CommRecorderClass", 1);
        platform::ShutdownPlatform();
    }

    // The notifications dispatched since the last call.
    std::vector<Notification> Dispatched() {
        // Notifications are posted, so they reach RecordingProc only once the messages are pumped.
        // The list is then copied before it is cleared, as Notifications() returns a reference.
        platform::testing::ProcessPendingMessages();
        auto out = Notifications();
        Notifications().clear();
        return out;
    }

    static int CountFlag(const std::vector<Notification>& list, std::uint16_t flag) {
        int n = 0;
        // This counts messages, not bits: one message carrying two flags adds 1 to the count of
        // either flag.
        for (const auto& x : list) n += (x.flags & flag) ? 1 : 0;
        return n;
    }

    platform::Hwnd window = 0;
};

}  // namespace commtest
