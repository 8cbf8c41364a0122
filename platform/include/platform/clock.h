// The millisecond tick and the waits built on it.
//
// The tick is real time since the platform started, unless a test installed the
// test clock (testing.h), which only moves when the test advances it or when a
// wait below runs.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t GetTickCount();
// Busy wait of the given length that handles none of the program's messages;
// the display keeps painting meanwhile. With the test clock it advances the clock.
void HoldTicks(std::uint32_t ms);
// One step of a polling loop (a port and the tick count): lets the display paint
// and the ports take in bytes, handles none of the program's messages, and sleeps
// about a millisecond. With the test clock it advances the clock by one millisecond.
void PollStep();

}  // namespace platform
