// KRVNCOM: writes and reads the port through the platform's comm functions.
#include "serialio/krvncom.h"

#include <algorithm>
#include <cstring>

#include "platform/comm.h"
#include "platform/memory.h"
#include "platform/window.h"

using namespace platform;

namespace {

// Moves bytes between global memory blocks and the serial port. SENDPACKET copies its bytes into a
// block and passes it to SENDCOM, which does the writing; RECVCOM takes the opposite way and hands
// what it read to a window. Both directions end a failed transfer here, where reading the error
// and the event mask clears them so that the port can go on.
void ClearPortError(int port) {
    GetCommError(port, nullptr);
    GetCommEventMask(port, 0xFFFF);
}

}  // namespace

extern "C" {

std::int16_t WEP(std::int16_t) { return 1; }

// The block stays the caller's: it is locked for the write and not freed. A zero or negative count
// writes nothing.
void SENDCOM(line::LinkConfig config, std::int16_t count, Hglobal block) {
    const int port = line::PortId(config);
    GlobalLockGuard bytes(block);
    if (!bytes) return;
    // A count beyond the block is never read past its end.
    const int n = static_cast<int>(std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0,
                                                         GlobalSize(block)));
    if (n > 0 && WriteComm(port, bytes.get(), n) < 0) ClearPortError(port);
}

std::int16_t SENDPACKET(std::int16_t count, const std::uint8_t* bytes, line::LinkConfig config) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    Hglobal block = GlobalAlloc(GHND, n);
    if (!block) return -4;
    {
        GlobalLockGuard copy(block);
        if (!copy) {
            GlobalFree(block);
            return -4;
        }
        // With a count of zero or less, bytes is not touched and may be null.
        if (n) std::memcpy(copy.get(), bytes, n);
    }
    SENDCOM(config, count, block);
    GlobalFree(block);
    return 0;
}

std::int16_t RECVCOM(std::int16_t port, Hwnd window) {
    if (port < 0) return 0;
    ComStat stat;
    if (GetCommError(port, &stat) != 0) {
        GetCommEventMask(port, 0xFFFF);
        return 0;
    }
    const int waiting = stat.cbInQue;
    if (waiting <= 0) return static_cast<std::int16_t>(waiting);
    Hglobal block = GlobalAlloc(GHND, static_cast<std::size_t>(waiting));
    if (!block) return -1;
    std::int16_t result = 0;
    {
        GlobalLockGuard bytes(block);
        if (!bytes) {
            GlobalFree(block);
            return -1;
        }
        const int got = ReadComm(port, bytes.get(), waiting);
        if (got < 0) {
            ClearPortError(port);
        } else {
            // SendMessage returns after the window has handled the bytes, so the block can be
            // unlocked and freed below.
            SendMessage(window, WM_USER, static_cast<WParam>(got), reinterpret_cast<LParam>(bytes.get()));
            result = static_cast<std::int16_t>(got);
        }
    }
    GlobalFree(block);
    return result;
}

}  // extern "C"
