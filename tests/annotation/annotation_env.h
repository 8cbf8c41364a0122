// The main window with the annotation tools: mouse input on its client area, the
// recorded entries, pixels, and the pointer packets it put on the line.
#pragma once

#include <string>
#include <vector>

#include "annotation/strokes.h"
#include "annotation/tools.h"
#include "app/app_env.h"
#include "app/shell.h"
#include "platform/gdi.h"
#include "platform/testing_wm.h"

namespace annotation_test {

using annotation::StrokeEntry;
using platform::ColorRef;

// Gives the annotation tests a running main window and the means to drive and inspect it. A test
// starts the program with a tool, feeds it mouse input or a peer's pointer event, and then reads
// back the recorded entries, the pixels or the packets. Input and checks meet in the program's own
// app::State(), so a test sees the state the program works with. This grey is the colour
// ClearClient leaves behind.
inline constexpr ColorRef kGrey = platform::RGB(192, 192, 192);

class AnnotationEnv : public apptest::AppEnv {
protected:
    void StartWithTool(std::uint16_t tool) {
        Start();
        // Set after Start(), because the state belongs to the running program; the client area is
        // then cleared so that pixel checks begin on plain grey.
        app::State().currentTool = tool;
        ClearClient();
    }
    void SetDrawPen(int width, ColorRef colour) {
        app::State().toolTable[annotation::kDrawTool].width = static_cast<std::int16_t>(width);
        app::State().toolTable[annotation::kDrawTool].color = colour;
    }
    void Mouse(platform::Message kind, int x, int y) { platform::testing::MouseInput(window_, kind, x, y); }
    // points must not be empty. The button goes down at the first point and up at the last, so two
    // points give a press, one move and a release.
    void Drag(std::vector<std::pair<int, int>> points) {
        Mouse(platform::WM_LBUTTONDOWN, points.front().first, points.front().second);
        for (std::size_t i = 1; i < points.size(); ++i) Mouse(platform::WM_MOUSEMOVE, points[i].first, points[i].second);
        Mouse(platform::WM_LBUTTONUP, points.back().first, points.back().second);
    }

    std::vector<StrokeEntry> Entries() const {
        const app::AppState& s = app::State();
        if (!s.strokeBlock) return {};
        platform::GlobalLockGuard lock(s.strokeBlock);
        const auto* e = lock.get<StrokeEntry>();
        // Copied while the block is locked, so the result stays valid after the guard lets go.
        return std::vector<StrokeEntry>(e, e + s.strokeCount);
    }

    ColorRef Pixel(int x, int y) {
        const platform::Hdc hdc = platform::GetDC(window_);
        const ColorRef c = platform::GetPixel(hdc, x, y);
        platform::ReleaseDC(window_, hdc);
        return c;
    }
    void ClearClient() {
        const platform::Hdc hdc = platform::GetDC(window_);
        platform::Rect r;
        platform::GetClientRect(window_, r);
        platform::FillRect(hdc, r, platform::GetStockObject(platform::LTGRAY_BRUSH));
        platform::ReleaseDC(window_, hdc);
    }

    // A received PointerEvent, as the receive path hands it to command 104.
    platform::LResult PeerEvent(int x, int y, int tool, int phase, int width = 1, ColorRef colour = 0,
                                bool failAllocation = false) {
        // Seven 16-bit words, the colour split into high and low: 0x00808000 travels as 0x0080 and
        // 0x8000.
        const platform::Hglobal block = Payload({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                 static_cast<std::int16_t>(tool), static_cast<std::int16_t>(phase),
                                                 static_cast<std::int16_t>(width),
                                                 static_cast<std::int16_t>(colour >> 16),
                                                 static_cast<std::int16_t>(colour & 0xFFFF)});
        // Armed after the payload exists, so that the failure hits the command and not this
        // helper.
        if (failAllocation) platform::testing::FailNextAllocations(1);
        const platform::LResult result = Command(annotation::kPeerPointerCommand, block);
        platform::GlobalFree(block);
        return result;
    }

    // The fields of every packet on the line since the last call: code, then the
    // numbers of its counted text fields.
    std::vector<std::vector<int>> Packets() {
        const std::vector<std::uint8_t> bytes = LineBytes();
        std::vector<std::vector<int>> packets;
        std::size_t at = 0;
        while (at + 3 <= bytes.size() && bytes[at] == 0xC0) {
            const std::size_t end = at + bytes[at + 2];
            // A length below 3 could not even cover the header, and 0 would keep the loop on the
            // same spot.
            if (end > bytes.size() || bytes[at + 2] < 3) break;
            std::vector<int> fields{bytes[at + 1]};
            // Each field is a length byte and its digits. The bytes C0 68 06 02 '2' '0' give code
            // 104 and the field 20, and end at 6.
            for (std::size_t p = at + 3; p < end;) {
                const std::size_t n = bytes[p];
                fields.push_back(std::stoi(std::string(bytes.begin() + static_cast<long>(p) + 1,
                                                       bytes.begin() + static_cast<long>(p + 1 + n))));
                p += 1 + n;
            }
            packets.push_back(fields);
            at = end;
        }
        EXPECT_EQ(at, bytes.size()) << "the line holds only whole packets";
        return packets;
    }
};

}  // namespace annotation_test
