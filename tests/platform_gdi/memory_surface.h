// A memory surface with a bitmap of its own for drawing tests, and a way to see its
// pixels as rows of characters.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace gdi_test {

class MemorySurface {
public:
    MemorySurface(int width, int height, platform::ColorRef background = platform::RGB(255, 255, 255))
        : width_(width), height_(height) {
        dc_ = platform::CreateCompatibleDC(0);
        bitmap_ = platform::CreateCompatibleBitmap(dc_, width, height);
        original_ = platform::SelectObject(dc_, bitmap_);
        const platform::Hbrush fill = platform::CreateSolidBrush(background);
        platform::FillRect(dc_, platform::Rect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)},
                           fill);
        platform::DeleteObject(fill);
    }
    ~MemorySurface() {
        platform::SelectObject(dc_, original_);
        platform::DeleteDC(dc_);
        platform::DeleteObject(bitmap_);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    platform::Hdc dc() const { return dc_; }
    platform::Hbitmap bitmap() const { return bitmap_; }
    platform::ColorRef at(int x, int y) const { return platform::GetPixel(dc_, x, y); }

    // One string per row; each pixel is the character its colour has in `legend`,
    // '?' for a colour without one.
    std::vector<std::string> picture(const std::map<platform::ColorRef, char>& legend) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                const auto it = legend.find(at(x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    int width_, height_;
    platform::Hdc dc_ = 0;
    platform::Hbitmap bitmap_ = 0;
    platform::Hgdiobj original_ = 0;
};

}  // namespace gdi_test
