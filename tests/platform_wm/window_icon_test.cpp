// What the desktop's window manager is given for a top-level window: the icon of
// its class.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWindow>

#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;

// Finds the visible top-level Qt window with this title, or nullptr when there is none. The test
// below gives each window its class name as title, which is how it gets from a platform window to
// the Qt window behind it.
QWindow* ShownWindowTitled(const char* title) {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == QString::fromUtf8(title)) return w;
    return nullptr;
}

LResult PlainProc(Hwnd h, Message m, WParam w, LParam l) { return DefWindowProc(h, m, w, l); }

class WindowIcon : public krvn_test::PlatformTest {};

TEST_F(WindowIcon, TopLevelWindowShowsItsClassIconAndNoneWithout) {
    // Red over a transparent pixel: the icon's own pixels, not a stand-in.
    RegisterIcon("WMICON", ImageResource{2, 1, {0xFFFF0000u, 0x00000000u}, 0, 0});
    struct Case {
        const char* className;
        bool withIcon;
    };
    // The first window still stands when the second is made, so the two cases need different
    // titles to be told apart.
    for (const Case c : {Case{"WmIconClass", true}, Case{"WmNoIconClass", false}}) {
        WndClass wc;
        wc.className = c.className;
        wc.proc = PlainProc;
        wc.icon = c.withIcon ? LoadIcon(1, "WMICON") : 0;
        wc.background = GetStockObject(LTGRAY_BRUSH);
        RegisterClass(wc);
        const Hwnd window = CreateWindow(c.className, c.className, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, 0, 0, 1);
        ASSERT_NE(window, 0) << c.className;
        pt::ProcessPendingMessages();

        QWindow* shown = ShownWindowTitled(c.className);
        ASSERT_NE(shown, nullptr) << c.className;
        ASSERT_EQ(!shown->icon().isNull(), c.withIcon) << c.className;
        if (!c.withIcon) continue;
        // The icon is asked for at its own 2 x 1 size, since scaling could blend the red pixel
        // with the transparent one. ARGB32 keeps the alpha that the last check reads.
        const QImage image = shown->icon().pixmap(QSize(2, 1)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(2, 1));
        EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0) << "the transparent pixel stays transparent";
    }
}

}  // namespace
