// Serial ports COM1 to COM4.
//
// Each port name maps to a device (SetCommDevice; defaults /dev/ttyS0 to /dev/ttyS3):
// a real serial device, a USB adapter or a pseudo-terminal, driven through
// QSerialPort; "modem:OPTIONS", the internet modem, a Hayes modem that calls and
// answers over TCP (options and commands: platform/modem/include/modem/options.h
// and hayes.h), whose carrier-detect line follows the call; or "memory:NAME", an
// in-memory port whose far end a test holds (testing.h). The driver keeps its own input queue of the size given at open;
// bytes that do not fit wait with the device and move in as the program reads,
// so none is lost. Software flow control is never enabled on
// the line, whatever the device-control block says: packet bytes 0x11 and 0x13
// must pass unchanged.
//
// Notifications: once enabled, WM_COMMNOTIFY (word parameter = port id, low word of
// the long parameter = CN_ flags) is posted to the window; a receive notification is
// not repeated until the program has read from the queue, an event notification not
// until an event bit that was clear is set again:
//   CN_RECEIVE when new bytes bring the input queue to the receive threshold or
//     beyond, and also when fewer bytes wait but none has arrived for four
//     character times at the line's rate (the driver's receive time-out, as a
//     16550 UART's: about 4 ms at 9600 bit/s, at least 1 ms; 100 ms until a rate
//     is set), so that a 3-byte packet is not left lying;
//   CN_EVENT when an event of the event mask occurs.
// A receive threshold of -1 sends no receive notifications; events still arrive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

// The device-control block as the program stores it (25 bytes, packed, little-endian).
struct Dcb {
    std::uint8_t id = 0;
    std::uint16_t baudRate = 0;   // a rate (1200, 2400, 4800, ...) or a CBR_ speed index
    std::uint8_t byteSize = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopBits = 0;
    std::uint16_t rlsTimeout = 0;
    std::uint16_t ctsTimeout = 0;
    std::uint16_t dsrTimeout = 0;
    std::uint16_t flags = 0;
    std::uint8_t xonChar = 0;
    std::uint8_t xoffChar = 0;
    std::uint16_t xonLim = 0;
    std::uint16_t xoffLim = 0;
    std::uint8_t peChar = 0;
    std::uint8_t eofChar = 0;
    std::uint8_t evtChar = 0;
    std::uint16_t txDelay = 0;
};
inline constexpr std::size_t kDcbBytes = 25;
// Byte-exact conversions of the 25-byte block.
Dcb DcbFromBytes(const std::uint8_t* bytes);
void DcbToBytes(const Dcb& dcb, std::uint8_t* bytes);

inline constexpr std::uint16_t CBR_9600 = 0xFF16;
inline constexpr std::uint16_t CBR_14400 = 0xFF17;
inline constexpr std::uint16_t CBR_19200 = 0xFF18;
inline constexpr std::uint16_t CBR_38400 = 0xFF1B;
inline constexpr std::uint16_t CBR_56000 = 0xFF1F;
// The line rate in bits per second of a BaudRate value; 0 when it names none.
std::uint32_t BaudRateOf(std::uint16_t baudRate);

inline constexpr std::uint16_t EV_RXCHAR = 0x0001;
inline constexpr std::uint16_t EV_TXEMPTY = 0x0004;
inline constexpr std::uint16_t EV_RLSD = 0x0020;
inline constexpr std::uint16_t EV_ERR = 0x0080;
inline constexpr std::uint16_t EV_RLSDS = 0x1000;
inline constexpr std::uint16_t CE_RXOVER = 0x0001;
inline constexpr std::uint16_t CE_OVERRUN = 0x0002;
inline constexpr std::uint16_t CE_FRAME = 0x0008;
inline constexpr std::uint16_t CN_RECEIVE = 0x0001;
inline constexpr std::uint16_t CN_TRANSMIT = 0x0002;
inline constexpr std::uint16_t CN_EVENT = 0x0004;

struct ComStat {
    std::uint16_t cbInQue = 0;    // bytes waiting in the input queue
    std::uint16_t cbOutQue = 0;
};

// Maps "COM1".."COM4" to a device path; an empty path restores the default.
void SetCommDevice(const std::string& portName, const std::string& device);
std::string GetCommDevice(const std::string& portName);

// Opens a port by name ("COM1"); its id (0..3), or a negative value on failure
// (-2 already open, -1 unknown name or the device cannot be opened).
int OpenComm(const std::string& portName, std::uint16_t inQueue, std::uint16_t outQueue);
// Why the last OpenComm of a port failed, so that a message can name the device and
// what to change; kind None after an open that succeeded (or before any).
// DeviceRefused: the device said why in a sentence of its own (systemReason), such as
// the internet modem's listening port that another program holds.
enum class CommOpenFailure {
    None, UnknownPort, AlreadyOpen, NoSuchDevice, PermissionDenied, InUse, NotSerial, DeviceRefused, Other
};
struct CommOpenError {
    CommOpenFailure kind = CommOpenFailure::None;
    std::string device;         // the device the port maps to
    std::string systemReason;   // the system's own words ("Permission denied"); may be empty
};
CommOpenError LastCommOpenError(const std::string& portName);
int CloseComm(int id);                               // 0 or negative
int SetCommState(const Dcb& dcb);                    // 0 or negative; dcb.id names the port
int FlushComm(int id, int queue);                    // queue 0 output, 1 input
std::uint16_t SetCommEventMask(int id, std::uint16_t mask);
std::uint16_t GetCommEventMask(int id, std::uint16_t clearMask);   // the word before clearing
bool EnableCommNotification(int id, Hwnd hwnd, int inTrigger, int outTrigger);
std::uint16_t GetCommError(int id, ComStat* stat);   // error word, cleared by the call
// The carrier-detect line: 1 up, 0 down, -1 when the device does not report it (an
// in-memory line, a pseudo-terminal) or no such port is open.
int GetCommCarrier(int id);
int ReadComm(int id, void* buffer, int count);       // bytes read, or negative on error
int WriteComm(int id, const void* buffer, int count);

}  // namespace platform
