// The slide selection dialog: every slide as a 132 x 99 thumbnail with its name,
// in one scrolling row, made afresh each time the dialog opens.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/types.h"

namespace presentation {

inline constexpr int kThumbnailWidth = 132;
inline constexpr int kThumbnailHeight = 99;

// Runs dialog 50. 1 when a slide is to be loaded (the presentation's current slide
// is set to it), 0 otherwise.
int ChooseSlide(platform::Hwnd owner, platform::Hinstance instance);
// SELWNDPROC: the dialog procedure of dialog 50.
platform::LResult SELWNDPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam);
// A 132 x 99 bitmap of the whole DIB, stretched without keeping its aspect; 0 on failure.
platform::Hbitmap MakeThumbnail(std::span<const std::uint8_t> dib);
// The label under a thumbnail: the file-name part of a slide name, without drive,
// directory and extension.
std::string SlideLabel(const std::string& slideName);

}  // namespace presentation
