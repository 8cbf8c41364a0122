// Starts the platform once per test program (Qt's offscreen display, the modal
// seam and the test clock on) and resets the window manager between tests.
//
//   #include "support/platform_env.h"      // nothing else: the environment registers itself
//   TEST_F(MyTest, ...) with  class MyTest : public krvn_test::PlatformTest {};
//
// PlatformTest's SetUp and TearDown call krvn_test::ResetPlatform(): every window is
// destroyed, the queue, timers, queued modal answers and records are emptied, and
// the test clock starts again at 1000. Registered classes and resources stay.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"

namespace krvn_test {

inline void ResetPlatform() {
    platform::testing::ResetWindowManager();
    platform::testing::EnableModalSeam(true);
    platform::testing::UseTestClock(1000);
}

class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "krvn-test";
        static char* argv[] = {name, nullptr};
        instance = platform::InitPlatform(argc, argv);
        ResetPlatform();
    }
    void TearDown() override { platform::ShutdownPlatform(); }
    platform::Hinstance instance = 0;
};

inline PlatformEnvironment* const kPlatformEnvironment =
    static_cast<PlatformEnvironment*>(::testing::AddGlobalTestEnvironment(new PlatformEnvironment));

// Base fixture: a clean window manager before and after each test.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
    platform::Hinstance Instance() const { return kPlatformEnvironment->instance; }
};

}  // namespace krvn_test
