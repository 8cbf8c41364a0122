// Slide rendering: the SlideView in window word 0, palettes, painting and scrolling
// of the shown image.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/types.h"

namespace presentation {

// The shown image, a movable block whose handle is window word 0 of its window.
struct SlideView {
    platform::Hbitmap bitmap = 0;
    std::uint16_t formCode = 0;    // compression 0, 1, 2; 3 for the OS/2 form
    std::uint16_t bitCount = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    char name[260] = {};
};

bool IsPaletteDevice();
platform::Hpalette MakeDefaultPalette();                   // reports 22, 23, 24 on failure
platform::Hpalette MakeImagePalette(std::span<const std::uint8_t> dib);
// kind 1: slide index of the presentation; kind 2: the loaded picture. 1 shown, 0 failed.
int ShowImage(platform::Hwnd window, std::uint16_t index, std::uint16_t count, const std::string& name, int kind);
int BuildSlideView(platform::Hwnd window, platform::Hglobal dib, const std::string& name);
void ReleaseShownImage(platform::Hwnd window, std::uint16_t index, int kind);
void RepaintView(platform::Hwnd window);
int ScrollView(platform::Hwnd window, int bar, int position, int request);   // 1 if the view moved
void SetViewScrollRanges(platform::Hwnd window, int width, int height);

}  // namespace presentation
