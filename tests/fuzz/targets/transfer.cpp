// The transfer component's receiver: the peer offers FUZZ.DAT and the program
// receives it through the component, whose progress dialog runs while the input
// plays the sending side. The input is a sequence of steps: a byte below 0x80 is
// followed by that many plus one bytes the sender puts on the line; a byte from
// 0x80 lets (byte - 0x7F) x 50 ms pass. After the input the line falls silent
// until the receiver gives up.
#include <cstddef>
#include <cstdint>
#include <span>

#include "components/filepass/filepass.h"
#include "harness/program.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "transfer/transfer.h"

namespace {

// Longer than the receiver waits in all (ten prompts, ten silent blocks).
constexpr std::uint32_t kLongestWaitMs = 200000;
// Between two chunks of the sender: the receiver's loop wakes on the bytes and runs.
constexpr std::uint32_t kChunkGapMs = 5;

std::span<const std::uint8_t> steps;

void PlaySender(platform::Hwnd progress) {
    while (!steps.empty() && platform::IsWindow(progress)) {
        const std::uint8_t step = steps[0];
        steps = steps.subspan(1);
        if (step >= 0x80) {
            fuzzing::PassTime((step - 0x7Fu) * 50);
            continue;
        }
        const std::size_t n = std::min<std::size_t>(step + 1u, steps.size());
        platform::testing::MemoryPortFeed(fuzzing::kLine, fuzzing::Bytes(steps.begin(), steps.begin() + n));
        steps = steps.subspan(n);
        fuzzing::PassTime(kChunkGapMs);
    }
    // The receiver's waits are whole seconds: half a second at a time finds each.
    for (std::uint32_t waited = 0; waited < kLongestWaitMs && platform::IsWindow(progress); waited += 500) {
        fuzzing::PassTime(500);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::Hwnd mainWindow = fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    fuzzing::Connect();
    steps = std::span(data, size);
    platform::testing::QueueDialogAction(filepass::kProgressDialog, PlaySender);
    transfer::ReceiveFile(mainWindow, "FUZZ.DAT");
    fuzzing::RemoveScratchFile("FUZZ.DAT");
    platform::testing::MemoryPortTake(fuzzing::kLine);
    return 0;
}
