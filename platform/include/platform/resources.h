// The program's resources: string table, menus, dialog templates (dialog.h),
// bitmaps, icons and cursors, known by number. The program registers them at start
// (resources/ holds them); the platform's Load* calls find them here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

void RegisterString(int id, std::string text);
// Copies string id; empty and 0 when there is none. maxChars is the room of the
// program's buffer, the terminating zero included: at most maxChars - 1 characters
// are copied. Returns the number copied.
int LoadString(Hinstance instance, int id, std::string& out, std::size_t maxChars = 255);

struct MenuItemTemplate {
    std::string text;                       // "&Next Slide"; empty with separator
    std::uint16_t id = 0;
    bool separator = false;
    std::vector<MenuItemTemplate> popup;    // non-empty: a popup
};
void RegisterMenu(int id, std::vector<MenuItemTemplate> bar);

// A bitmap resource as a packed DIB (header, colour table, pixels).
void RegisterBitmap(int id, std::vector<std::uint8_t> packedDib);
// A bitmap resource drawn by make when it is first asked for, and kept from then on.
void RegisterBitmapMaker(int id, std::function<std::vector<std::uint8_t>()> make);
const std::vector<std::uint8_t>* FindBitmapResource(int id);

// Icons and cursors as images (32-bit 0xAARRGGBB rows, top first) with a hot spot.
struct ImageResource {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    int hotX = 0;
    int hotY = 0;
};
void RegisterIcon(const std::string& name, ImageResource image);   // "KRVN", "135"
void RegisterCursor(int id, ImageResource image);
Hicon LoadIcon(Hinstance instance, const std::string& name);
bool DestroyIcon(Hicon icon);
bool DrawIcon(Hdc hdc, int x, int y, Hicon icon);

}  // namespace platform
