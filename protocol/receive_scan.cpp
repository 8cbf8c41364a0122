// The framing scan.
#include "protocol/receive_scan.h"

#include "protocol/packet_layout.h"

namespace protocol {

ScanEnd ScanRing(ReceiveRing& ring, const std::function<void()>& dispatchOne) {
    for (;;) {
        const std::size_t unread = ring.unread();
        if (unread == 0) return ScanEnd::Empty;
        if (ring.at(0) != kStartByte) {
            ring.skip(1);   // noise, or what is left of a damaged packet
            continue;
        }
        const Frame frame = JudgeFrame([&ring](std::size_t n) { return ring.at(n); }, unread);
        if (frame.state == FrameState::NotAPacket) {
            ring.skip(1);
            continue;
        }
        if (frame.state == FrameState::Partial) return ScanEnd::Partial;
        const bool hangUp = ring.at(1) == 107;
        const auto before = ring.readIndex();
        dispatchOne();
        if (hangUp) return ScanEnd::AfterHangUp;
        if (ring.readIndex() == before) return ScanEnd::Stuck;
    }
}

}  // namespace protocol
