// The internet modem as a whole: the Hayes interpreter (hayes.h) joined to the TCP
// side (tcp_line.h), seen from its terminal side as a serial line is: bytes in,
// bytes out, and a carrier-detect line. The comm driver's "modem:" device and the
// stand-alone netmodem both wrap one of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "modem/hayes.h"
#include "modem/options.h"
#include "modem/tcp_line.h"

class QTimer;

namespace modem {

class InternetModem {
public:
    using Clock = std::function<Millis()>;
    struct Events {
        std::function<void()> terminalBytes;             // pendingForTerminal() grew
        std::function<void(bool up)> carrierChanged;
    };

    // clock gives the milliseconds the guard times, S7 and the rings are measured in.
    InternetModem(ModemOptions options, Clock clock);
    ~InternetModem();
    InternetModem(const InternetModem&) = delete;
    InternetModem& operator=(const InternetModem&) = delete;

    // Why listening failed: "cannot listen on 0.0.0.0:6400 (address already in use)",
    // and whether another program holds the port.
    struct ListenFailure {
        std::string text;
        bool portInUse = false;
    };
    // Starts listening when the options ask for it; false, with the failure, when it
    // cannot.
    bool start(ListenFailure& failure);
    std::uint16_t listeningPort() const { return line_.listeningPort(); }
    void setEvents(Events events) { events_ = std::move(events); }

    // ---- the terminal side ----
    void fromTerminal(std::span<const std::uint8_t> bytes);
    // Bytes waiting for the terminal (time passed first: a guard time may have ended).
    std::size_t pendingForTerminal();
    std::size_t readForTerminal(std::uint8_t* buffer, std::size_t max);
    void discardForTerminal();
    // Bytes of the call not yet taken by the network.
    std::size_t unsentToNetwork() const { return line_.unsent(); }
    bool carrier() const { return hayes_.carrier(); }
    void setTerminalRate(std::uint32_t bitsPerSecond) { hayes_.setTerminalRate(bitsPerSecond); }

private:
    // Lets the interpreter see the time, then carries out what it asked for.
    void poll();
    void carryOut();
    void takeFromNetwork(bool everything);
    void toTerminal(const std::string& bytes);
    std::optional<Address> lookUp(const std::string& number) const;

    ModemOptions options_;
    Clock clock_;
    Events events_;
    Hayes hayes_;
    TcpLine line_;
    std::unique_ptr<QTimer> wake_;
    std::string forTerminal_;
    std::size_t forTerminalRead_ = 0;
    bool carryingOut_ = false;
    struct PortCall;
    int inPortCall_ = 0;
};

}  // namespace modem
