// The button pictures 200-265, drawn here when first loaded: 32 x 32 pixels in the 16
// standard colours, each a light-grey key, raised (even id, up) or sunken (odd
// id, pressed, the picture one pixel down and right), registered as 4-bit DIBs.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resources.h"
#include "resources/resources.h"

namespace resources {
namespace {

// A multiple of 8, so a row of 4-bit pixels fills whole 4-byte units and PackedDib needs no
// padding.
constexpr int kSize = 32;

// The 16 standard colours, in their usual order.
enum Colour : std::uint8_t {
    // The values index kRgb and are also the pixel values PackedDib writes in 4 bits, so the order
    // must match the table and 16 is the limit.
    Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver, Grey, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White,
};
// Each entry is red, green, blue; PackedDib reverses it for the file's colour table.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kRgb = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
    {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
    {0, 255, 255}, {255, 255, 255},
}};

using Polygon = std::vector<std::pair<double, double>>;

// A picture being drawn: palette indices, and an offset that moves the subject
// (not the key) when the key is pressed.
struct Picture {
    // Rows run from the top down, x fastest; PackedDib turns them over.
    std::array<std::uint8_t, kSize * kSize> pixels{};
    int dx = 0, dy = 0;

    // Ignores the pressed offset, so Key can draw the key itself in place. Pixels outside the
    // picture are dropped, so a shifted subject may run over the edge.
    void raw(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) pixels[static_cast<std::size_t>(y * kSize + x)] = c;
    }
    void dot(int x, int y, Colour c) { raw(x + dx, y + dy, c); }
    void rect(int left, int top, int right, int bottom, Colour c) {   // right and bottom exclusive
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) dot(x, y, c);
    }
    // The four sides lie inside the rectangle, so a frame with the same arguments as a rect
    // outlines it without growing it.
    void frame(int left, int top, int right, int bottom, Colour c) {
        rect(left, top, right, top + 1, c);
        rect(left, bottom - 1, right, bottom, c);
        rect(left, top, left + 1, bottom, c);
        rect(right - 1, top, right, bottom, c);
    }
    void line(double x0, double y0, double x1, double y1, Colour c, double thickness = 1) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        // About two samples for each pixel of length leave no gaps: a length of 10 gives 21 steps.
        // The added 1 keeps the division below valid when both ends coincide.
        const int steps = static_cast<int>(length * 2) + 1;
        // The brush is a square of side 2r + 1. Thickness 1 gives a single pixel; 2 and 3 both
        // give r = 1, a 3 x 3 square.
        const int r = static_cast<int>(thickness / 2);
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox)
                    if (thickness > 1 || (ox == 0 && oy == 0)) dot(x + ox, y + oy, c);
        }
    }
    // Filled with fill and outlined with outline where it meets the outside.
    void shape(const std::function<bool(double, double)>& inside, Colour fill, Colour outline) {
        // Pixels are judged at their centres, so pixel 5 is tested at 5.5.
        auto in = [&](int x, int y) { return inside(x + 0.5, y + 0.5); };
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!in(x, y)) continue;
                // Only the four direct neighbours count, so the outline is one pixel wide. They
                // are tested against the shape and not the picture's bounds, so a shape cut off by
                // the border gets no outline there.
                const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
                // The offset is applied here, after the test, so fill and outline move together.
                dot(x, y, edge ? outline : fill);
            }
    }
    // Even-odd rule: a point is inside when a ray to its right crosses an odd number of edges. The
    // list need not repeat its first point, because j starts at the last one and so closes the
    // outline.
    void polygon(const Polygon& points, Colour fill, Colour outline) {
        shape([&](double x, double y) {
            bool inside = false;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const auto [xi, yi] = points[i];
                const auto [xj, yj] = points[j];
                // The first test passes only when the edge's ends lie on different sides of y,
                // which also rules out a division by zero on level edges. In ArrowLeft at y = 10.5
                // the edge from (5, 15.5) to (15, 6) is crossed at x = 10.26, so the centre 9.5
                // toggles there and 10.5 does not.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside;
        }, fill, outline);
    }
    void disc(double cx, double cy, double radius, Colour fill, Colour outline) {
        shape([&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; }, fill, outline);
    }
    void ring(double cx, double cy, double outer, double inner, Colour c) {
        // Both radii belong to the ring. Fill and outline share one colour, so the edge test makes
        // no difference here.
        shape([&](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            return d <= outer && d >= inner;
        }, c, c);
    }
    // Text in a 3 x 5 font, each font pixel scale x scale.
    void text(int x, int y, std::string_view s, Colour c, int scale = 1);
};

// 3 x 5 glyphs: five rows of three bits, top row first.
std::array<std::uint8_t, 5> Glyph(char ch) {
    switch (ch) {
    case '0': return {7, 5, 5, 5, 7};
    case '1': return {2, 6, 2, 2, 7};
    case '2': return {7, 1, 7, 4, 7};
    case '3': return {7, 1, 3, 1, 7};
    case '4': return {5, 5, 7, 1, 1};
    case '5': return {7, 4, 7, 1, 7};
    case '6': return {7, 4, 7, 5, 7};
    case '7': return {7, 1, 2, 2, 2};
    case '8': return {7, 5, 7, 5, 7};
    case '9': return {7, 5, 7, 1, 7};
    case 'O': return {7, 5, 5, 5, 7};
    case 'P': return {6, 5, 6, 4, 4};
    case 'E': return {7, 4, 6, 4, 7};
    case 'R': return {6, 5, 6, 5, 5};
    // A character without a glyph draws nothing, but text() still moves on by a full cell.
    default: return {0, 0, 0, 0, 0};
    }
}

void Picture::text(int x, int y, std::string_view s, Colour c, int scale) {
    for (const char ch : s) {
        // In each row bit 4 is the left column and bit 1 the right, so a row of 5 lights the two
        // outer columns.
        const auto rows = Glyph(ch);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (rows[static_cast<std::size_t>(row)] & (4 >> col))
                    rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
        // Three columns and one blank: at scale 3 a glyph is 9 wide and 15 high, and the next
        // starts 12 further on.
        x += 4 * scale;
    }
}

// The key: light-grey face, black outline, a raised or sunken bevel.
void Key(Picture& p, bool pressed) {
    // Covers the whole picture, so the key must be drawn before its subject.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) p.raw(x, y, Silver);
    for (int i = 0; i < kSize; ++i) {
        p.raw(i, 0, Black), p.raw(i, kSize - 1, Black), p.raw(0, i, Black), p.raw(kSize - 1, i, Black);
    }
    // On a pressed key dark is Silver, the colour of the face, so the lower right bevel disappears
    // and only the grey upper left shadow remains.
    const Colour light = pressed ? Grey : White, dark = pressed ? Silver : Grey;
    for (int i = 1; i < kSize - 1; ++i) {
        p.raw(i, 1, light), p.raw(1, i, light);
        p.raw(i, kSize - 2, dark), p.raw(kSize - 2, i, dark);
        // The shaded sides are two pixels wide: right and bottom when raised, top and left when
        // pressed.
        if (!pressed) p.raw(i, kSize - 3, dark), p.raw(kSize - 3, i, dark);
        if (pressed) p.raw(i, 2, Grey), p.raw(2, i, Grey);
    }
    // From here on dot(), and all that draws through it, lands one pixel down and right.
    if (pressed) p.dx = p.dy = 1;
}

// ---- the subjects --------------------------------------------------------------------

void ArrowLeft(Picture& p) { p.polygon({{5, 15.5}, {15, 6}, {15, 11}, {26, 11}, {26, 20}, {15, 20}, {15, 25}}, Red, Black); }
// The mirror of ArrowLeft, each x replaced by 31 - x; change the two together.
void ArrowRight(Picture& p) { p.polygon({{26, 15.5}, {16, 6}, {16, 11}, {5, 11}, {5, 20}, {16, 20}, {16, 25}}, Red, Black); }

void Frames(Picture& p) {
    for (int i = 0; i < 3; ++i) {
        // Each window lies 4 pixels further down and right and covers part of the one before, so
        // the third spans 13 to 26 across.
        const int o = i * 4;
        p.rect(5 + o, 5 + o, 18 + o, 15 + o, White);
        p.frame(5 + o, 5 + o, 18 + o, 15 + o, Black);
        p.rect(6 + o, 6 + o, 17 + o, 8 + o, Navy);
    }
    p.polygon({{18, 26}, {26, 18}, {26, 26}}, Blue, Navy);
    p.line(14, 22, 22, 22, Blue, 2);
}

void Floppy(Picture& p) {
    p.polygon({{5, 5}, {24, 5}, {27, 8}, {27, 27}, {5, 27}}, Black, Black);
    p.rect(10, 5, 22, 12, Silver);
    p.rect(18, 6, 21, 11, Black);
    p.rect(8, 16, 24, 27, White);
    p.line(10, 19, 22, 19, Blue);
    p.line(10, 22, 22, 22, Blue);
}

void CloseShow(Picture& p) {
    // Each bar starts 5 pixels further right and higher than the one before: the first takes rows
    // 24 to 26 from x = 5, the last rows 9 to 11 from x = 20.
    for (int i = 0; i < 4; ++i) p.rect(5 + i * 5, 24 - i * 5, 27, 27 - i * 5, Grey);
    for (int i = 0; i < 4; ++i) p.line(5 + i * 5, 24 - i * 5, 27, 24 - i * 5, Black);
    p.ring(15.5, 15.5, 11, 8, Red);
    // The bar's ends lie about 9.9 from the centre, between the ring's radii of 8 and 11, so it
    // joins the ring without sticking out.
    p.line(8.5, 8.5, 22.5, 22.5, Red, 3);
}

void StopSign(Picture& p) {
    p.polygon({{11, 4}, {21, 4}, {28, 11}, {28, 21}, {21, 28}, {11, 28}, {4, 21}, {4, 11}}, Red, Maroon);
    p.rect(8, 14, 24, 18, White);
}

void ModemBox(Picture& p, int x, int y, int width) {
    p.polygon({{x + 2.0, y + 0.0}, {x + width - 2.0, y + 0.0}, {x + width + 0.0, y + 6.0}, {x + 0.0, y + 6.0}}, Silver,
              Black);
    p.rect(x, y + 6, x + width, y + 10, Grey);
    p.frame(x, y + 6, x + width, y + 10, Black);
    // The box is 10 rows high, with the lights in the middle of its lower part; the leftmost is
    // lime and the other three red.
    for (int i = 0; i < 4; ++i) p.dot(x + 3 + i * 3, y + 8, i == 0 ? Lime : Red);
}

void Modem(Picture& p) {
    ModemBox(p, 5, 12, 22);
    p.line(22, 12, 25, 5, Black);
}

void DocumentWindow(Picture& p) {
    p.rect(5, 5, 27, 27, White);
    p.frame(5, 5, 27, 27, Black);
    p.rect(6, 6, 26, 10, Navy);
    // The lines fall on rows 13, 16, 19 and 22; the last stops at 17 like the end of a paragraph.
    for (int y = 13; y < 25; y += 3) p.line(8, y, y < 22 ? 23 : 17, y, Grey);
}

void PointerArrow(Picture& p) { p.polygon({{16, 4}, {26, 15}, {20, 15}, {20, 27}, {12, 27}, {12, 15}, {6, 15}}, Blue, Navy); }

void Pencil(Picture& p, double x0, double y0, double x1, double y1, double half) {
    // A pencil from its tip (x0, y0) to its end (x1, y1).
    const double length = std::hypot(x1 - x0, y1 - y0);
    // (ux, uy) is the unit vector from tip to end, so the two points must differ or the division
    // fails.
    const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    p.shape([&](double x, double y) {
        // along is the distance from the tip down the axis and across the distance to either side
        // of it, so one test serves a pencil at any angle.
        const double along = (x - x0) * ux + (y - y0) * uy;
        const double across = std::fabs(-(x - x0) * uy + (y - y0) * ux);
        if (along < 0 || along > length) return false;
        // The width grows evenly from 0 at the tip. With half = 4 the taper is 8.8 long, so 4.4
        // along it allows 2 to each side.
        const double tip = half * 2.2;
        return across <= (along < tip ? half * along / tip : half);
    }, Yellow, Black);
    // Painted over the first half of the taper, and 0.3 wider than it on each side.
    p.shape([&](double x, double y) {
        const double along = (x - x0) * ux + (y - y0) * uy;
        const double across = std::fabs(-(x - x0) * uy + (y - y0) * ux);
        return along >= 0 && along < half * 1.1 && across <= half * along / (half * 2.2) + 0.3;
    }, Black, Black);
    // The last 1.5 x half of the length is painted over the yellow body, so this must follow the
    // first shape.
    p.shape([&](double x, double y) {
        const double along = (x - x0) * ux + (y - y0) * uy;
        const double across = std::fabs(-(x - x0) * uy + (y - y0) * ux);
        return along > length - half * 1.5 && along <= length && across <= half;
    }, Fuchsia, Black);
}

void DrawPencil(Picture& p) { Pencil(p, 5, 27, 26, 6, 4); }

void Eraser(Picture& p) {
    // The three faces meet at (17, 20) and share their edges, so moving one corner means changing
    // it in each polygon that uses it.
    p.polygon({{5, 20}, {15, 10}, {27, 10}, {17, 20}}, White, Black);
    p.polygon({{5, 20}, {17, 20}, {17, 25}, {5, 25}}, Fuchsia, Black);
    p.polygon({{17, 20}, {27, 10}, {27, 15}, {17, 25}}, Purple, Black);
}

void Board(Picture& p) {
    p.rect(4, 6, 28, 24, Olive);
    p.rect(6, 8, 26, 22, Green);
    p.line(8, 12, 18, 12, White);
    p.line(8, 15, 22, 15, White);
    p.line(8, 18, 15, 18, White);
    p.line(10, 24, 7, 28, Olive, 2);
    p.line(22, 24, 25, 28, Olive, 2);
}

void ToolAttributes(Picture& p) {
    p.rect(4, 5, 18, 8, Black);
    p.rect(9, 5, 13, 24, Black);
    p.ring(22, 21, 6, 4, Red);
    // Drawn last, so the pencil lies over the letter and the ring.
    Pencil(p, 15, 27, 27, 7, 2.5);
}

void CheckList(Picture& p) {
    p.rect(6, 4, 26, 28, White);
    p.frame(6, 4, 26, 28, Black);
    for (int i = 0; i < 4; ++i) {
        const int y = 8 + i * 5;
        p.frame(8, y, 12, y + 4, Black);
        // The third box stays empty. The ticks in the others end one pixel above and to the right
        // of the box.
        if (i != 2) {
            p.line(8, y + 1, 10, y + 3, Green);
            p.line(10, y + 3, 13, y - 1, Green);
        }
        p.line(14, y + 2, 23, y + 2, Grey);
    }
}

void Telephone(Picture& p, int x, int y, Colour body) {
    // A desk telephone: handset on top of a base with a dial.
    p.polygon({{x + 0.0, y + 3.0}, {x + 3.0, y + 0.0}, {x + 19.0, y + 0.0}, {x + 22.0, y + 3.0}, {x + 22.0, y + 6.0},
               {x + 16.0, y + 6.0}, {x + 16.0, y + 4.0}, {x + 6.0, y + 4.0}, {x + 6.0, y + 6.0}, {x + 0.0, y + 6.0}},
              body, Black);
    // The body ends 16 rows below y and the handset is 22 wide, so the whole fits the key only
    // from a corner near its upper left.
    p.polygon({{x + 5.0, y + 7.0}, {x + 17.0, y + 7.0}, {x + 21.0, y + 16.0}, {x + 1.0, y + 16.0}}, body, Black);
    p.ring(x + 11, y + 11.5, 3.5, 1.5, White);
}

void Phone(Picture& p) { Telephone(p, 5, 8, Black); }

void Hangup(Picture& p) {
    Telephone(p, 5, 8, Black);
    // Same telephone and place as Phone; the cross has to come after it to stay visible.
    p.line(6, 6, 26, 26, Red, 3);
    p.line(26, 6, 6, 26, Red, 3);
}

void FileTransfer(Picture& p) {
    p.rect(17, 3, 27, 15, White);
    p.frame(17, 3, 27, 15, Black);
    for (int y = 6; y < 13; y += 3) p.line(19, y, 25, y, Grey);
    p.polygon({{10, 3}, {15, 3}, {11, 9}, {15, 9}, {6, 18}, {9, 11}, {5, 11}}, Yellow, Olive);
    ModemBox(p, 5, 18, 22);
}

void PhoneBook(Picture& p) {
    p.rect(7, 4, 26, 28, Blue);
    p.frame(7, 4, 26, 28, Navy);
    // The comma keeps both calls inside the loop. The tabs start at x = 5, two pixels outside the
    // cover, and overlap its left edge.
    for (int y = 6; y < 27; y += 4) p.rect(5, y, 9, y + 2, Silver), p.frame(5, y, 9, y + 2, Black);
    p.rect(12, 8, 24, 24, White);
    p.frame(12, 8, 24, 24, Black);
    p.polygon({{13, 13}, {15, 11}, {21, 11}, {23, 13}, {23, 15}, {21, 15}, {15, 15}, {13, 15}}, Black, Black);
    p.polygon({{15, 16}, {21, 16}, {23, 22}, {13, 22}}, Black, Black);
}

void KeypadDigit(Picture& p, int digit) {
    // The array ends in a 0 because string_view finds its length by it. One character is built, so
    // digit must be 0 to 9.
    const char text[2] = {static_cast<char>('0' + digit), 0};
    if (digit == 0) {
        // The zero sits 4 rows higher than the other digits: it fills rows 4 to 18 and leaves room
        // for the word at row 22.
        p.text(11, 4, text, Black, 3);
        p.text(8, 22, "OPER", Navy, 1);
        return;
    }
    p.text(11, 8, text, Black, 3);
}

void Star(Picture& p) {
    // The three strokes share the midpoint (16, 16), which makes the star symmetrical.
    p.line(16, 7, 16, 25, Black, 3);
    p.line(8, 11, 24, 21, Black, 3);
    p.line(8, 21, 24, 11, Black, 3);
}

void Hash(Picture& p) {
    // The uprights lean, their feet 2 pixels left of their tops.
    p.line(13, 7, 11, 25, Black, 2);
    p.line(21, 7, 19, 25, Black, 2);
    p.line(7, 13, 25, 13, Black, 2);
    p.line(7, 19, 25, 19, Black, 2);
}

void Comma(Picture& p) {
    p.disc(16, 17, 3.5, Black, Black);
    // The tail starts inside the disc, so the two join without a gap.
    p.line(18, 19, 14, 26, Black, 2);
}

// ---- the packed DIB ---------------------------------------------------------------

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::vector<std::uint8_t> PackedDib(const Picture& p) {
    // Two pixels share a byte, so a row takes 16 bytes.
    constexpr std::uint32_t kRowBytes = kSize / 2;
    std::vector<std::uint8_t> dib;
    // The 40-byte BITMAPINFOHEADER, field by field, so the order and widths of these calls are
    // fixed. With 64 bytes of colours and 512 of pixels the result is 616 bytes.
    Put32(dib, 40);
    Put32(dib, kSize);
    // A positive height means the rows are stored bottom up, as the pixel loop below writes them.
    Put32(dib, kSize);
    Put16(dib, 1);
    Put16(dib, 4);
    Put32(dib, 0);                   // no compression
    Put32(dib, kRowBytes * kSize);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 16);
    Put32(dib, 0);
    // Colour table entries are blue, green, red and a zero byte.
    for (const auto& [r, g, b] : kRgb) dib.insert(dib.end(), {b, g, r, 0});
    for (int y = kSize - 1; y >= 0; --y)   // bottom row first
        for (int x = 0; x < kSize; x += 2) {
            const auto at = static_cast<std::size_t>(y * kSize + x);
            // The left pixel goes into the high half: Red (9) beside Black (0) gives 0x90.
            dib.push_back(static_cast<std::uint8_t>(p.pixels[at] << 4 | p.pixels[at + 1]));
        }
    return dib;
}

// Each picture is drawn when it is first loaded: the start needs the toolbox's
// raised keys only, and drawing all 66 would come before the main window.
void RegisterPair(int upId, const std::function<void(Picture&)>& subject) {
    for (const bool pressed : {false, true}) {
        // The maker runs after this function has returned, so it holds copies of subject and
        // pressed; a reference would dangle.
        platform::RegisterBitmapMaker(upId + (pressed ? 1 : 0), [subject, pressed] {
            Picture p;
            // Key comes first: it fills the whole picture and sets the offset that subject draws
            // with.
            Key(p, pressed);
            subject(p);
            return PackedDib(p);
        });
    }
}

}  // namespace

void RegisterBitmaps() {
    // Each id given here must be even, since RegisterPair also takes the next one for the pressed
    // picture.
    RegisterPair(200, ArrowLeft);
    RegisterPair(202, ArrowRight);
    RegisterPair(204, Frames);
    RegisterPair(206, Floppy);
    RegisterPair(208, StopSign);
    RegisterPair(210, DocumentWindow);
    RegisterPair(212, PointerArrow);
    RegisterPair(214, DrawPencil);
    RegisterPair(216, Eraser);
    RegisterPair(218, Board);
    RegisterPair(220, ToolAttributes);
    RegisterPair(222, CheckList);
    RegisterPair(224, CloseShow);
    RegisterPair(226, Modem);
    RegisterPair(228, Phone);
    RegisterPair(230, FileTransfer);
    RegisterPair(232, PhoneBook);
    RegisterPair(234, Hangup);
    // Digit 0 takes 240 and 241, digit 9 takes 258 and 259, just below the star's 260. digit is
    // captured by value because the drawing happens after the loop has ended.
    for (int digit = 0; digit <= 9; ++digit) RegisterPair(240 + 2 * digit, [digit](Picture& p) { KeypadDigit(p, digit); });
    RegisterPair(260, Star);
    RegisterPair(262, Hash);
    RegisterPair(264, Comma);
}

}  // namespace resources
