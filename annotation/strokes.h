// The StrokeList: the freehand lines of the current view, in document coordinates,
// replayed after every repaint of the main window and discarded with the view.
//
// One movable block of 12-byte entries (State().strokeBlock) and the entry count
// (State().strokeCount): no block and a count of 1 while nothing is recorded.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace annotation {

// Six 16-bit words, in this order.
struct StrokeEntry {
    std::uint16_t kind;        // high byte 1 (freehand line); low byte 1 starts a polyline
    std::uint16_t width;       // pen width in the high byte
    std::uint16_t colorHigh;   // colour bits 16..31
    std::uint16_t colorLow;    // colour bits 0..15
    std::int16_t x;            // client x + horizontal scroll position when recorded
    std::int16_t y;            // client y + vertical scroll position when recorded
};
static_assert(sizeof(StrokeEntry) == 12);

inline constexpr std::uint16_t kStrokeStart = 257;
inline constexpr std::uint16_t kStrokeContinue = 256;

// Records one entry at a client point (the scroll positions of window are added).
// The list grows by one entry per call and has no fixed limit: a long drawing
// keeps recording past the 5461 entries that fit below 64 KB. False when the
// block cannot be had, grown or locked; the list is then discarded.
bool AppendStroke(platform::Hwnd window, std::uint16_t kind, int width, platform::ColorRef colour, int clientX,
                  int clientY);

// Frees the list: no block, count 1.
void DiscardStrokes();

// Draws the recorded polylines into window, shifted by its scroll positions, with
// the current palette. A list that cannot be read is discarded.
void ReplayStrokes(platform::Hwnd window);

}  // namespace annotation
