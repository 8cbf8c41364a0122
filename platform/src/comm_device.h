// The device behind an open comm port: a termios device through QSerialPort, the
// internet modem, or an in-memory line. The port (comm.cpp) owns the driver's queues and notifications;
// a device only moves bytes and reports what happens on its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/comm.h"

namespace platform::detail {

// Line settings as the device applies them. Software flow control is never asked
// for: the peer protocol's bytes 0x11 and 0x13 must pass unchanged.
struct LineSettings {
    std::uint32_t rate = 0;      // bits per second
    std::uint8_t dataBits = 8;   // 5..8
    std::uint8_t parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0;   // 0 one, 1 one and a half, 2 two
};

// What a device tells its port. Called on the program thread.
struct DeviceEvents {
    std::function<void()> bytesArrived;                 // read() has something new
    std::function<void(bool high)> carrierChanged;      // the carrier-detect line changed
    std::function<void(std::uint16_t ceBits)> lineError;
    std::function<void()> outputDrained;                // bytes were handed to the line
    std::function<void(std::uint16_t evBits)> eventsRaised;   // other line events (tests)
    std::function<void()> lineQuiet;                    // the receive time-out has passed (tests)
};

class CommDevice {
public:
    virtual ~CommDevice() = default;
    virtual bool apply(const LineSettings& settings) = 0;
    // Bytes received and not yet taken.
    virtual std::size_t pending() const = 0;
    // Takes up to max received bytes.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t max) = 0;
    // Queues count bytes for the line; count, or negative when the line is gone.
    virtual int write(const std::uint8_t* bytes, int count) = 0;
    // Bytes written and not yet on the line.
    virtual std::size_t outputPending() const = 0;
    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    // The carrier-detect line, or nothing when the device does not report it.
    virtual std::optional<bool> carrier() const = 0;

    void setEvents(DeviceEvents events) { events_ = std::move(events); }

protected:
    DeviceEvents events_;
};

// A termios device path ("/dev/ttyUSB0", a pseudo-terminal); nullptr when it cannot
// be opened, with the reason in why.
std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& path, CommOpenError& why);
// The internet modem with the options that follow "modem:" (modem/options.h);
// nullptr, with a sentence for the user in error, for wrong options or a listening
// port that cannot be opened.
std::unique_ptr<CommDevice> OpenModemDevice(const std::string& options, std::string& error);
// The in-memory line NAME of a "memory:NAME" device; nullptr when the test made it
// unopenable (the reason the test gave in why).
std::unique_ptr<CommDevice> OpenMemoryDevice(const std::string& name, CommOpenError& why);

}  // namespace platform::detail
