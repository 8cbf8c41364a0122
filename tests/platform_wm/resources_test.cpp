// The resource registry: strings cut to the program's buffer, icons.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/resources.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;

// The base set-up runs first, then the shared recorder is emptied, so a test starts with no logged
// messages and no handler left in it.
class Resources : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        wmtest::Rec().Clear();
    }
};

TEST_F(Resources, LoadStringFitsTheBufferWithItsTerminator) {
    RegisterString(9001, "KRVNClass");
    struct Case {
        std::size_t room;
        const char* expected;
    };
    // The room counts the terminator: "KRVNClass" has 9 characters, so a room of 10 holds it
    // whole, 5 leaves 4 of them and 1 leaves none. The "old" text shows that the output is
    // replaced even when the result is empty.
    for (Case c : {Case{40, "KRVNClass"}, Case{10, "KRVNClass"}, Case{5, "KRVN"}, Case{1, ""}}) {
        std::string out = "old";
        EXPECT_EQ(LoadString(1, 9001, out, c.room), static_cast<int>(std::string(c.expected).size())) << c.room;
        EXPECT_EQ(out, c.expected) << c.room;
    }
    std::string out = "old";
    EXPECT_EQ(LoadString(1, 9999, out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(Resources, IconsLoadByNameAndDrawWithTransparency) {
    // 2 x 1: an opaque red pixel and a transparent one.
    RegisterIcon("WMTEST", ImageResource{2, 1, {0xFFFF0000u, 0x00000000u}, 0, 0});
    EXPECT_EQ(LoadIcon(1, "nosuch"), 0);
    const Hicon icon = LoadIcon(1, "wmtest");
    ASSERT_NE(icon, 0) << "names compare without regard to case";
    const Hwnd w = wmtest::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    // The background has to be painted before the icon is drawn, as the check at (11, 10) expects
    // the class's grey under the transparent pixel.
    platform::testing::ProcessPendingMessages();
    const Hdc dc = GetDC(w);
    ASSERT_TRUE(DrawIcon(dc, 10, 10, icon));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 11, 10), wmtest::kGrey) << "transparent pixels leave what was there";
    ReleaseDC(w, dc);
    EXPECT_TRUE(DestroyIcon(icon));
    // The first call used the handle up, so a second one must be refused.
    EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace
