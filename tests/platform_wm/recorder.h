// A window class for tests whose procedure records every message and lets the
// test answer chosen messages itself.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/window.h"

namespace wmtest {

struct Received {
    platform::Hwnd hwnd;
    platform::Message msg;
    platform::WParam wParam;
    platform::LParam lParam;
};

using Handler = std::function<std::optional<platform::LResult>(platform::Hwnd, platform::Message, platform::WParam,
                                                                platform::LParam)>;

struct Recorder {
    std::vector<Received> log;
    Handler handler;

    void Clear() {
        log.clear();
        handler = nullptr;
    }
    int Count(platform::Message m) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [m](const Received& r) { return r.msg == m; }));
    }
    std::vector<Received> Only(platform::Message m) const {
        std::vector<Received> out;
        for (const Received& r : log)
            if (r.msg == m) out.push_back(r);
        return out;
    }
    // The recorded messages among `interesting`, in order.
    std::vector<platform::Message> Sequence(std::initializer_list<platform::Message> interesting) const {
        std::vector<platform::Message> out;
        for (const Received& r : log)
            if (std::find(interesting.begin(), interesting.end(), r.msg) != interesting.end()) out.push_back(r.msg);
        return out;
    }
};

inline Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

// The recorders outlive a test; what a handler captured of the test does not. So the
// recorders are cleared as each test ends, whether or not its fixture clears them.
class ForgetRecorders : public ::testing::EmptyTestEventListener {
public:
    explicit ForgetRecorders(Recorder& (*recorder)()) : recorder_(recorder) {}
    void OnTestEnd(const ::testing::TestInfo&) override { recorder_().Clear(); }

private:
    Recorder& (*recorder_)();
};

inline bool ForgetAfterEachTest(Recorder& (*recorder)()) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetRecorders(recorder));
    return true;
}

inline const bool kRecorderForgotten = ForgetAfterEachTest(Rec);

inline platform::LResult RecordingProc(platform::Hwnd h, platform::Message m, platform::WParam w, platform::LParam l) {
    Rec().log.push_back(Received{h, m, w, l});
    if (Rec().handler)
        if (std::optional<platform::LResult> r = Rec().handler(h, m, w, l)) return *r;
    return platform::DefWindowProc(h, m, w, l);
}

// "WmTest": light-grey background, 4 bytes of window words, double clicks.
// Registered on every call (a taken name is refused), so it is there again after
// the platform was ended and started anew.
inline const char* TestClass() {
    platform::WndClass wc;
    wc.className = "WmTest";
    wc.proc = RecordingProc;
    wc.wndExtra = 4;
    wc.style = platform::CS_DBLCLKS;
    wc.background = platform::GetStockObject(platform::LTGRAY_BRUSH);
    platform::RegisterClass(wc);
    return "WmTest";
}

inline platform::Hwnd MakeWindow(std::uint32_t style = platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE, int x = 20,
                                 int y = 30, int w = 240, int h = 180, platform::LParam param = 0) {
    return platform::CreateWindow(TestClass(), "test", style, x, y, w, h, 0, 0, 1, param);
}

constexpr platform::ColorRef kGrey = platform::RGB(192, 192, 192);
constexpr platform::ColorRef kBlack = platform::RGB(0, 0, 0);

inline platform::ColorRef PixelOf(platform::Hwnd hwnd, int x, int y) {
    const platform::Hdc dc = platform::GetDC(hwnd);
    const platform::ColorRef c = platform::GetPixel(dc, x, y);
    platform::ReleaseDC(hwnd, dc);
    return c;
}

inline void FillBlack(platform::Hwnd hwnd, const platform::Rect& r) {
    const platform::Hdc dc = platform::GetDC(hwnd);
    platform::FillRect(dc, r, platform::GetStockObject(platform::BLACK_BRUSH));
    platform::ReleaseDC(hwnd, dc);
}

}  // namespace wmtest
