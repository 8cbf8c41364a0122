// The framing scan.
#include "protocol/receive_scan.h"

#include "protocol/packet_layout.h"

namespace protocol {

ScanEnd ScanRing(ReceiveRing& ring, const std::function<void()>& dispatchOne,
                 const std::function<void(std::uint8_t)>& skipped) {
    auto skipOne = [&] {
        if (skipped) skipped(ring.at(0));
        ring.skip(1);
    };
    for (;;) {
        const std::size_t unread = ring.unread();
        if (unread == 0) return ScanEnd::Empty;
        if (ring.at(0) != kStartByte) {
            skipOne();   // noise, or what is left of a damaged packet
            continue;
        }
        const Frame frame = JudgeFrame([&ring](std::size_t n) { return ring.at(n); }, unread);
        if (frame.state == FrameState::NotAPacket) {
            // Only the start byte is skipped, so a good packet that begins inside a damaged one is
            // still found.
            skipOne();
            continue;
        }
        if (frame.state == FrameState::Partial) return ScanEnd::Partial;
        // The code and the read index are noted first, because the dispatch moves the ring past
        // the packet.
        const bool hangUp = ring.at(1) == 107;
        const auto before = ring.readIndex();
        dispatchOne();
        if (hangUp) return ScanEnd::AfterHangUp;
        // An unmoved index means the same packet would be offered again without end.
        if (ring.readIndex() == before) return ScanEnd::Stuck;
    }
}

}  // namespace protocol
