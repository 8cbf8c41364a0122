// In-memory lines ("memory:NAME" devices): a test holds the far end, feeds bytes,
// takes what the program wrote, raises events and line errors, and may give the
// line a carrier-detect state.
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "comm_device.h"
#include "comm_internal.h"
#include "platform/clock.h"
#include "platform/testing.h"

namespace platform::detail {

namespace {

class MemoryDevice;

// due is a GetTickCount() value and wraps with it.
struct LaterAnswer {
    std::uint32_t due = 0;
    std::vector<std::uint8_t> bytes;
};

// A line outlives the device opened on it: bytes fed before the port opens wait in toProgram, and
// what the program wrote can still be taken after it closes. ResetMemoryPorts() ends it.
struct MemoryLine {
    std::deque<std::uint8_t> toProgram;
    std::vector<std::uint8_t> fromProgram;
    std::vector<LaterAnswer> later;   // in the order they were given
    std::function<void(const std::vector<std::uint8_t>&)> farEnd;
    bool openable = true;
    std::optional<bool> carrier;   // reported only once a test set it
    CommOpenError refusal{CommOpenFailure::Other, {}, {}};   // what an unopenable line reports
    // Not owned: the device sets it in its constructor and clears it in its destructor.
    MemoryDevice* open = nullptr;
};

// Allocated once and left alive at exit, so a device destroyed late can still look up its line.
std::map<std::string, MemoryLine>& Lines() {
    static auto* lines = new std::map<std::string, MemoryLine>();
    return *lines;
}

class MemoryDevice final : public CommDevice {
public:
    explicit MemoryDevice(std::string name) : name_(std::move(name)) { line().open = this; }
    // Uses find() because line() would create the entry again if the lines were already cleared.
    ~MemoryDevice() override {
        auto it = Lines().find(name_);
        if (it != Lines().end() && it->second.open == this) it->second.open = nullptr;
    }

    bool apply(const LineSettings&) override { return true; }
    std::size_t pending() const override { return line().toProgram.size(); }
    std::size_t read(std::uint8_t* buffer, std::size_t max) override {
        auto& in = line().toProgram;
        const std::size_t n = std::min(max, in.size());
        std::copy_n(in.begin(), n, buffer);
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    // The bytes are recorded before the far end runs, so it can already take them. It may also
    // feed an answer, which then reaches the port while the program is still inside WriteComm.
    int write(const std::uint8_t* bytes, int count) override {
        line().fromProgram.insert(line().fromProgram.end(), bytes, bytes + count);
        // A copy: the far end may replace itself or forget the line while it runs.
        if (auto farEnd = line().farEnd) farEnd(std::vector<std::uint8_t>(bytes, bytes + count));
        return count;
    }
    // Writes are complete at once, so GetCommError reports an empty output queue for these ports.
    std::size_t outputPending() const override { return 0; }
    void discardInput() override { line().toProgram.clear(); }
    void discardOutput() override {}
    std::optional<bool> carrier() const override { return line().carrier; }

    const DeviceEvents& events() const { return events_; }

private:
    // Looked up by name each time instead of keeping a pointer, which would dangle once the lines
    // are cleared; a missing line is created empty.
    MemoryLine& line() const { return Lines()[name_]; }
    std::string name_;
};

// Asking about a line here does not create it.
MemoryDevice* OpenOn(const std::string& name) {
    auto it = Lines().find(name);
    return it != Lines().end() ? it->second.open : nullptr;
}

}  // namespace

void DeliverDueMemoryBytes() {
    const std::uint32_t now = GetTickCount();
    // Feeding runs port callbacks and may change the map, so the names are collected first and
    // each is looked up again.
    std::vector<std::string> names;
    for (const auto& [name, line] : Lines())
        if (!line.later.empty()) names.push_back(name);
    for (const std::string& name : names) {
        auto it = Lines().find(name);
        if (it == Lines().end()) continue;
        auto& later = it->second.later;
        // Due answers are moved out before any is fed, because a far end reacting to one may add
        // to this same list.
        std::vector<LaterAnswer> due;
        for (auto a = later.begin(); a != later.end();) {
            // The signed difference survives the wrap of the tick count: with due 0x10 and now
            // 0xFFFFFFF0 it is -32, so not yet due; at now 0x10 it is 0 and due. Delays must stay
            // below 2^31 ms.
            if (static_cast<std::int32_t>(now - a->due) >= 0) {
                due.push_back(std::move(*a));
                a = later.erase(a);
            } else {
                ++a;
            }
        }
        // Answers go out in the order given, not by due time: if one of 50 ms was given before one
        // of 20 ms and the clock jumps by 100, the 50 ms one comes first.
        for (const LaterAnswer& answer : due) {
            testing::MemoryPortFeed(name, answer.bytes);
            // Ends the receive time-out at once, so an answer shorter than the port's threshold is
            // notified without real time passing.
            testing::MemoryPortQuiet(name);
        }
    }
}

std::unique_ptr<CommDevice> OpenMemoryDevice(const std::string& name, CommOpenError& why) {
    MemoryLine& line = Lines()[name];
    // A line takes one device at a time, so two ports mapped to it cannot both open. Being in use
    // is reported ahead of any refusal the test set.
    if (line.open) why = {CommOpenFailure::InUse, {}, "Device or resource busy"};
    else if (!line.openable) why = line.refusal;
    if (!line.openable || line.open) return nullptr;
    return std::make_unique<MemoryDevice>(name);
}

}  // namespace platform::detail

namespace platform::testing {

using detail::Lines;
using detail::MemoryLine;

namespace {
// Tests may name a line by its own name or by its device ("memory:NAME").
std::string LineName(const std::string& name) {
    // The 7 is the length of "memory:", so "memory:LINE" and "LINE" name the same line.
    return name.rfind("memory:", 0) == 0 ? name.substr(7) : name;
}
}  // namespace

// Without an open port the bytes wait, and OpenComm collects them. With one, it takes what fits:
// 150 bytes fed to an empty queue of 100 leave 50 here until the program reads.
void MemoryPortFeed(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto& in = Lines()[LineName(name)].toProgram;
    in.insert(in.end(), bytes.begin(), bytes.end());
    if (auto* device = detail::OpenOn(LineName(name)); device && device->events().bytesArrived)
        device->events().bytesArrived();
}

std::vector<std::uint8_t> MemoryPortTake(const std::string& name) {
    std::vector<std::uint8_t> out;
    out.swap(Lines()[LineName(name)].fromProgram);
    return out;
}

// Without an open port the bits are lost; with one, only those in its event mask count.
void MemoryPortRaiseEvent(const std::string& name, std::uint16_t eventBits) {
    if (auto* device = detail::OpenOn(LineName(name)); device && device->events().eventsRaised)
        device->events().eventsRaised(eventBits);
}

void MemoryPortSetError(const std::string& name, std::uint16_t errorBits) {
    if (auto* device = detail::OpenOn(LineName(name)); device && device->events().lineError)
        device->events().lineError(errorBits);
}

void MemoryPortSetCarrier(const std::string& name, bool up) {
    // Stored before the port is told, so a query from the callback sees the new state. Setting the
    // same state again still reports a change.
    Lines()[LineName(name)].carrier = up;
    if (auto* device = detail::OpenOn(LineName(name)); device && device->events().carrierChanged)
        device->events().carrierChanged(up);
}

// Affects later opens only; a port already open stays open. Either value also wipes the reason set
// by MemoryPortRefuseOpen.
void MemoryPortSetOpenable(const std::string& name, bool openable) {
    MemoryLine& line = Lines()[LineName(name)];
    line.openable = openable;
    line.refusal = {CommOpenFailure::Other, {}, {}};
}

void MemoryPortRefuseOpen(const std::string& name, CommOpenFailure kind, const std::string& systemReason) {
    MemoryLine& line = Lines()[LineName(name)];
    line.openable = false;
    // The device name stays empty because OpenComm fills in its own and copies just the kind and
    // the reason.
    line.refusal = {kind, {}, systemReason};
}

void MemoryPortQuiet(const std::string& name) {
    if (auto* device = detail::OpenOn(LineName(name)); device && device->events().lineQuiet) device->events().lineQuiet();
}

// Even with a delay of 0 nothing arrives until DeliverDueMemoryBytes() runs.
void MemoryPortFeedLater(const std::string& name, const std::vector<std::uint8_t>& bytes, std::uint32_t delayMs) {
    Lines()[LineName(name)].later.push_back({GetTickCount() + delayMs, bytes});
}

void MemoryPortOnWrite(const std::string& name, std::function<void(const std::vector<std::uint8_t>&)> farEnd) {
    Lines()[LineName(name)].farEnd = std::move(farEnd);
}

bool MemoryPortIsOpen(const std::string& name) { return detail::OpenOn(LineName(name)) != nullptr; }

// Empty when no port is open on the line; an open port without successful SetCommState gives a
// default block. A copy is returned because the original dies with the port.
std::optional<Dcb> MemoryPortState(const std::string& name) {
    const Dcb* state = detail::AppliedCommState("memory:" + LineName(name));
    if (!state) return std::nullopt;
    return *state;
}

void ResetMemoryPorts() {
    // Ports close first, so no device is left that could bring its line back by looking it up.
    detail::CloseCommPortsOnDevicePrefix("memory:");
    Lines().clear();
}

}  // namespace platform::testing
