// Drawing surfaces, drawing objects, device-independent bitmaps and palettes.
//
// The display is an emulated palette-managed 256-colour device on top of
// true-colour windows: IsPaletteDevice-style queries (GetDeviceCaps RASTERCAPS has
// RC_PALETTE, SIZEPALETTE is 256) hold on every screen (a test can make it a
// 16-colour display without a palette, testing.h). Logical palettes are
// realised into an emulated system palette; a colour of the form PALETTEINDEX(i)
// draws with entry i of the palette selected into the surface, and a PC_EXPLICIT
// entry names entry i of the system palette. Device bitmaps hold true colour.
//
// A window's surface draws into the window's backing image (clipped to the client
// area, or to the invalid region between BeginPaint and EndPaint); a memory surface
// draws into the bitmap selected into it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// ---- surfaces ------------------------------------------------------------------

struct PaintStruct {
    Hdc hdc = 0;
    bool erase = false;
    Rect rcPaint;
};

Hdc GetDC(Hwnd hwnd);                 // hwnd 0: the whole screen
int ReleaseDC(Hwnd hwnd, Hdc hdc);
Hdc BeginPaint(Hwnd hwnd, PaintStruct& ps);
bool EndPaint(Hwnd hwnd, const PaintStruct& ps);
Hdc CreateCompatibleDC(Hdc hdc);      // memory surface; hdc may be 0
bool DeleteDC(Hdc hdc);

inline constexpr int RASTERCAPS = 38;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int BITSPIXEL = 12;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int HORZRES = 8;        // screen width in pixels
inline constexpr int VERTRES = 10;       // screen height in pixels
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;     // the static colours of the palette device
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(Hdc hdc, int index);

// ---- objects -------------------------------------------------------------------

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
Hpen CreatePen(int style, int width, ColorRef color);
Hbrush CreateSolidBrush(ColorRef color);

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_PALETTE = 15;
Hgdiobj GetStockObject(int index);    // stock objects are never deleted

// Selects a pen, brush, font or bitmap (memory surfaces only); returns the previous one.
Hgdiobj SelectObject(Hdc hdc, Hgdiobj obj);
bool DeleteObject(Hgdiobj obj);       // stock objects and selected objects are left alone

// ---- drawing -------------------------------------------------------------------

bool MoveTo(Hdc hdc, int x, int y);
bool LineTo(Hdc hdc, int x, int y);
Point GetCurrentPosition(Hdc hdc);
bool Rectangle(Hdc hdc, int left, int top, int right, int bottom);   // pen outline, brush fill
int FillRect(Hdc hdc, const Rect& r, Hbrush brush);
ColorRef SetBkColor(Hdc hdc, ColorRef color);
ColorRef SetTextColor(Hdc hdc, ColorRef color);
ColorRef GetBkColor(Hdc hdc);
ColorRef GetTextColor(Hdc hdc);
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
int SetBkMode(Hdc hdc, int mode);
bool TextOut(Hdc hdc, int x, int y, const std::string& text);

struct TextMetric {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int externalLeading = 0;
};
bool GetTextMetrics(Hdc hdc, TextMetric& tm);
int GetTextExtent(Hdc hdc, const std::string& text);   // width in pixels
Hfont CreateFont(const std::string& face, int pointSize, bool bold);

// Pixels: GetPixel gives the colour actually shown (0x00BBGGRR), CLR_INVALID outside
// the surface or its clip.
inline constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;
ColorRef GetPixel(Hdc hdc, int x, int y);
ColorRef SetPixel(Hdc hdc, int x, int y, ColorRef color);

inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
bool BitBlt(Hdc dst, int x, int y, int width, int height, Hdc src, int sx, int sy, std::uint32_t rop);
bool StretchBlt(Hdc dst, int x, int y, int width, int height, Hdc src, int sx, int sy, int sw, int sh,
                std::uint32_t rop);

// ---- bitmaps and DIBs ------------------------------------------------------------

// A packed DIB: header (40-byte Windows or 12-byte OS/2 form), colour table, pixels.
// Compression 0 (none), 1 (RLE8) and 2 (RLE4); 1, 4, 8 and 24 bits per pixel.
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint16_t DIB_RGB_COLORS = 0;
inline constexpr std::uint32_t CBM_INIT = 4;

struct DibInfo {
    bool os2 = false;             // 12-byte core header
    std::int32_t width = 0;
    std::int32_t height = 0;      // negative: top-down rows (Windows form only)
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0; // as stored
    std::uint32_t colors = 0;     // colour-table entries actually present
    std::size_t headerSize = 0;
    std::size_t colorTableSize = 0;
    std::size_t pixelOffset = 0;  // header + colour table
};

// Measures a packed DIB; false when the header is damaged, does not fit, or announces
// an image beyond the ceilings below.
bool MeasureDib(std::span<const std::uint8_t> dib, DibInfo& info);

// What one picture or slide may cost. Beyond these, or when its bytes cannot hold
// the pixels its header announces, a DIB is refused as damaged before anything of
// its announced size is made: a file of a few hundred bytes never costs more than a
// few hundred bytes' worth of memory and work.
inline constexpr std::int32_t kMaxPictureSide = 32767;                     // coordinates are 16-bit
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;   // 4096 x 4096: 64 MiB as a device bitmap
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 26;  // 64 MiB of file or slide data
// Run-length data of n bytes may stand for at most this many pixels per byte: a line
// end (two bytes) for each row of 4096 pixels.
inline constexpr std::int64_t kMaxRunLengthPixelsPerByte = 2048;

// Whether a DIB of totalBytes (header, colour table and pixels together) whose
// header is at the start of `header` stays within the ceilings and can hold its
// image: every row of uncompressed pixels present (the last row's padding aside),
// run-length data of at least one byte per kMaxRunLengthPixelsPerByte pixels. Only
// the header needs to be there, so a slide can be judged before its data is read.
// A header of a form that cannot be drawn passes here; MeasureDib refuses it.
bool DibWithinCeilings(std::span<const std::uint8_t> header, std::uint64_t totalBytes);
// Decodes a packed DIB to 32-bit 0xAARRGGBB rows, top row first. Damaged pixel
// data (a run or a row past the end) stops decoding and leaves the rest black;
// false only when the header itself is unusable.
bool DecodeDib(std::span<const std::uint8_t> dib, int& width, int& height, std::vector<std::uint32_t>& argb);

// Creates a device bitmap from a packed DIB (colour table read as RGB values).
// Returns 0 when the DIB is damaged or too large.
Hbitmap CreateDIBitmap(Hdc hdc, std::span<const std::uint8_t> dib);
// A width x height device bitmap holding the whole DIB stretched by nearest pixel,
// the same pixels as CreateDIBitmap, CreateCompatibleBitmap and a StretchBlt of the
// whole image give, without making the full-size bitmap. 0 as CreateDIBitmap.
Hbitmap CreateStretchedDIBitmap(Hdc hdc, std::span<const std::uint8_t> dib, int width, int height);
Hbitmap CreateCompatibleBitmap(Hdc hdc, int width, int height);
bool GetBitmapSize(Hbitmap bitmap, int& width, int& height);
Hbitmap LoadBitmap(Hinstance instance, int id);   // bitmap resource (resources.h)

// ---- palettes ------------------------------------------------------------------

inline constexpr std::uint8_t PC_RESERVED = 0x01;
inline constexpr std::uint8_t PC_EXPLICIT = 0x02;
inline constexpr std::uint8_t PC_NOCOLLAPSE = 0x04;

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

Hpalette CreatePalette(std::uint16_t version, std::span<const PaletteEntry> entries);
int GetPaletteEntries(Hpalette palette, int start, int count, PaletteEntry* out);
int GetPaletteSize(Hpalette palette);
Hpalette SelectPalette(Hdc hdc, Hpalette palette, bool forceBackground);   // returns the previous
int RealizePalette(Hdc hdc);   // number of entries mapped into the system palette
// The emulated system palette (256 entries; 0-9 and 246-255 hold the static colours).
PaletteEntry GetSystemPaletteEntry(int index);

}  // namespace platform
