// The comm driver: COM1 to COM4, their device mapping, input queues, error and
// event words, and the WM_COMMNOTIFY notifications.
//
// Received bytes move from the device into the port's input queue as long as the
// queue has room; what does not fit stays with the device (QSerialPort's buffer or
// the memory line) and follows as soon as the program reads, so nothing the peer
// sent is ever dropped by the driver.

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string_view>

#include "comm_device.h"
#include "comm_internal.h"
#include "comm_quiet.h"
#include "platform/comm.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int kPortCount = 4;
// Until a rate is set, bytes below the receive threshold are notified after 100 ms.
constexpr std::chrono::microseconds kUnsetReceiveTimeout{100'000};

// The receive time-out at a line rate: bytes below the receive threshold are
// notified once the line has been quiet for one character time (ten bits). A sender
// that transmits back to back brings its next character within one character time,
// so a line quiet for that long has ended or paused its burst; waiting longer (a
// 16550 UART waits four character times before it hands over its FIFO, and the
// kernel has already passed that wait on) only delays the last bytes of a short
// packet. The threshold still does its work where bytes stream: they gather in the
// queue while a notification is out, and ten waiting bytes are notified at once.
std::chrono::microseconds ReceiveTimeoutAt(std::uint32_t rate) {
    return std::chrono::microseconds(10'000'000 / std::max<std::uint32_t>(rate, 1));
}
constexpr std::uint16_t CE_TXFULL = 0x0100;
constexpr std::uint16_t CE_MODE = 0x8000;   // the id names no open port
const char* const kDefaultDevices[kPortCount] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
constexpr const char* kMemoryPrefix = "memory:";
constexpr const char* kModemPrefix = "modem:";

struct Port {
    int id = 0;
    std::string device;
    std::unique_ptr<detail::CommDevice> line;
    std::deque<std::uint8_t> input;
    std::size_t inCapacity = 0;
    std::size_t outCapacity = 0;
    std::uint16_t errorWord = 0;
    std::uint16_t eventMask = 0;
    std::uint16_t eventWord = 0;
    Hwnd window = 0;
    int receiveTrigger = -1;
    int transmitTrigger = -1;
    bool receivePosted = false;   // a CN_RECEIVE is out and the program has not read since
    bool transmitPosted = false;
    Dcb state;
    std::unique_ptr<detail::QuietTimer> quiet;   // the receive time-out
};

std::array<std::unique_ptr<Port>, kPortCount>& Ports() {
    // Never destroyed: ports may outlive the Qt application at program exit.
    static auto* ports = new std::array<std::unique_ptr<Port>, kPortCount>();
    return *ports;
}

std::map<int, std::string>& DeviceMap() {
    static auto* map = new std::map<int, std::string>();
    return *map;
}

// 0..3 for "COM1".."COM4" (any case), -1 otherwise.
int PortIndex(const std::string& name) {
    if (name.size() != 4) return -1;
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.compare(0, 3, "COM") != 0 || upper[3] < '1' || upper[3] > '4') return -1;
    return upper[3] - '1';
}

Port* Find(int id) {
    if (id < 0 || id >= kPortCount) return nullptr;
    return Ports()[static_cast<std::size_t>(id)].get();
}

bool ReceiveArmed(const Port& p) { return p.window != 0 && p.receiveTrigger >= 0; }

std::size_t Threshold(const Port& p) { return static_cast<std::size_t>(std::max(p.receiveTrigger, 1)); }

void Post(Port& p, std::uint16_t flags) {
    if (!flags || !p.window) return;
    if (flags & CN_RECEIVE) p.receivePosted = true;
    if (flags & CN_TRANSMIT) p.transmitPosted = true;
    PostMessage(p.window, WM_COMMNOTIFY, static_cast<WParam>(p.id), static_cast<LParam>(flags));
}

// Moves what the device holds into the input queue, as far as it has room.
void Pump(Port& p) {
    if (!p.line) return;
    std::uint8_t chunk[512];
    while (p.input.size() < p.inCapacity && p.line->pending() > 0) {
        const std::size_t room = std::min(sizeof chunk, p.inCapacity - p.input.size());
        const std::size_t got = p.line->read(chunk, room);
        if (got == 0) break;
        p.input.insert(p.input.end(), chunk, chunk + got);
    }
}

// Records events of the mask; CN_EVENT when one of them was not already pending.
std::uint16_t RaiseEvents(Port& p, std::uint16_t bits) {
    bits &= p.eventMask;
    const std::uint16_t fresh = bits & static_cast<std::uint16_t>(~p.eventWord);
    p.eventWord |= bits;
    return (fresh && p.window) ? CN_EVENT : 0;
}

// CN_RECEIVE when the queue reached the threshold; otherwise the time-out starts
// over for the bytes waiting below it.
std::uint16_t ReceiveCheck(Port& p, bool bytesCame) {
    if (!ReceiveArmed(p) || p.receivePosted || p.input.empty()) return 0;
    if (p.input.size() >= Threshold(p)) {
        p.quiet->stop();
        return CN_RECEIVE;
    }
    if (bytesCame || !p.quiet->isActive()) p.quiet->start();
    return 0;
}

void OnBytes(Port& p) {
    const std::size_t before = p.input.size();
    Pump(p);
    if (p.input.size() == before) return;
    std::uint16_t flags = RaiseEvents(p, EV_RXCHAR);
    flags |= ReceiveCheck(p, true);
    Post(p, flags);
}

void OnQuiet(Port& p) {
    if (ReceiveArmed(p) && !p.receivePosted && !p.input.empty()) Post(p, CN_RECEIVE);
}

void OnCarrier(Port& p, bool high) {
    std::uint16_t bits = EV_RLSD;
    if (!high) bits |= EV_RLSDS;   // the carrier dropped: the state bit marks the loss
    Post(p, RaiseEvents(p, bits));
}

void OnLineError(Port& p, std::uint16_t ceBits) {
    p.errorWord |= ceBits;
    Post(p, RaiseEvents(p, EV_ERR));
}

void OnDrained(Port& p) {
    if (!p.window || p.transmitTrigger <= 0 || p.transmitPosted || !p.line) return;
    if (p.line->outputPending() < static_cast<std::size_t>(p.transmitTrigger)) Post(p, CN_TRANSMIT);
}

std::unique_ptr<detail::CommDevice> OpenDevice(const std::string& device, CommOpenError& why) {
    if (device.rfind(kMemoryPrefix, 0) == 0) return detail::OpenMemoryDevice(device.substr(7), why);
    if (device.rfind(kModemPrefix, 0) == 0) {
        std::string sentence;
        auto modem = detail::OpenModemDevice(device.substr(std::string_view(kModemPrefix).size()), sentence);
        if (!modem) why = {CommOpenFailure::DeviceRefused, device, sentence};
        return modem;
    }
    return detail::OpenSerialDevice(device, why);
}

std::array<CommOpenError, kPortCount>& OpenErrors() {
    static std::array<CommOpenError, kPortCount> errors;
    return errors;
}

}  // namespace

// ---- device mapping ----

void SetCommDevice(const std::string& portName, const std::string& device) {
    const int index = PortIndex(portName);
    if (index < 0) return;
    if (device.empty())
        DeviceMap().erase(index);
    else
        DeviceMap()[index] = device;
}

std::string GetCommDevice(const std::string& portName) {
    const int index = PortIndex(portName);
    if (index < 0) return {};
    auto it = DeviceMap().find(index);
    return it != DeviceMap().end() ? it->second : kDefaultDevices[index];
}

// ---- open and close ----

int OpenComm(const std::string& portName, std::uint16_t inQueue, std::uint16_t outQueue) {
    const int index = PortIndex(portName);
    if (index < 0) return -1;
    CommOpenError& why = OpenErrors()[static_cast<std::size_t>(index)];
    why = CommOpenError{CommOpenFailure::None, GetCommDevice(portName), {}};
    auto& slot = Ports()[static_cast<std::size_t>(index)];
    if (slot) {
        why.kind = CommOpenFailure::AlreadyOpen;
        return -2;
    }
    auto port = std::make_unique<Port>();
    port->id = index;
    port->device = why.device;
    CommOpenError failure;
    port->line = OpenDevice(port->device, failure);
    if (!port->line) {
        why.kind = failure.kind == CommOpenFailure::None ? CommOpenFailure::Other : failure.kind;
        why.systemReason = failure.systemReason;
        return -1;
    }
    port->inCapacity = std::max<std::size_t>(inQueue, 1);
    port->outCapacity = std::max<std::size_t>(outQueue, 1);
    Port* p = port.get();
    port->quiet = std::make_unique<detail::QuietTimer>([p] { OnQuiet(*p); });
    port->quiet->setInterval(kUnsetReceiveTimeout);
    p->line->setEvents({
        [p] { OnBytes(*p); },
        [p](bool high) { OnCarrier(*p, high); },
        [p](std::uint16_t bits) { OnLineError(*p, bits); },
        [p] { OnDrained(*p); },
        [p](std::uint16_t bits) { Post(*p, RaiseEvents(*p, bits)); },
        [p] { OnQuiet(*p); },
    });
    slot = std::move(port);
    Pump(*p);
    return index;
}

CommOpenError LastCommOpenError(const std::string& portName) {
    const int index = PortIndex(portName);
    if (index < 0) return CommOpenError{CommOpenFailure::UnknownPort, {}, {}};
    return OpenErrors()[static_cast<std::size_t>(index)];
}

int CloseComm(int id) {
    Port* p = Find(id);
    if (!p) return -1;
    Ports()[static_cast<std::size_t>(id)].reset();
    return 0;
}

// ---- settings ----

int SetCommState(const Dcb& dcb) {
    Port* p = Find(dcb.id);
    if (!p || !p->line) return -1;
    detail::LineSettings s;
    s.rate = BaudRateOf(dcb.baudRate);
    s.dataBits = dcb.byteSize;
    s.parity = dcb.parity;
    s.stopBits = dcb.stopBits;
    if (s.rate == 0 || s.dataBits < 5 || s.dataBits > 8 || s.parity > 4 || s.stopBits > 2) return -1;
    // The flow-control fields are kept as given but never applied (see comm.h).
    if (!p->line->apply(s)) return -1;
    p->state = dcb;
    p->quiet->setInterval(ReceiveTimeoutAt(s.rate));
    return 0;
}

int FlushComm(int id, int queue) {
    Port* p = Find(id);
    if (!p || !p->line) return -1;
    if (queue == 1) {
        p->input.clear();
        p->line->discardInput();
        p->receivePosted = false;
        p->quiet->stop();
    } else {
        p->line->discardOutput();
    }
    return 0;
}

// ---- events and notifications ----

std::uint16_t SetCommEventMask(int id, std::uint16_t mask) {
    Port* p = Find(id);
    if (!p) return 0;
    p->eventMask = mask;
    return p->eventWord;
}

std::uint16_t GetCommEventMask(int id, std::uint16_t clearMask) {
    Port* p = Find(id);
    if (!p) return 0;
    const std::uint16_t word = p->eventWord;
    p->eventWord &= static_cast<std::uint16_t>(~clearMask);
    return word;
}

bool EnableCommNotification(int id, Hwnd hwnd, int inTrigger, int outTrigger) {
    Port* p = Find(id);
    if (!p) return false;
    p->window = hwnd;
    p->receiveTrigger = inTrigger;
    p->transmitTrigger = outTrigger;
    p->receivePosted = false;
    p->transmitPosted = false;
    p->quiet->stop();
    // Bytes that came while receive notifications were off are not left lying.
    Post(*p, ReceiveCheck(*p, false));
    return true;
}

std::uint16_t GetCommError(int id, ComStat* stat) {
    Port* p = Find(id);
    if (stat) *stat = ComStat{};
    if (!p) return CE_MODE;
    Pump(*p);
    const std::uint16_t word = p->errorWord;
    p->errorWord = 0;
    if (stat) {
        stat->cbInQue = static_cast<std::uint16_t>(std::min<std::size_t>(p->input.size(), 0xFFFF));
        stat->cbOutQue = static_cast<std::uint16_t>(
            std::min<std::size_t>(p->line ? p->line->outputPending() : 0, 0xFFFF));
    }
    return word;
}

int GetCommCarrier(int id) {
    Port* p = Find(id);
    if (!p || !p->line) return -1;
    const auto carrier = p->line->carrier();
    return carrier ? (*carrier ? 1 : 0) : -1;
}

// ---- reading and writing ----

int ReadComm(int id, void* buffer, int count) {
    Port* p = Find(id);
    if (!p || count < 0 || (count > 0 && !buffer)) return -1;
    Pump(*p);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), p->input.size());
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::copy_n(p->input.begin(), n, out);
    p->input.erase(p->input.begin(), p->input.begin() + static_cast<std::ptrdiff_t>(n));
    Pump(*p);
    if (n > 0) {
        p->receivePosted = false;
        Post(*p, ReceiveCheck(*p, true));
    }
    return static_cast<int>(n);
}

int WriteComm(int id, const void* buffer, int count) {
    Port* p = Find(id);
    if (!p || !p->line || count < 0 || (count > 0 && !buffer)) return -1;
    if (count == 0) return 0;
    p->transmitPosted = false;
    const int written = p->line->write(static_cast<const std::uint8_t*>(buffer), count);
    if (written < 0) {
        p->errorWord |= CE_TXFULL;
        return -1;
    }
    return written;
}

namespace detail {

void CloseAllCommPorts() {
    for (auto& port : Ports()) port.reset();
}

void CloseCommPortsOnDevicePrefix(const std::string& prefix) {
    for (auto& port : Ports())
        if (port && port->device.rfind(prefix, 0) == 0) port.reset();
}

const Dcb* AppliedCommState(const std::string& device) {
    for (auto& port : Ports())
        if (port && port->device == device) return &port->state;
    return nullptr;
}

}  // namespace detail

}  // namespace platform
