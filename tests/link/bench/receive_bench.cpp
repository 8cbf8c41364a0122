// How fast the receive path frames packets and dispatches them as remote commands,
// against what a serial line can carry at all (56000 bit/s: 5600 bytes a second).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/state.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "protocol/receive.h"
#include "protocol/receive_ring.h"
#include "protocol/receive_scan.h"

namespace {

using namespace platform;

// Kept outside the benchmark because the window procedure, which does the counting, gets no
// pointer to it.
std::uint64_t commands = 0;

LResult CountingProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    // This test must come before the general one: the dispatch request is itself a WM_COMMAND and
    // would otherwise be counted, with its packet never dispatched.
    if (msg == WM_COMMAND && wParam == protocol::kDispatchCommand) {
        protocol::DispatchPeerPacket(hwnd);
        return 0;
    }
    if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) {
        ++commands;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A delivery of about 4 KB of the packets a presentation sends most: slide steps,
// pointer and drawing events, placements and undo.
std::vector<std::uint8_t> TypicalDelivery(std::size_t* packets) {
    // The third byte of each packet is its whole length: 0x16 is 22 bytes. In the longer ones a
    // count stands before each run of characters, as in 3, '1', '0', '0'.
    const std::vector<std::vector<std::uint8_t>> mix = {
        {0xC0, 0x0C, 0x05, 0x01, '4'},
        {0xC0, 0x68, 0x16, 3, '1', '0', '0', 2, '-', '5', 1, '1', 1, '0', 1, '3', 1, '0', 3, '2', '5', '5'},
        {0xC0, 0x68, 0x17, 3, '3', '1', '0', 3, '2', '0', '4', 1, '1', 1, '1', 1, '3', 1, '0', 3, '2', '5', '5'},
        {0xC0, 0x52, 0x12, 2, '1', '0', 3, '-', '2', '0', 3, '6', '4', '0', 3, '4', '8', '0'},
        {0xC0, 0x6C, 0x03},
    };
    std::vector<std::uint8_t> out;
    *packets = 0;
    // Only whole packets are added. One round of the five is 71 bytes; 56 rounds make 3976, and
    // two more packets bring it to 4003 bytes and 282 packets.
    for (std::size_t i = 0; out.size() < 4000; ++i) {
        const auto& p = mix[i % mix.size()];
        out.insert(out.end(), p.begin(), p.end());
        ++*packets;
    }
    return out;
}

void BM_ReceivePathFramesAndDispatches(benchmark::State& state) {
    WndClass wc;
    wc.proc = CountingProc;
    wc.instance = 1;
    wc.className = "BenchRecorderClass";
    RegisterClass(wc);
    const Hwnd window = CreateWindow("BenchRecorderClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1);
    app::State().linkConfig.connected = 1;
    protocol::ClearReceiveRing();
    std::size_t perDelivery = 0;
    const auto delivery = TypicalDelivery(&perDelivery);
    // The library may call this function several times while it settles the iteration count, and
    // the counter outlives each call.
    commands = 0;
    for (auto _ : state)
        protocol::ReceivePeerBytes(window, static_cast<std::uint16_t>(delivery.size()), delivery.data());
    // No messages are pumped in the loop, so each packet must have led to exactly one counted
    // command before ReceivePeerBytes returned.
    if (commands != perDelivery * state.iterations()) state.SkipWithError("packets were lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(delivery.size() * state.iterations()));
    state.counters["packets"] =
        benchmark::Counter(static_cast<double>(perDelivery * state.iterations()), benchmark::Counter::kIsRate);
    DestroyWindow(window);
    UnregisterClass("BenchRecorderClass", 1);
}
BENCHMARK(BM_ReceivePathFramesAndDispatches);

// The framing alone: ring, scan and take-out, without windows or memory blocks.
void BM_FramingScan(benchmark::State& state) {
    std::size_t perDelivery = 0;
    const auto delivery = TypicalDelivery(&perDelivery);
    protocol::ReceiveRing ring;
    std::uint8_t copy[256];
    std::uint64_t taken = 0;
    for (auto _ : state) {
        ring.append(delivery);
        protocol::ScanRing(ring, [&] {
            // Each packet has to be taken out here for the scan to reach the next. A one-byte
            // length is at most 255, which fits in copy.
            ring.take(ring.at(2), copy);
            ++taken;
        });
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(delivery.size() * state.iterations()));
    state.counters["packets"] = benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramingScan);

}  // namespace
