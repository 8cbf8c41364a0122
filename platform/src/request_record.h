// The record behind the tests' largest-request seam (testing.h): the memory layer
// keeps it, the drawing layer adds the device bitmaps it is asked for.
#pragma once

#include <cstddef>

namespace platform::detail {

void NoteGlobalBlockRequest(std::size_t bytes);
void NoteBitmapRequest(std::size_t bytes);

}  // namespace platform::detail
