// A serial line between two pseudo-terminals, as a modem or a long cable makes it:
// each direction carries bytes at the given bit rate (ten bits a byte), after an
// optional delay, and changes a byte now and then at an optional error rate. Bytes a
// side has written and the line has not taken yet wait in that side's queue (4 KB,
// then in its terminal), so a sender sees the line's pace;
// and as with a UART, a side that discards its output queue (tcflush) discards them
// (the relay hears of it through the terminal's packet mode).
//
//   pacing_relay LINK_A LINK_B --rate BITS [--delay MS] [--errors RATE] [--seed N]
//
// LINK_A and LINK_B become symbolic links to the two terminals (as socat's link=).
// It runs until it is ended (SIGTERM), and removes the links then.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <time.h>

namespace {

volatile sig_atomic_t g_stop = 0;

std::int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Terminal {
    int master = -1;
    int slave = -1;   // held open, so a side that closes and opens again finds the line
    std::string link;
};

bool OpenTerminal(Terminal& t, const std::string& link) {
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) return false;
    const char* name = ::ptsname(t.master);
    if (!name) return false;
    t.slave = ::open(name, O_RDWR | O_NOCTTY);
    if (t.slave < 0) return false;
    int on = 1;
    if (::ioctl(t.master, TIOCPKT, &on) != 0) return false;
    termios raw{};
    ::tcgetattr(t.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(t.slave, TCSANOW, &raw);
    ::unlink(link.c_str());
    if (::symlink(name, link.c_str()) != 0) return false;
    t.link = link;
    return true;
}

// One direction of the line: the bytes a side wrote wait in its queue (up to
// kQueueBytes, read at once so that a flush can empty it; beyond that in the
// terminal, where a flush cannot reach all of them) until the line takes them.
constexpr std::size_t kQueueBytes = 4096;

struct Direction {
    Terminal* from = nullptr;
    Terminal* to = nullptr;
    std::deque<std::uint8_t> queue;   // written, not yet on the line
    std::int64_t lineFree = 0;        // when the line can start the next byte
    struct InFlight {
        std::int64_t due;
        std::uint8_t byte;
    };
    std::deque<InFlight> flight;      // on the line, arriving at due
};

struct Line {
    std::int64_t byteNs = 0;
    std::int64_t delayNs = 0;
    double errors = 0;
    std::mt19937_64 random{1};
};

// Reads what the side wrote into its queue. Packet mode: a status byte first; a flush
// of the side's output queue comes as a status of its own (signalled even while the
// queue is full) and empties the queue.
void Read(Direction& d, bool statusWaits) {
    std::uint8_t packet[4097];
    while (d.queue.size() < kQueueBytes || statusWaits) {
        const ssize_t got = ::read(d.from->master, packet, sizeof packet);
        if (got <= 0) return;
        if (packet[0] != TIOCPKT_DATA) {
            if (packet[0] & TIOCPKT_FLUSHWRITE) d.queue.clear();
            statusWaits = false;
            continue;
        }
        // A status is always read first; data read along with one is kept. An idle
        // line saves no time up.
        if (d.queue.empty() && d.lineFree < NowNs()) d.lineFree = NowNs();
        d.queue.insert(d.queue.end(), packet + 1, packet + got);
        statusWaits = false;
    }
}

// Puts on the line what it can start by now.
void Start(Direction& d, Line& line, std::int64_t now) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> flip(1, 255);
    while (!d.queue.empty() && d.lineFree <= now) {
        std::uint8_t byte = d.queue.front();
        d.queue.pop_front();
        if (line.errors > 0 && chance(line.random) < line.errors) byte ^= static_cast<std::uint8_t>(flip(line.random));
        d.lineFree += line.byteNs;
        d.flight.push_back({d.lineFree + line.delayNs, byte});
    }
}

// Hands the receiving side what has arrived by now; false when it has no room for it.
bool Deliver(Direction& d, std::int64_t now) {
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    while (n < sizeof buffer && n < d.flight.size() && d.flight[n].due <= now) {
        buffer[n] = d.flight[n].byte;
        ++n;
    }
    if (n == 0) return true;
    const ssize_t put = ::write(d.to->master, buffer, n);
    if (put > 0) d.flight.erase(d.flight.begin(), d.flight.begin() + put);
    return put > 0;
}

std::int64_t NextEvent(const Direction& d, std::int64_t now) {
    std::int64_t next = now + 50000000LL;
    if (!d.flight.empty()) next = std::min(next, d.flight.front().due);
    if (!d.queue.empty()) next = std::min(next, std::max(d.lineFree, now));
    return next;
}

int Usage() {
    std::fprintf(stderr, "usage: pacing_relay LINK_A LINK_B --rate BITS [--delay MS] [--errors RATE] [--seed N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    Line line;
    long rate = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--rate") rate = std::atol(argv[i + 1]);
        else if (opt == "--delay") line.delayNs = std::atol(argv[i + 1]) * 1000000LL;
        else if (opt == "--errors") line.errors = std::atof(argv[i + 1]);
        else if (opt == "--seed") line.random.seed(std::strtoull(argv[i + 1], nullptr, 10));
        else return Usage();
    }
    if (rate <= 0) return Usage();
    line.byteNs = 10LL * 1000000000LL / rate;

    Terminal a, b;
    if (!OpenTerminal(a, argv[1]) || !OpenTerminal(b, argv[2])) {
        std::perror("pacing_relay");
        return 1;
    }
    ::signal(SIGTERM, [](int) { g_stop = 1; });
    ::signal(SIGINT, [](int) { g_stop = 1; });
    ::signal(SIGPIPE, SIG_IGN);

    Direction ab{&a, &b};
    Direction ba{&b, &a};
    pollfd fds[2] = {{a.master, 0, 0}, {b.master, 0, 0}};
    while (!g_stop) {
        std::int64_t now = NowNs();
        bool full = false;
        Direction* directions[2] = {&ab, &ba};
        for (int i = 0; i < 2; ++i) {
            Direction& d = *directions[i];
            Read(d, (fds[i].revents & POLLPRI) != 0);
            Start(d, line, now);
            full = !Deliver(d, now) || full;
        }
        // Sleep until a byte is due or can start, or a side writes or flushes (a side
        // whose terminal is full is offered its bytes again a moment later).
        now = NowNs();
        std::int64_t wake = std::min(NextEvent(ab, now), NextEvent(ba, now));
        if (full) wake = std::max<std::int64_t>(wake, now + 1000000LL);
        for (int i = 0; i < 2; ++i) {
            fds[i].events = static_cast<short>(POLLPRI | (directions[i]->queue.size() < kQueueBytes ? POLLIN : 0));
            fds[i].revents = 0;
        }
        const std::int64_t wait = std::max<std::int64_t>(0, wake - now);
        timespec ts{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
        ::ppoll(fds, 2, &ts, nullptr);
    }
    ::unlink(a.link.c_str());
    ::unlink(b.link.c_str());
    return 0;
}
