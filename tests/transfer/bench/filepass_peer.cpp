// One side of the component's transfer as a program of its own, for the timing runs
// beside lrzsz: sends a file or receives one over a terminal device.
//
//   filepass_peer send FILE DEVICE [--rate BITS] [--ymodem] [--stop-at BYTES]
//   filepass_peer receive TARGET DEVICE [--ymodem] [--stop-at BYTES]
//
// --ymodem speaks only YMODEM (for the comparison); --stop-at ends the program at
// once when that many bytes have passed (a side that dies mid-file). Exit status 0
// when the transfer completed (with where its data began on standard output: more
// than 0 when it went on from a part), else 1 with the result on standard error.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "components/filepass/file_transfer.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: filepass_peer send|receive FILE DEVICE [--rate BITS] [--ymodem] [--stop-at BYTES]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string file = argv[2];
    std::uint32_t rate = 0;
    bool ymodem = false;
    unsigned long long stopAt = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--rate" && i + 1 < argc) rate = static_cast<std::uint32_t>(std::atol(argv[++i]));
        else if (opt == "--ymodem") ymodem = true;
        else if (opt == "--stop-at" && i + 1 < argc) stopAt = std::strtoull(argv[++i], nullptr, 10);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    platform::InitPlatform(qtArgc, argv);
    platform::SetCommDevice("COM1", argv[3]);
    const int port = platform::OpenComm("COM1", 4096, 4096);
    if (port < 0) {
        std::fprintf(stderr, "filepass_peer: cannot open %s\n", argv[3]);
        return 1;
    }
    platform::Dcb dcb;
    dcb.id = static_cast<std::uint8_t>(port);
    dcb.baudRate = platform::CBR_38400;
    platform::SetCommState(dcb);

    std::unique_ptr<filepass::Transfer> transfer;
    const std::string name = file.substr(file.find_last_of('/') + 1);
    if (mode == "send") {
        if (ymodem) transfer = std::make_unique<filepass::Sender>(port, file, name, rate);
        else transfer = std::make_unique<filepass::FileSender>(port, file, name, filepass::zmodem::LineInfo{rate, false});
    } else {
        if (ymodem) transfer = std::make_unique<filepass::Receiver>(port, file);
        else transfer = std::make_unique<filepass::FileReceiver>(port, file);
    }
    std::uint64_t began = 0;
    bool begun = false;
    while (transfer->poll()) {
        if (!begun && transfer->bytesDone() > 0) {
            begun = true;
            began = transfer->bytesDone();
        }
        if (stopAt && transfer->bytesDone() >= stopAt) ::_exit(3);
        if (!transfer->moved()) platform::PollStep();
    }
    const auto outcome = *transfer->outcome();
    platform::CloseComm(port);
    platform::ShutdownPlatform();
    if (outcome == filepass::Outcome::Complete) {
        // The first count seen is one subpacket in: the data began that much earlier.
        std::printf("complete: %llu bytes, the data began near %llu\n",
                    static_cast<unsigned long long>(transfer->bytesDone()), static_cast<unsigned long long>(began));
        return 0;
    }
    std::fprintf(stderr, "filepass_peer: ended with %d\n", static_cast<int>(outcome));
    return 1;
}
