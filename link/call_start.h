// Bytes that arrive while no link is up, held until they can begin a call or
// plainly cannot. The incoming-call dialog opens for a call only: a stray byte on a
// cable, a modem's answer to an abort or to a hang-up, or what is left of a call
// given up opens nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace line {

// What can begin a call:
// - over a cable, the dialling side's text: its "RING\r\n" line (behind whatever
//   dial prefix that side uses);
// - over a modem, the modem's reports: the words RING or CONNECT (any form of the
//   connect line, so that one the answer table does not know still opens the dialog
//   and times out), or a numeric RING or connect result.
// Bytes that can begin none of these are dropped; the end of what arrived that may
// still grow into one (a "RIN" whose "G" is on its way) is held for the next bytes.
class CallStartWatch {
public:
    // Adds bytes that arrived; true when what is held can begin a call.
    bool add(std::span<const std::uint8_t> bytes, bool cableLink);
    // What is held (the bytes of the call, for the dialog's first reading); the watch
    // is empty afterwards.
    std::string take();
    void clear() { held_.clear(); }
    const std::string& held() const { return held_; }

private:
    std::string held_;
};

}  // namespace line
