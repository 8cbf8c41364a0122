// The framing scan over the ReceiveRing: skips what starts no packet and hands
// each whole packet to the dispatch, one at a time.
#pragma once

#include <functional>

#include "protocol/receive_ring.h"

namespace protocol {

enum class ScanEnd {
    Empty,         // every byte was used
    Partial,       // a packet has begun and waits for its remaining bytes
    AfterHangUp,   // stopped after a hang-up packet, whatever else waits
    Stuck,         // the dispatch took nothing out; the packet stays for later
};

// dispatchOne takes the packet at the read index out of the ring (command 119); it
// may run the scan again, nested, on the same ring. skipped, when given, sees each
// byte that begins no packet as it is skipped.
ScanEnd ScanRing(ReceiveRing& ring, const std::function<void()>& dispatchOne,
                 const std::function<void(std::uint8_t)>& skipped = nullptr);

}  // namespace protocol
