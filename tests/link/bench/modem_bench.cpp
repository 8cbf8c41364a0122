// The internet modem on loopback against raw TCP on the same machine, measured in the
// same run: a slide change from the peer's write to this side's screen against a
// TCP round trip of five bytes (goal: within 2 ms of it), and a file transfer (the
// program's own YMODEM) and bulk data through two modems against raw loopback bytes
// per second.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>
#include <vector>

#include "link/bench/one_colour_bmp.h"
#include "app/main_window.h"
#include "app/state.h"
#include "components/filepass/ymodem.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "protocol/receive.h"
#include "resources/resources.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the samples by value, so sorting leaves the caller's list in its order of time. With an
// even count it gives the upper of the two middle values: for four samples that is index 2. An
// empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ---- raw TCP on loopback, the anchor ----

struct RawPair {
    int client = -1, server = -1;
    RawPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        // The port is left at zero, so bind picks a free one; getsockname below writes the chosen
        // port back into at, and the client connects to that.
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener, 1);
        socklen_t size = sizeof at;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
        // One thread can hold both ends, because the kernel completes the connect against the
        // listen backlog before accept is called.
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        const int one = 1;
        // Without TCP_NODELAY on both ends a small write could be held back until earlier data is
        // acknowledged, and the round trip would measure that wait.
        for (int fd : {client, server}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawPair() {
        ::close(client);
        ::close(server);
    }
};

// TCP keeps no message boundaries, so one read may bring only part of the n bytes; the loop goes
// on until all are there. End of stream (0) and an error (-1) both give false, with the buffer
// perhaps partly filled.
bool ReadAll(int fd, char* buffer, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, buffer, n);
        if (got <= 0) return false;
        buffer += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// The median round trip of a 5-byte message over loopback TCP, in milliseconds.
double RawRoundTripMs() {
    RawPair pair;
    // Sends each complete message back until a read or write fails; the shutdown after the timing
    // loop brings that about.
    std::thread echo([&] {
        char b[5];
        while (ReadAll(pair.server, b, 5) && ::write(pair.server, b, 5) == 5) {
        }
    });
    std::vector<double> trips;
    char b[5] = {'\xC0', 0x0C, 0x05, 0x01, '1'};
    // A failed write or read ends the loop early, and the median is then taken over the trips
    // measured so far.
    for (int i = 0; i < 2000; ++i) {
        const auto start = Clock::now();
        if (::write(pair.client, b, 5) != 5 || !ReadAll(pair.client, b, 5)) break;
        trips.push_back(Ms(Clock::now() - start));
    }
    ::shutdown(pair.client, SHUT_RDWR);
    // The shutdown above must come first: the echo thread sits in a blocking read, and this join
    // would otherwise not return. The descriptors are closed only when pair goes out of scope,
    // after the thread has ended.
    echo.join();
    return Median(trips);
}

// Bytes per second of a bulk stream over loopback TCP.
double RawLoopbackBytesPerSecond(std::size_t total) {
    RawPair pair;
    std::thread sink([&] {
        std::vector<char> b(65536);
        std::size_t left = total;
        while (left > 0) {
            const ssize_t got = ::read(pair.server, b.data(), std::min(left, b.size()));
            if (got <= 0) break;
            left -= static_cast<std::size_t>(got);
        }
    });
    const std::vector<char> chunk(65536, 'x');
    const auto start = Clock::now();
    for (std::size_t sent = 0; sent < total;) {
        const ssize_t n = ::write(pair.client, chunk.data(), std::min(chunk.size(), total - sent));
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // The clock is read after the join, so the time runs until the last byte has been read and not
    // just until it was put into a socket buffer.
    sink.join();
    return static_cast<double>(total) / std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- two modem ports calling each other ----

std::uint16_t FreePort() {
    RawPair probe;   // a loopback port just given back
    sockaddr_in at{};
    socklen_t size = sizeof at;
    ::getsockname(probe.server, reinterpret_cast<sockaddr*>(&at), &size);
    // An accepted socket has the port of its listener, so this is the port the kernel chose in
    // RawPair. It comes in network byte order.
    return ntohs(at.sin_port);
}

// Empties the receive side of a port without waiting: it stops as soon as ReadComm has nothing
// more to give. Connect also calls it just to throw input away.
std::string Drain(int port) {
    std::string out;
    char b[4096];
    for (int n; (n = platform::ReadComm(port, b, sizeof b)) > 0;) out.append(b, static_cast<std::size_t>(n));
    return out;
}

// Runs the message loop between checks, so the ports and the window get on with their work while
// the caller waits. The condition is called again and again and may gather state as it goes, as
// the one in Connect does. It is tested at least once, whatever the limit.
bool Until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        platform::testing::ProcessPendingMessages();
    }
    return true;
}

int OpenModemPort(const std::string& name, const std::string& options) {
    // The name must be tied to the modem before OpenComm looks it up. A negative id from OpenComm
    // is handed back as it is, and the callers test for it.
    platform::SetCommDevice(name, "modem:" + options);
    const int id = platform::OpenComm(name, 4096, 4096);
    if (id < 0) return id;
    platform::Dcb dcb;
    dcb.id = static_cast<std::uint8_t>(id);
    dcb.baudRate = platform::CBR_56000;
    platform::SetCommState(dcb);
    return id;
}

// Port caller dials port called (which answers by itself); false when no call came up.
bool Connect(int caller, int called, std::uint16_t port) {
    // E0 turns the echo off, so that the commands don't come back among the replies; S0=1 makes
    // the modem answer at the first ring.
    platform::WriteComm(called, "ATE0S0=1\r", 9);
    platform::WriteComm(caller, "ATE0\r", 5);
    // The dial waits for this OK, so that the called side is already set to answer when the call
    // comes. The caller's own OK is not awaited: it lands in the text searched for CONNECT below
    // and does no harm there.
    if (!Until([&] { return Drain(called).find("OK") != std::string::npos; })) return false;
    const std::string dial = "ATDT127.0.0.1:" + std::to_string(port) + "\r";
    platform::WriteComm(caller, dial.data(), static_cast<int>(dial.size()));
    // The replies are collected over the passes, because CONNECT may come in pieces, such as CON
    // in one read and NECT in the next.
    std::string a, b;
    const bool up = Until([&] {
        a += Drain(caller);
        b += Drain(called);
        return a.find("CONNECT") != std::string::npos && b.find("CONNECT") != std::string::npos;
    });
    // Drops what has come in since the last check, so the rest of the modems' talk is not taken
    // for data of the call.
    Drain(caller);
    Drain(called);
    return up;
}

// ---- a slide change over the modem ----

using linkbench::WriteBmp;

// Sets up both sides in one process. Each step that fails sets error and returns with ready still
// false; the object counts as constructed all the same, so the destructor runs and must cope with
// a missing window or far port.
struct ModemRig {
    fs::path dir;
    platform::Hwnd window = 0;
    int far = -1;
    bool ready = false;
    std::string error;

    ModemRig() {
        dir = fs::temp_directory_path() / ("krvn-modem-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        WriteBmp(dir / "RED.BMP", 255, 0, 0);
        WriteBmp(dir / "BLUE.BMP", 0, 0, 255);
        const std::string make = std::string(KRVN_BINARY_DIR) + "/bin/prsbuild make " + (dir / "TWO.PRS").string() +
                                 " " + (dir / "RED.BMP").string() + " " + (dir / "BLUE.BMP").string() + " >/dev/null";
        if (std::system(make.c_str()) != 0) {
            error = "prsbuild failed";
            return;
        }
        // This side: COM1 on a listening modem, as a cable link for the program (no
        // initialisation: the bench sets the modem up itself).
        const std::uint16_t port = FreePort();
        std::ofstream(dir / "MODEMS.INI") << "[Devices]\nCOM1=modem: listen=127.0.0.1:" << port
                                           << "\n[Ports]\nPortNum=COM1\nPortSet=-225\n";
        resources::RegisterAll();
        platform::testing::EnableModalSeam(true);
        app::RegisterWindowClasses(1);
        window = app::CreateMainWindow(1, platform::SW_SHOWNORMAL);
        // The answer has to be queued before the command is sent, since the file dialog opens
        // while that command is being handled.
        platform::testing::QueueFileDialogAnswer((dir / "TWO.PRS").string(), 1);
        platform::SendMessage(window, platform::WM_COMMAND, 18, 0);
        platform::testing::ProcessPendingMessages();
        if (!app::State().presentation.isOpen()) {
            error = "the presentation did not open";
            return;
        }
        // The peer: COM2 on a modem that dials this side.
        // The modems' own talk is not the program's: its notifications are off meanwhile.
        far = OpenModemPort("COM2", "");
        const int here = app::State().linkConfig.portState[0];
        platform::EnableCommNotification(here, 0, -1, -1);
        if (far < 0 || !Connect(far, here, port)) {
            error = "the modems did not connect";
            return;
        }
        // The order matters: leftovers of the modem talk go from the port's queue and from the
        // program's ring before the link is marked connected and the notifications are armed. The
        // first bytes the program then sees are the peer's packets.
        platform::FlushComm(here, 1);
        protocol::ResetReceiveRing();
        app::State().linkConfig.connected = 1;
        line::ArmPortNotifications(here, window);
        ready = true;
    }

    ~ModemRig() {
        app::State().linkConfig.connected = 0;
        if (far >= 0) platform::CloseComm(far);
        if (window) platform::DestroyWindow(window);
        platform::SetCommDevice("COM2", "");
        // The process leaves the directory before it is removed, so that it doesn't stay in one
        // that no longer exists.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }

    // One pixel is enough, as each slide is a single colour. Red (255, 0, 0) passes both tests and
    // blue (0, 0, 255) neither; white would fail on its blue part.
    bool ShowsRed() const {
        const platform::Hdc dc = platform::GetDC(window);
        const platform::ColorRef c = platform::GetPixel(dc, 4, 4);
        platform::ReleaseDC(window, dc);
        return platform::GetRValue(c) > 128 && platform::GetBValue(c) < 128;
    }
};

void BM_SlideChangeOverInternetModem(benchmark::State& state) {
    const double rawRtt = RawRoundTripMs();
    ModemRig rig;
    if (!rig.ready) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    // The first target must differ from the slide on the screen, or the wait below would end at
    // once and time nothing. Slide 0 is the red one and is showing, so the first packet ends in
    // '1' and waits for blue, the next in '0' and waits for red.
    std::uint8_t target = 1;
    std::vector<double> times;
    for (auto _ : state) {
        const std::uint8_t packet[] = {0xC0, 0x0C, 0x05, 0x01, static_cast<std::uint8_t>('0' + target)};
        const bool wantRed = target == 0;
        const auto start = Clock::now();
        platform::WriteComm(rig.far, packet, sizeof packet);
        while (rig.ShowsRed() != wantRed) {
            platform::testing::ProcessPendingMessages();
            if (Clock::now() - start > std::chrono::seconds(2)) {
                state.SkipWithError("the slide did not change");
                return;
            }
        }
        const double ms = Ms(Clock::now() - start);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
        target ^= 1;
    }
    const double median = Median(times);
    state.counters["raw_tcp_rtt_ms"] = rawRtt;
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["over_raw_ms"] = median - rawRtt;
}
BENCHMARK(BM_SlideChangeOverInternetModem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// ---- bytes through two modems ----

struct ModemPair {
    int caller = -1, called = -1;
    bool ready = false;
    ModemPair() {
        const std::uint16_t port = FreePort();
        called = OpenModemPort("COM3", "listen=127.0.0.1:" + std::to_string(port));
        caller = OpenModemPort("COM4", "");
        // Connect runs only when both ports are open, and the listening one was opened first, so
        // there is something to answer the dial.
        ready = called >= 0 && caller >= 0 && Connect(caller, called, port);
    }
    ~ModemPair() {
        if (caller >= 0) platform::CloseComm(caller);
        if (called >= 0) platform::CloseComm(called);
        platform::SetCommDevice("COM3", "");
        platform::SetCommDevice("COM4", "");
    }
};

void BM_FileTransferOverInternetModem(benchmark::State& state) {
    const std::size_t size = 1 << 20;
    const double raw = RawLoopbackBytesPerSecond(64 << 20);
    const fs::path dir = fs::temp_directory_path() / ("krvn-modem-transfer-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::string bytes(size, '\0');
        // Spreads the values over the file instead of one repeated byte: i = 1 gives 187 and i = 2
        // gives 119.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(dir / "SALES.PRS", std::ios::binary) << bytes;
    }
    ModemPair pair;
    if (!pair.ready) {
        state.SkipWithError("the modems did not connect");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        filepass::Receiver receiver(pair.called, (dir / "IN.PRS").string());
        filepass::Sender sender(pair.caller, (dir / "SALES.PRS").string(), "SALES.PRS");
        const auto start = Clock::now();
        bool sending = true, receiving = true;
        // Both ends take turns on this one thread. The loop goes on until both have finished,
        // because one may still have work after the other is done.
        while ((sending || receiving) && Clock::now() - start < std::chrono::seconds(120)) {
            if (sending) sending = sender.poll();
            if (receiving) receiving = receiver.poll();
            platform::testing::ProcessPendingMessages();
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        // The outcome is tested first, so the size of the received file is looked at only after a
        // complete transfer. Only the length is compared, not the contents.
        if (sender.outcome() != filepass::Outcome::Complete || fs::file_size(dir / "IN.PRS") != size) {
            state.SkipWithError("the transfer failed");
            break;
        }
        seconds += s;
        state.SetIterationTime(s);
    }
    // All bytes over all the time: three runs of 1 MiB in 1.5 s together give 2097152 bytes a
    // second, shown as about 2.1 MB/s.
    const double rate = static_cast<double>(size * state.iterations()) / seconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(size * state.iterations()));
    state.counters["transfer_MBps"] = rate / 1e6;
    state.counters["raw_loopback_MBps"] = raw / 1e6;
    state.counters["of_raw"] = rate / raw;
    fs::remove_all(dir);
}
BENCHMARK(BM_FileTransferOverInternetModem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BulkDataThroughInternetModems(benchmark::State& state) {
    const std::size_t size = 16 << 20;
    const double raw = RawLoopbackBytesPerSecond(size * 4);
    ModemPair pair;
    if (!pair.ready) {
        state.SkipWithError("the modems did not connect");
        return;
    }
    const std::vector<char> chunk(4096, 'x');
    double seconds = 0;
    for (auto _ : state) {
        std::size_t sent = 0, got = 0;
        char b[4096];
        const auto start = Clock::now();
        // The loop ends on bytes received, not sent, so data still on its way through the modems
        // counts in the time.
        while (got < size && Clock::now() - start < std::chrono::seconds(60)) {
            // As a program writes: as much as the output side takes now.
            if (sent < size && platform::GetCommCarrier(pair.caller) == 1) {
                platform::ComStat stat;
                platform::GetCommError(pair.caller, &stat);
                // Holds the output queue near 32 KB: a write starts only below 32768 bytes, so one
                // more chunk brings it to 36863 at most.
                if (stat.cbOutQue < 32768) {
                    const int n = std::min<int>(static_cast<int>(chunk.size()), static_cast<int>(size - sent));
                    // Counts what the port took, not what was offered, so a short write is made up
                    // on a later pass.
                    sent += static_cast<std::size_t>(platform::WriteComm(pair.caller, chunk.data(), n));
                }
            }
            for (int n; (n = platform::ReadComm(pair.called, b, sizeof b)) > 0;) got += static_cast<std::size_t>(n);
            platform::testing::ProcessPendingMessages();
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (got < size) {
            state.SkipWithError("not everything arrived");
            break;
        }
        seconds += s;
        state.SetIterationTime(s);
    }
    const double rate = static_cast<double>(size * state.iterations()) / seconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(size * state.iterations()));
    state.counters["modem_MBps"] = rate / 1e6;
    state.counters["raw_loopback_MBps"] = raw / 1e6;
    state.counters["of_raw"] = rate / raw;
}
BENCHMARK(BM_BulkDataThroughInternetModems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
