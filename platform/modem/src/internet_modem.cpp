// The internet modem: interpreter effects carried out on the TCP side and the
// terminal side, network events fed back, and a timer for the interpreter's times.
#include "modem/internet_modem.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace modem {

namespace {

// Bytes the terminal side may leave unread before the far side has to wait.
constexpr std::size_t kTerminalBacklog = 65536;
// A dialling directory larger than this is not a directory.
constexpr qint64 kLongestDirectory = 1 << 20;

}  // namespace

InternetModem::InternetModem(ModemOptions options, Clock clock)
    : options_(std::move(options)),
      clock_(std::move(clock)),
      hayes_([this](const std::string& number) { return lookUp(number); }),
      line_(TcpLine::Events{
          [this] { return hayes_.acceptsCall(); },
          [this](const std::string& caller) {
              hayes_.incomingCall(caller, clock_());
              carryOut();
          },
          [this] {
              hayes_.callerGone();
              carryOut();
          },
          [this](DialOutcome outcome) {
              hayes_.dialEnded(outcome, clock_());
              carryOut();
          },
          [this] { takeFromNetwork(false); },
          [this] {
              takeFromNetwork(true);
              hayes_.connectionLost();
              carryOut();
          },
      }),
      wake_(std::make_unique<QTimer>()) {
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    QObject::connect(wake_.get(), &QTimer::timeout, [this] { poll(); });
}

InternetModem::~InternetModem() = default;

bool InternetModem::start(ListenFailure& failure) {
    if (!options_.listen) return true;
    std::string reason;
    if (line_.listen(*options_.listen, options_.allow, reason)) return true;
    failure.text = "cannot listen on " + FormatAddress(*options_.listen) + " (" + reason + ")";
    failure.portInUse = reason == kAddressInUse;
    return false;
}

// ---- the terminal side ----

void InternetModem::fromTerminal(std::span<const std::uint8_t> bytes) {
    hayes_.tick(clock_());
    hayes_.fromTerminal(bytes, clock_());
    carryOut();
}

// The port asks from inside its own reading: what comes meanwhile is there for it
// to see at once, and a notification now would make it read inside its read.
struct InternetModem::PortCall {
    explicit PortCall(InternetModem& m) : modem(m) { ++modem.inPortCall_; }
    ~PortCall() { --modem.inPortCall_; }
    InternetModem& modem;
};

std::size_t InternetModem::pendingForTerminal() {
    const PortCall call(*this);
    poll();
    return forTerminal_.size() - forTerminalRead_;
}

std::size_t InternetModem::readForTerminal(std::uint8_t* buffer, std::size_t max) {
    const PortCall call(*this);
    const std::size_t n = std::min(max, forTerminal_.size() - forTerminalRead_);
    std::copy_n(forTerminal_.begin() + static_cast<std::ptrdiff_t>(forTerminalRead_), n, buffer);
    forTerminalRead_ += n;
    if (forTerminalRead_ == forTerminal_.size() || forTerminalRead_ >= kTerminalBacklog) {
        forTerminal_.erase(0, forTerminalRead_);
        forTerminalRead_ = 0;
    }
    takeFromNetwork(false);   // room again for what the far side sent
    return n;
}

void InternetModem::discardForTerminal() {
    forTerminal_.clear();
    forTerminalRead_ = 0;
}

// ---- carrying out ----

void InternetModem::poll() {
    hayes_.tick(clock_());
    carryOut();
}

void InternetModem::carryOut() {
    // An effect may bring network events at once (a refused dial, a hang-up); what
    // they add is carried out by the loop already running, in order.
    if (carryingOut_) return;
    carryingOut_ = true;
    const bool wasOnline = hayes_.inDataMode();
    for (auto effects = hayes_.takeEffects(); !effects.empty(); effects = hayes_.takeEffects()) {
        for (const Effect& e : effects) {
            switch (e.kind) {
                case Effect::Kind::Terminal: toTerminal(e.bytes); break;
                case Effect::Kind::Network: line_.send(e.bytes); break;
                case Effect::Kind::Dial: line_.dial(e.address); break;
                case Effect::Kind::Answer: line_.answer(); break;
                case Effect::Kind::HangUp: line_.hangUp(); break;
                case Effect::Kind::Carrier:
                    if (events_.carrierChanged) events_.carrierChanged(e.carrierUp);
                    break;
            }
        }
    }
    carryingOut_ = false;
    // Back online (ATO): what the far side sent meanwhile waits in the socket.
    if (!wasOnline && hayes_.inDataMode()) QTimer::singleShot(0, wake_.get(), [this] { takeFromNetwork(false); });
    if (const auto deadline = hayes_.nextDeadline()) {
        const auto wait = static_cast<std::int32_t>(*deadline - clock_());
        wake_->start(std::max(wait, 0));
    } else {
        wake_->stop();
    }
}

void InternetModem::takeFromNetwork(bool everything) {
    // In command mode the far side's bytes wait in the socket (and beyond it, TCP
    // makes the far side wait), unless the call is over.
    if (!hayes_.inDataMode() && !everything) return;
    std::uint8_t chunk[4096];
    while (line_.available() > 0 && (everything || forTerminal_.size() - forTerminalRead_ < kTerminalBacklog)) {
        const std::size_t got = line_.read(chunk, sizeof chunk);
        if (got == 0) break;
        hayes_.fromNetwork(std::span<const std::uint8_t>(chunk, got));
    }
    carryOut();
}

void InternetModem::toTerminal(const std::string& bytes) {
    forTerminal_ += bytes;
    if (!inPortCall_ && events_.terminalBytes) events_.terminalBytes();
}

std::optional<Address> InternetModem::lookUp(const std::string& number) const {
    QFile file(QString::fromStdString(options_.directory));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLongestDirectory) return std::nullopt;
    const QByteArray text = file.readAll();
    const Directory directory = ParseDirectory(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    const auto found = directory.find(number);
    if (found == directory.end()) return std::nullopt;
    return found->second;
}

}  // namespace modem
