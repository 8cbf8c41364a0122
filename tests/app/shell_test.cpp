// The nested busy cursor and the full repaint of the main window.
#include "app/shell.h"
#include "app_env.h"
#include "platform/gdi.h"

namespace apptest {
namespace {

// The cursor shown now (SetCursor answers with the one it replaces).
platform::Hcursor ShownCursor() {
    const platform::Hcursor shown = platform::SetCursor(0);
    platform::SetCursor(shown);
    return shown;
}

TEST_F(AppEnv, BusyCursorNestsAndRestoresTheCursorItReplaced) {
    const platform::Hcursor arrow = platform::LoadCursor(0, platform::IDC_ARROW);
    const platform::Hcursor wait = platform::LoadCursor(0, platform::IDC_WAIT);
    platform::SetCursor(arrow);

    app::SetBusyCursor(true);
    app::SetBusyCursor(true);
    EXPECT_EQ(ShownCursor(), wait);
    app::SetBusyCursor(false);
    EXPECT_EQ(ShownCursor(), wait) << "still one level deep";
    app::SetBusyCursor(false);
    EXPECT_EQ(ShownCursor(), arrow);
    EXPECT_EQ(app::State().busyNesting, 0);

    app::SetBusyCursor(false);   // one off too many changes nothing
    EXPECT_EQ(ShownCursor(), arrow);
    EXPECT_EQ(app::State().busyNesting, 0);
}

TEST_F(AppEnv, RedrawMainWindowPaintsTheWholeClientAreaLightGrey) {
    const platform::Hwnd w = Start();
    const platform::Hdc hdc = platform::GetDC(w);
    platform::Rect client;
    platform::GetClientRect(w, client);
    platform::FillRect(hdc, client, platform::GetStockObject(platform::BLACK_BRUSH));
    app::RedrawMainWindow();
    for (const auto& [x, y] : {std::pair{0, 0}, {client.right - 1, client.bottom - 1}, {client.right / 2, 10}})
        EXPECT_EQ(platform::GetPixel(hdc, x, y), platform::RGB(192, 192, 192)) << x << "," << y;
    platform::ReleaseDC(w, hdc);
}

}  // namespace
}  // namespace apptest
