// The edits of a user-defined toolbox list while it is being defined: a movable
// block of 16-bit words, word 0 = the number n of entries, words 1..n = command
// ids in the order they were picked. No block (handle 0) is the empty list.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace toolbox {

// Whether id is one of the list's entries (false for no block or one that cannot be read).
bool ListContains(platform::Hglobal list, std::uint16_t id);

// Appends id at the end; without a block, a block of the one entry is made (a
// block that cannot be had or locked reports error 25 or 26). The new count, or
// nothing when the list stays as it was.
std::optional<std::uint16_t> ListAdd(platform::Hglobal& list, std::uint16_t id);

// Drops id and closes the gap in a new block; removing the last entry frees the
// block and leaves no list. The new count, or nothing when the list stays as it was.
std::optional<std::uint16_t> ListRemove(platform::Hglobal& list, std::uint16_t id);

}  // namespace toolbox
