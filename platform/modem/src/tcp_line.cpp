// The internet modem's TCP side: the listening socket, the one call, the answer
// handshake, and callers turned away.
#include "modem/tcp_line.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace modem {

namespace {

// Callers turned away at once beyond this many still being shown the door: a
// storm of connections costs a socket each for a moment, never more.
constexpr int kMostRefusing = 16;
// A refused caller gets this long to take the busy marker and close; after that refuse() aborts
// its socket.
constexpr int kRefusalGraceMs = 2000;

// Common failures get a short sentence for the user; any other error falls back to Qt's own text.
std::string ListenFailure(QAbstractSocket::SocketError error, const QString& text) {
    switch (error) {
        case QAbstractSocket::AddressInUseError: return std::string(kAddressInUse);
        case QAbstractSocket::SocketAccessError: return "no permission to use that port";
        case QAbstractSocket::SocketAddressNotAvailableError: return "no such address on this machine";
        default: return text.toStdString();
    }
}

// A socket listening on both IP versions reports an IPv4 peer as ::ffff:a.b.c.d. Turning that back
// into plain a.b.c.d lets an IPv4 allow rule match it, since isInSubnet fails when the two
// protocols differ.
QHostAddress WithoutIpv6Wrapping(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

}  // namespace

std::string CallerAddress(const QTcpSocket& socket) {
    return WithoutIpv6Wrapping(socket.peerAddress()).toString().toStdString();
}

TcpLine::TcpLine(Events events) : events_(std::move(events)) {}

// Dropping the call raises no event, so no callback runs from here. Callers still being refused
// are children of the server and go with it.
TcpLine::~TcpLine() {
    dropCall();
    delete server_;
}

// The new allow list takes effect even when listening fails; afterwards there is then no server
// and listeningPort() gives 0. A call in progress survives, because incoming() took its socket
// away from the server. The reason is written only on failure.
bool TcpLine::listen(const Address& at, std::vector<AllowRule> allow, std::string& reason) {
    allow_ = std::move(allow);
    // The old server goes first, so that listening again on the same port does not collide with
    // itself.
    delete server_;
    server_ = new QTcpServer();
    if (!server_->listen(QHostAddress(QString::fromStdString(at.host)), at.port)) {
        reason = ListenFailure(server_->serverError(), server_->errorString());
        delete server_;
        server_ = nullptr;
        return false;
    }
    QObject::connect(server_, &QTcpServer::newConnection, [this] { incoming(); });
    return true;
}

// When listen() was given port 0, this is the port the system picked.
std::uint16_t TcpLine::listeningPort() const { return server_ ? server_->serverPort() : 0; }

// ---- callers ----

void TcpLine::incoming() {
    // One signal may stand for several callers, so the queue is emptied. After the first is
    // adopted, state_ is no longer Idle and the next one in the same round is refused.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (!socket) return;
        // The program is asked only while the line is idle; without an acceptsCall callback nobody
        // gets in.
        const bool idle = state_ == State::Idle && events_.acceptsCall && events_.acceptsCall();
        if (!idle || !allowed(*socket)) {
            refuse(socket);
            continue;
        }
        // Sockets from the server are its children. Without this, listen() would delete the call
        // along with the old server, and refuse() would count it among the callers being turned
        // away.
        socket->setParent(nullptr);
        adopt(socket, State::Ringing);
        // This comes last so that the callback finds the state Ringing and may call answer() or
        // hangUp() directly.
        if (events_.ringing) events_.ringing(CallerAddress(*socket));
    }
}

// An empty list admits everyone; otherwise one matching rule is enough. A rule with 24 bits, for
// example, admits the 256 IPv4 addresses that share its first three bytes.
bool TcpLine::allowed(const QTcpSocket& socket) const {
    if (allow_.empty()) return true;
    const QHostAddress peer = WithoutIpv6Wrapping(socket.peerAddress());
    return std::any_of(allow_.begin(), allow_.end(), [&](const AllowRule& rule) {
        return peer.isInSubnet(QHostAddress(QString::fromStdString(rule.address)), rule.bits);
    });
}

// The caller is told the line is busy and the connection closed; the call in
// progress, if any, never notices.
void TcpLine::refuse(QTcpSocket* socket) {
    // Refused sockets stay children of the server, so the count includes this caller: with 16
    // others still there it is 17, and the socket is aborted without the busy marker.
    if (server_->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size() > kMostRefusing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Closing a TCP socket with unread input can send a reset, which may cost the caller the busy
    // marker. Whatever arrives is therefore read and thrown away.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // With the socket as context, the timer dies with it if the caller closes in time.
    QTimer::singleShot(kRefusalGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(kBusyMarker.data(), static_cast<qint64>(kBusyMarker.size()));
    // Unlike abort(), this lets the marker just written go out before the connection closes.
    socket->disconnectFromHost();
}

// ---- the call ----

void TcpLine::adopt(QTcpSocket* socket, State state) {
    call_ = socket;
    state_ = state;
    greeting_.clear();
    // The one extra byte lets onReadable() see that a ringing caller sent too much: with a buffer
    // of exactly the limit, bytesAvailable() could never exceed it. Once the buffer is full, TCP
    // flow control holds the sender back.
    socket->setReadBufferSize(state == State::Ringing ? static_cast<qint64>(kHeldBeforeAnswer + 1)
                                                      : static_cast<qint64>(kReadAhead));
    // A 5-byte packet goes out at once, not when Nagle's algorithm lets it.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] { onConnected(); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { onReadable(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { onClosed(); });
    // Before the connection stands, an error is the result of the dial: a refusal counts as Busy,
    // anything else as NoDialtone. Later errors end the call here only if the socket is already
    // unconnected; otherwise the disconnected signal does it.
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError error) {
        if (state_ == State::Dialling) {
            dropCall();
            if (events_.dialEnded)
                events_.dialEnded(error == QAbstractSocket::ConnectionRefusedError ? DialOutcome::Busy
                                                                                   : DialOutcome::NoDialtone);
        } else if (call_ && call_->state() == QAbstractSocket::UnconnectedState) {
            onClosed();
        }
    });
}

// Ends the call without telling anyone; callers raise their own events afterwards, when the line
// is Idle again. It leaves leftover_ alone, because onClosed() has just put the last bytes there.
void TcpLine::dropCall() {
    if (call_) {
        // abort() emits disconnected at once, which would re-enter onClosed() and report a local
        // hang-up as a loss.
        QObject::disconnect(call_, nullptr, nullptr, nullptr);
        call_->abort();
        // This often runs inside one of the socket's own signals, so the socket must not be
        // deleted on the spot.
        call_->deleteLater();
        call_ = nullptr;
    }
    state_ = State::Idle;
    greeting_.clear();
}

void TcpLine::dial(const Address& address) {
    hangUp();
    auto* socket = new QTcpSocket();
    // The handlers must be in place before connecting starts, or an early failure would go
    // unreported.
    adopt(socket, State::Dialling);
    socket->connectToHost(QString::fromStdString(address.host), address.port);
}

void TcpLine::answer() {
    if (state_ != State::Ringing || !call_) return;
    state_ = State::Connected;
    leftover_.clear();
    call_->setReadBufferSize(static_cast<qint64>(kReadAhead));
    call_->write(kAnswerGreeting.data(), static_cast<qint64>(kAnswerGreeting.size()));
    call_->flush();
    // What the caller sent while it rang is the call's first data.
    if (call_->bytesAvailable() > 0)
        QTimer::singleShot(0, call_, [this] {
            // The zero timer keeps bytesArrived from running inside answer(). By the time it
            // fires, the call may be over or the bytes read, hence the fresh check.
            if (state_ == State::Connected && available() > 0 && events_.bytesArrived) events_.bytesArrived();
        });
}

// Also discards unread bytes of an ended call, which dropCall() keeps. No event is raised.
void TcpLine::hangUp() {
    dropCall();
    leftover_.clear();
}

void TcpLine::onConnected() {
    // A TCP connection is not yet an answer: the dial succeeds only when the greeting has come.
    if (state_ == State::Dialling) state_ = State::AwaitingGreeting;
}

void TcpLine::onReadable() {
    switch (state_) {
        case State::Ringing:
            // Up to the limit, early bytes stay unread in the socket for answer() to announce; one
            // more and the caller is dropped.
            if (call_->bytesAvailable() > static_cast<qint64>(kHeldBeforeAnswer)) {
                dropCall();
                if (events_.callerGone) events_.callerGone();
            }
            return;
        case State::AwaitingGreeting:
            readGreeting();
            return;
        case State::Connected:
            if (events_.bytesArrived) events_.bytesArrived();
            return;
        default:
            return;
    }
}

// Reads one byte at a time so that data right behind the greeting stays in the socket for read().
// greeting_ keeps its content between calls, so a marker may arrive in pieces. Neither marker may
// begin with the other, or the shorter would decide.
void TcpLine::readGreeting() {
    char c = 0;
    while (call_ && state_ == State::AwaitingGreeting && call_->getChar(&c)) {
        greeting_ += c;
        if (greeting_ == kAnswerGreeting) {
            state_ = State::Connected;
            leftover_.clear();
            if (events_.dialEnded) events_.dialEnded(DialOutcome::Answered);
            // The dialEnded callback may have hung up or read everything, so all is checked again.
            if (call_ && state_ == State::Connected && call_->bytesAvailable() > 0 && events_.bytesArrived)
                events_.bytesArrived();
            return;
        }
        // Worked out before dropCall(), which clears greeting_.
        const bool busy = greeting_ == kBusyMarker;
        if (busy || (!kAnswerGreeting.starts_with(greeting_) && !kBusyMarker.starts_with(greeting_))) {
            dropCall();
            if (events_.dialEnded) events_.dialEnded(busy ? DialOutcome::Busy : DialOutcome::NoCarrier);
            return;
        }
    }
}

void TcpLine::onClosed() {
    // Saved because dropCall() sets the state to Idle, and the events below depend on what the
    // call was.
    const State was = state_;
    if (was == State::Connected && call_) {
        // The far side's last bytes come before the end of the call.
        const QByteArray rest = call_->readAll();
        leftover_.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    }
    dropCall();
    switch (was) {
        case State::Ringing:
            if (events_.callerGone) events_.callerGone();
            return;
        case State::Dialling:
        case State::AwaitingGreeting:
            if (events_.dialEnded) events_.dialEnded(DialOutcome::NoCarrier);
            return;
        case State::Connected:
            // If 30 bytes were unread when the far side closed, they are announced before the
            // loss, and read() still returns them afterwards.
            if (!leftover_.empty() && events_.bytesArrived) events_.bytesArrived();
            if (events_.connectionLost) events_.connectionLost();
            return;
        case State::Idle:
            return;
    }
}

// ---- data ----

void TcpLine::send(std::string_view bytes) {
    if (state_ != State::Connected || !call_ || bytes.empty()) return;
    call_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    call_->flush();   // as much as the system takes now, without waiting for the loop
}

std::size_t TcpLine::available() const {
    const qint64 inSocket = call_ && state_ == State::Connected ? call_->bytesAvailable() : 0;
    return leftover_.size() + static_cast<std::size_t>(std::max<qint64>(inSocket, 0));
}

// leftover_ is filled when a call ends and cleared when the next one connects, so bytes of two
// calls never mix. With 30 left over and max 20, successive reads give 20, 10 and then 0.
std::size_t TcpLine::read(std::uint8_t* buffer, std::size_t max) {
    std::size_t got = std::min(max, leftover_.size());
    std::copy_n(leftover_.begin(), got, buffer);
    leftover_.erase(0, got);
    if (got < max && call_ && state_ == State::Connected) {
        const qint64 n = call_->read(reinterpret_cast<char*>(buffer + got), static_cast<qint64>(max - got));
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return got;
}

// Counts what Qt still holds, not what the system has accepted but not yet delivered.
std::size_t TcpLine::unsent() const {
    return call_ ? static_cast<std::size_t>(std::max<qint64>(call_->bytesToWrite(), 0)) : 0;
}

}  // namespace modem
