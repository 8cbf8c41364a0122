// Modem answers: the input's first byte chooses the exchange and how many bytes the
// modem sends per second; the rest is what the modem sends. The exchanges are the
// initialisation (dialog 67), dialling through Dial (a modem's keypad, or a cable
// link's dialling dialog) and the incoming call that bytes on an idle line open.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/state.h"
#include "harness/program.h"
#include "link/link_internal.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "protocol/receive.h"

namespace {

constexpr int kKeypad = 69;
constexpr int kNumberEdit = 106;
constexpr platform::WParam kDialButton = 129;
// Longer than any wait of the three exchanges (45 seconds for a call).
constexpr int kLongestSeconds = 50;

// The modem's bytes, a few each second.
struct Modem {
    std::span<const std::uint8_t> bytes;
    std::size_t perSecond = 1;

    void sendSome() {
        const std::size_t n = std::min(perSecond, bytes.size());
        if (n == 0) return;
        platform::testing::MemoryPortFeed(fuzzing::kLine, fuzzing::Bytes(bytes.begin(), bytes.begin() + n));
        bytes = bytes.subspan(n);
    }
    // Inside a dialog that polls the port once a second: until it ends.
    void answer(platform::Hwnd dialog) {
        for (int second = 0; second < kLongestSeconds && platform::IsWindow(dialog); ++second) {
            sendSome();
            fuzzing::PassTime(1000);
        }
    }
};
Modem modem;

void UseModemType(const char* init) {
    auto& link = app::State().linkConfig;
    line::SetText(link.modemName, "Fuzz Modem");
    line::SetText(link.initString, init);
    line::SetText(link.dialPrefix, "ATDT");
    line::SetText(link.answerSuffix, "S0=1");
    line::SetText(link.hangupString, "ATH0");
}

void Initialise(platform::Hwnd mainWindow) {
    UseModemType("ATZ");
    // The exchange reads the port byte by byte as it polls: the answer may wait there whole.
    modem.perSecond = modem.bytes.size();
    modem.sendSome();
    platform::Hglobal block = line::MakeTextBlock({"Fuzz Modem", "ATZ", "ATDT", "S0=1", "ATH0"});
    platform::DialogBoxParam(app::State().instance, line::kInitDialog, mainWindow, INITMESSAGE,
                             reinterpret_cast<platform::LParam>(&block));
    platform::GlobalFree(block);
}

void Dial(bool cable) {
    UseModemType(cable ? "" : "ATZ");
    platform::testing::QueueDialogAction(line::kDialDialog, [](platform::Hwnd d) { modem.answer(d); });
    if (!cable) {
        platform::testing::QueueDialogAction(kKeypad, [](platform::Hwnd keypad) {
            platform::SetDlgItemText(keypad, kNumberEdit, "5551234");
            platform::SendMessage(keypad, platform::WM_COMMAND, kDialButton, 0);
            if (platform::IsWindow(keypad)) platform::SendMessage(keypad, platform::WM_COMMAND, platform::IDCANCEL, 0);
        });
    }
    fuzzing::Command(84);
}

void AnswerCall() {
    UseModemType("ATZ");
    platform::testing::QueueDialogAction(line::kIncomingCallDialog, [](platform::Hwnd d) { modem.answer(d); });
    // The first byte on an idle line opens the incoming-call dialog.
    const std::size_t first = std::min<std::size_t>(1, modem.bytes.size());
    fuzzing::PeerSends(modem.bytes.first(first));
    modem.bytes = modem.bytes.subspan(first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const platform::Hwnd mainWindow = fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    app::State().linkConfig.connected = 0;
    modem.bytes = std::span(data + 1, size - 1);
    modem.perSecond = 1 + (data[0] >> 2);
    switch (data[0] & 3) {
        case 0: Initialise(mainWindow); break;
        case 1: Dial(false); break;
        case 2: Dial(true); break;
        default: AnswerCall(); break;
    }
    app::State().linkConfig.connected = 0;
    platform::FlushComm(line::LinkPort(), 1);
    protocol::ResetReceiveRing();
    return 0;
}
