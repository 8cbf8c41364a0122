// The network side of the internet modem: at most one call over TCP, the listening
// socket when one is asked for, and the answer handshake. Event-driven on the Qt
// event loop; nothing here ever blocks.
//
// The handshake on the TCP stream: the answering modem's first bytes are the
// greeting kAnswerGreeting, sent when it answers (at once, or after its rings); the
// calling modem reads it before anything else and only then reports CONNECT. A modem
// that cannot take the call (in a call already, ringing for another caller, or the
// caller is not on its allow list) sends kBusyMarker instead and closes. Anything
// else from the far side before the greeting means it is no modem: the caller hangs
// up (NO CARRIER). After the greeting the stream is the call's data, unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modem/hayes.h"
#include "modem/options.h"

class QTcpServer;
class QTcpSocket;

namespace modem {

inline constexpr std::string_view kAnswerGreeting = "KRVN-MODEM ANSWER\r\n";
inline constexpr std::string_view kBusyMarker = "KRVN-MODEM BUSY\r\n";
// The reason listen() gives when another program holds the port.
inline constexpr std::string_view kAddressInUse = "address already in use";
// Bytes a caller may send before it is answered; a caller that sends more is cut off.
inline constexpr std::size_t kHeldBeforeAnswer = 4096;
// What the call's socket reads ahead of the terminal side; the far side waits beyond it.
inline constexpr std::size_t kReadAhead = 65536;

class TcpLine {
public:
    struct Events {
        std::function<bool()> acceptsCall;                  // a new caller may ring now
        std::function<void(const std::string& caller)> ringing;   // a caller waits, by its address
        std::function<void()> callerGone;                   // the ringing caller left or was cut off
        std::function<void(DialOutcome)> dialEnded;
        std::function<void()> bytesArrived;                 // available() grew
        std::function<void()> connectionLost;               // the call ended from the far side
    };

    explicit TcpLine(Events events);
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Listens at the address for callers from the allowed networks (all when empty);
    // false, with the reason ("address already in use"), when it cannot.
    bool listen(const Address& at, std::vector<AllowRule> allow, std::string& reason);
    // The port actually listened on (the one asked for, or the one the system chose for 0).
    std::uint16_t listeningPort() const;

    // Calls the address; the outcome comes as dialEnded. Ends any earlier call first.
    void dial(const Address& address);
    // Takes the ringing call: greets the caller; its held bytes become available.
    void answer();
    // Ends the call, the dial in progress or the ringing caller, without events.
    void hangUp();

    // The call's data.
    void send(std::string_view bytes);
    std::size_t available() const;
    std::size_t read(std::uint8_t* buffer, std::size_t max);
    std::size_t unsent() const;   // written and not yet taken by the system

private:
    enum class State { Idle, Dialling, AwaitingGreeting, Ringing, Connected };

    void incoming();
    void refuse(QTcpSocket* socket);
    bool allowed(const QTcpSocket& socket) const;
    void adopt(QTcpSocket* socket, State state);
    void dropCall();
    void onConnected();
    void onReadable();
    void onClosed();
    void readGreeting();

    Events events_;
    QTcpServer* server_ = nullptr;
    std::vector<AllowRule> allow_;
    QTcpSocket* call_ = nullptr;
    State state_ = State::Idle;
    std::string greeting_;   // what the caller has read of the greeting so far
    std::string leftover_;   // call data read along with the greeting, or kept from a closed call
    int refusing_ = 0;       // refused callers still being shown the door
};

// The caller's address as a caller-identification line shows it (IPv4 without its
// IPv6 wrapping).
std::string CallerAddress(const QTcpSocket& socket);

}  // namespace modem
