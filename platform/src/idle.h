// Work put off until the program's event loop is idle again (after the message
// being handled now and everything it sends).
#pragma once

namespace platform::detail {

// Runs fn once the event loop is idle; at once when there is no event loop.
void RunWhenIdle(void (*fn)());

}  // namespace platform::detail
