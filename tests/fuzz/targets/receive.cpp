// The receive path and every remote command: the input's first byte is how many
// bytes the line delivers at a time (0: all at once), the rest is what the peer
// sends. The program is connected over a cable with a presentation shown, and the
// peer's files (DECK.PRS, OTHER.PRS, PIC.BMP, PIC.PCX) lie in its directory, so
// loading, paging, scrolling, drawing, window states, transfers and the hang-up all
// run as they do for a real peer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "annotation/strokes.h"
#include "app/state.h"
#include "harness/program.h"
#include "harness/samples.h"
#include "platform/testing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    fuzzing::WriteSampleFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzing::Program();
    app::AppState& s = app::State();
    // Each input starts from the same show: the deck at its first slide, no drawing.
    if (!s.presentation.loaded || s.presentation.slideCount != 3 || s.presentation.currentSlide != 0) {
        fuzzing::LoadFile("DECK.PRS");
    }
    if (s.strokeBlock) annotation::DiscardStrokes();
    fuzzing::Connect();

    std::span<const std::uint8_t> line(data + 1, size - 1);
    const std::size_t chunk = data[0] == 0 ? line.size() : data[0];
    while (!line.empty()) {
        const std::size_t n = std::min(chunk, line.size());
        fuzzing::PeerSends(line.first(n));
        line = line.subspan(n);
    }
    platform::testing::MemoryPortTake(fuzzing::kLine);
    return 0;
}
