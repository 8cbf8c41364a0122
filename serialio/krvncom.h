// KRVNCOM: the serial I/O library of WINKRVN.
//
// It writes blocks to the open port and delivers every waiting received byte to a
// window in one synchronous WM_USER message (word parameter = byte count, long
// parameter = address of the bytes, valid only while the message is handled).
// It keeps no state between calls; the program opens, configures and arms the port.
#pragma once

#include <cstdint>

#include "link/link_config.h"
#include "platform/types.h"

#if defined(_WIN32)
#define KRVNCOM_EXPORT __declspec(dllexport)
#else
#define KRVNCOM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Library exit: always 1.
KRVNCOM_EXPORT std::int16_t WEP(std::int16_t exitCode);
// Copies count bytes into a block of its own and writes them as SENDCOM does.
// 0 written, -4 no memory (nothing written).
KRVNCOM_EXPORT std::int16_t SENDPACKET(std::int16_t count, const std::uint8_t* bytes, line::LinkConfig config);
// Reads every byte waiting on port and sends them to window as WM_USER. The number
// of bytes delivered; 0 when the port is not open, an error was pending (the bytes
// stay queued) or the read failed (the bytes are dropped); -1 without memory.
KRVNCOM_EXPORT std::int16_t RECVCOM(std::int16_t port, platform::Hwnd window);
// Writes count bytes of block (never more than the block holds) to the port named
// by config's port state. A port error is cleared and swallowed.
KRVNCOM_EXPORT void SENDCOM(line::LinkConfig config, std::int16_t count, platform::Hglobal block);

}
