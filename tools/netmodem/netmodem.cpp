// netmodem: the internet modem of WINKRVN as a program of its own, on a
// pseudo-terminal, for any serial program (a terminal program, WINKRVN with
// COM1=/dev/pts/N). It prints the pseudo-terminal's path and runs until it is ended
// (SIGINT, SIGTERM).
//
//   netmodem [--listen [ADDR:]PORT] [--allow ADDR[/BITS],...] [--directory PATH]
//            [--link PATH]
//
// A pseudo-terminal has no carrier-detect line: a program on it learns that a call
// ended from the NO CARRIER result only.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "modem/internet_modem.h"
#include "pseudo_terminal.h"

namespace {

// Joins an internet modem object to the master side of a pseudo-terminal inside a Qt event loop.
// Bytes a program writes to the terminal are read by a notifier in main and given to the modem,
// and the modem's own bytes go back through TerminalWriter. Setup runs in a fixed order:
// arguments, pseudo-terminal, modem, link, notifiers, signal handlers, and the path is printed
// last. A stop signal reaches the loop through a pipe, so the link is removed by ordinary code
// after the loop ends.
constexpr const char* kUsage =
    "usage: netmodem [--listen [ADDR:]PORT] [--allow ADDR[/BITS],...] [--directory PATH] [--link PATH]\n"
    "  Puts a Hayes modem that dials and answers over TCP on a new pseudo-terminal and\n"
    "  prints its path. --listen takes calls (default address 0.0.0.0, default port 6400\n"
    "  when dialling); --allow names the callers that may call (default: anyone);\n"
    "  --directory is the dialling directory (default Modemdir.txt), lines of\n"
    "  \"NUMBER HOST[:PORT]\"; --link makes a symbolic link to the pseudo-terminal.\n";

// Index 0 is the read end watched by the event loop, index 1 the write end used by the signal
// handler.
int g_stopPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, which write is and Qt's quit is not.
// The result can be ignored: when the pipe is full, bytes that wake the loop are already waiting
// in it.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// What the command line asked for; an empty link means that no symbolic link is made or removed.
struct Arguments {
    modem::ModemOptions options;
    std::string link;
};

// false, with the message for the user, when the arguments are wrong.
bool Parse(int argc, char** argv, Arguments& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            // Help takes the failure path with exactly the usage text, which main compares to tell
            // it from a real error.
            error = kUsage;
            return false;
        }
        if (i + 1 >= argc) {
            error = std::string("netmodem: ") + name + " wants a value\n" + kUsage;
            return false;
        }
        // Takes the next argument as the value whatever it looks like, so "--link --help" names a
        // link "--help".
        const std::string value = argv[++i];
        std::string why;
        if (name == "--listen") {
            modem::Address at;
            if (!modem::ParseListen(value, at, why)) {
                error = "netmodem: " + why + "\n";
                return false;
            }
            out.options.listen = at;
        } else if (name == "--allow") {
            if (!modem::ParseAllow(value, out.options.allow, why)) {
                error = "netmodem: " + why + "\n";
                return false;
            }
        } else if (name == "--directory") {
            out.options.directory = value;
        } else if (name == "--link") {
            out.link = value;
        } else {
            error = "netmodem: unknown option " + name + "\n" + kUsage;
            return false;
        }
    }
    return true;
}

// Moves the modem's bytes for the terminal into the pseudo-terminal, as far as it
// takes them; the rest waits for the next chance to write.
class TerminalWriter {
public:
    TerminalWriter(modem::InternetModem& modem, int master) : modem_(modem), master_(master) {
        // A terminal with room is writable nearly all the time, so an enabled notifier with
        // nothing to send would fire without pause.
        notifier_.setEnabled(false);
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { flush(); });
    }

    // Called both by the modem's event and by the notifier. It relies on a non-blocking master,
    // since it writes until the terminal refuses more.
    void flush() {
        for (;;) {
            // New bytes are fetched only once the previous chunk is fully written, which keeps
            // their order and holds at most 4096 bytes here; the rest stays in the modem.
            if (outgoing_.empty()) {
                std::uint8_t chunk[4096];
                if (modem_.pendingForTerminal() == 0) break;
                const std::size_t n = modem_.readForTerminal(chunk, sizeof chunk);
                outgoing_.assign(reinterpret_cast<const char*>(chunk), n);
                if (outgoing_.empty()) break;
            }
            const ssize_t written = ::write(master_, outgoing_.data(), outgoing_.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                break;   // full (EAGAIN): wait until it can be written again
            }
            // A write may take only part: if 1000 of 4096 bytes go out, the other 3096 stay at the
            // front for the next round.
            outgoing_.erase(0, static_cast<std::size_t>(written));
        }
        notifier_.setEnabled(!outgoing_.empty());
    }

private:
    modem::InternetModem& modem_;
    int master_;
    std::string outgoing_;
    // Must stay declared after master_, because members are initialised in declaration order and
    // this one reads it.
    QSocketNotifier notifier_{master_, QSocketNotifier::Write};
};

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    std::string error;
    if (!Parse(argc, argv, arguments, error)) {
        std::fputs(error.c_str(), stderr);
        // Requested help ends with status 0, wrong arguments with 2; failures of the later setup
        // give 1.
        return error == kUsage ? 0 : 2;
    }
    // Has to exist before the socket notifiers, which need its event dispatcher.
    QCoreApplication app(argc, argv);

    netmodem::PseudoTerminal pty;
    if (!pty.ok()) {
        std::fprintf(stderr, "netmodem: %s\n", pty.error().c_str());
        return 1;
    }
    // The modem's clock counts milliseconds from here on a steady clock, so setting the system
    // time does not disturb its timing.
    const auto started = std::chrono::steady_clock::now();
    modem::InternetModem modem(arguments.options, [started] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return static_cast<modem::Millis>(ms.count());
    });
    modem::InternetModem::ListenFailure failure;
    if (!modem.start(failure)) {
        std::fprintf(stderr, "netmodem: %s; choose another with --listen%s\n", failure.text.c_str(),
                     failure.portInUse ? " or end the program that holds that port" : "");
        return 1;
    }

    namespace fs = std::filesystem;
    if (!arguments.link.empty()) {
        std::error_code ignored;
        // Only a symbolic link is replaced, even one whose target is gone. An ordinary file of
        // that name is kept, and making the link then fails.
        if (fs::is_symlink(arguments.link, ignored)) fs::remove(arguments.link, ignored);
        std::error_code failed;
        fs::create_symlink(pty.slavePath(), arguments.link, failed);
        if (failed) {
            std::fprintf(stderr, "netmodem: cannot make the link %s: %s\n", arguments.link.c_str(),
                         failed.message().c_str());
            return 1;
        }
    }

    TerminalWriter writer(modem, pty.master());
    // Lets new modem bytes go out at once; the notifier takes over only for what the terminal
    // could not accept. The second callback ignores its value.
    modem.setEvents({[&writer] { writer.flush(); }, [](bool) {}});

    QSocketNotifier reader(pty.master(), QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        // Drains the terminal until a read gives nothing or fails, which again needs a
        // non-blocking master to return to the event loop.
        for (;;) {
            const ssize_t n = ::read(pty.master(), chunk, sizeof chunk);
            if (n <= 0) break;
            // Asked again for each chunk, because the program on the terminal can change its speed
            // at any time.
            modem.setTerminalRate(pty.rate());
            modem.fromTerminal(std::span(reinterpret_cast<const std::uint8_t*>(chunk), static_cast<std::size_t>(n)));
        }
    });

    // Made before the handlers are installed, so that they have a pipe to write to. Non-blocking
    // keeps a handler from hanging on a full pipe.
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    QSocketNotifier stop(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    ::signal(SIGINT, OnStopSignal);
    ::signal(SIGTERM, OnStopSignal);

    std::printf("%s\n", pty.slavePath().c_str());
    // Output to a pipe or file is buffered, and the loop below runs until the program is ended, so
    // a waiting reader would not see the path without this.
    std::fflush(stdout);
    const int status = app.exec();
    if (!arguments.link.empty()) {
        std::error_code ignored;
        fs::remove(arguments.link, ignored);
    }
    return status;
}
