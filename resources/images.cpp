// The program's icons and cursors, drawn here as 32 x 32 pictures: the program
// icon "KRVN", the two sample frames 135 and 136, the large pointing arrow 123 and
// the pen 105 (both with their hot spot at the tip, top left).
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/resources.h"
#include "resources/resources.h"

namespace resources {
namespace {

constexpr int kSize = 32;
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kLightGrey = 0xFFC0C0C0;
constexpr std::uint32_t kDarkGrey = 0xFF808080;
constexpr std::uint32_t kNavy = 0xFF000080;
constexpr std::uint32_t kRed = 0xFFE00000;
constexpr std::uint32_t kYellow = 0xFFF0C000;
constexpr std::uint32_t kWood = 0xFFE8C090;
constexpr std::uint32_t kPink = 0xFFF08080;

using Shape = std::function<bool(int x, int y)>;

struct Canvas {
    platform::ImageResource image{kSize, kSize, std::vector<std::uint32_t>(kSize * kSize, kClear), 0, 0};

    void set(int x, int y, std::uint32_t argb) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) image.argb[static_cast<std::size_t>(y * kSize + x)] = argb;
    }
    void fill(int left, int top, int right, int bottom, std::uint32_t argb) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) set(x, y, argb);
    }
    // Fills shape with its own colours and outlines it in black where it meets the outside.
    void paint(const Shape& inside, const std::function<std::uint32_t(int, int)>& colour) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!inside(x, y)) continue;
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                set(x, y, edge ? kBlack : colour(x, y));
            }
    }
};

// Even-odd test of a pixel centre against a polygon.
bool InsidePolygon(const std::vector<std::pair<double, double>>& points, int px, int py) {
    const double x = px + 0.5, y = py + 0.5;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

platform::ImageResource LargeArrow() {
    // Tip at (0, 0), the usual arrow shape at about twice the size of the standard one.
    const std::vector<std::pair<double, double>> arrow = {
        {0, 0}, {0, 27}, {7, 21}, {12, 31}, {17, 29}, {12, 19}, {21, 19}};
    Canvas c;
    c.paint([&](int x, int y) { return InsidePolygon(arrow, x, y); }, [](int, int) { return kWhite; });
    c.set(0, 0, kBlack);
    return c.image;
}

platform::ImageResource Pen() {
    // A pencil lying along the diagonal, its graphite tip at (0, 0).
    constexpr double kLength = 40.0, kTip = 11.0, kHalfWidth = 4.2;
    auto along = [](int x, int y) { return (x + 0.5 + y + 0.5) / std::sqrt(2.0); };
    auto across = [](int x, int y) { return (x - y) / std::sqrt(2.0); };
    auto inside = [&](int x, int y) {
        const double u = along(x, y), v = std::fabs(across(x, y));
        if (u < 0 || u > kLength) return false;
        const double half = u < kTip ? kHalfWidth * u / kTip : kHalfWidth;
        return v <= half + 0.35;
    };
    Canvas c;
    c.paint(inside, [&](int x, int y) {
        const double u = along(x, y);
        if (u < 3.5) return kBlack;
        if (u < kTip) return kWood;
        if (u > kLength - 6) return kPink;
        return kYellow;
    });
    c.set(0, 0, kBlack);
    return c.image;
}

}  // namespace

platform::ImageResource ProgramIconImage() {
    // A presentation board on a stand with a freehand stroke across the slide.
    Canvas c;
    c.fill(1, 2, 31, 24, kNavy);
    c.fill(3, 4, 29, 22, kWhite);
    c.fill(5, 6, 17, 9, kDarkGrey);
    c.fill(5, 11, 23, 12, kLightGrey);
    c.fill(5, 14, 20, 15, kLightGrey);
    for (int x = 5; x < 27; ++x) {
        const int y = 17 + static_cast<int>(std::lround(3.0 * std::sin(x / 2.5)));
        c.set(x, y, kRed);
        c.set(x, y + 1, kRed);
    }
    c.fill(15, 24, 17, 29, kDarkGrey);
    c.fill(9, 29, 23, 31, kDarkGrey);
    return c.image;
}

namespace {

platform::ImageResource SampleFrame() {
    // Black interior that the program paints its colour or line sample into.
    Canvas c;
    c.fill(0, 0, kSize, kSize, kWhite);
    c.fill(1, 1, kSize - 1, kSize - 1, kLightGrey);
    c.fill(3, 3, kSize - 3, kSize - 3, kBlack);
    return c.image;
}

}  // namespace

void RegisterImages() {
    platform::RegisterIcon(kProgramIcon, ProgramIconImage());
    platform::RegisterIcon(std::to_string(kColorSampleIcon), SampleFrame());
    platform::RegisterIcon(std::to_string(kLineSampleIcon), SampleFrame());
    platform::RegisterCursor(kPointingCursor, LargeArrow());
    platform::RegisterCursor(kDrawingCursor, Pen());
}

}  // namespace resources
