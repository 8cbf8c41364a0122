// The receive path: port notifications, the 4096-byte receive ring, framing, and
// the dispatch of each packet as a remote command of the main window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace protocol {

inline constexpr std::uint16_t kDispatchCommand = 119;

// WM_COMMNOTIFY of the main window: event part first, then the receive part.
void OnCommNotify(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam lParam);
// WM_USER from RECVCOM: append the bytes and dispatch every complete packet.
void ReceivePeerBytes(platform::Hwnd mainWindow, std::uint16_t count, const std::uint8_t* bytes);
// Command 119: take one packet out of the ring and send its remote command.
void DispatchPeerPacket(platform::Hwnd mainWindow);
// Discards every unread byte (read index = write index).
void ResetReceiveRing();
// Both indices to 0 (start of the program).
void ClearReceiveRing();

// Received bytes wait in a small backlog when the ring has no room for them yet and
// move in as packets are taken out, in arrival order. Bytes that even the backlog
// cannot hold (a peer flooding a side that applies nothing) are refused and counted
// here, never written over unread ones.
inline constexpr std::size_t kReceiveBacklogBytes = 65536;
std::uint64_t RefusedPeerBytes();
// The ring's read and write indices (for tests and diagnostics).
std::uint16_t ReceiveRingReadIndex();
std::uint16_t ReceiveRingWriteIndex();

}  // namespace protocol
