// The picture component: the input is a picture file, loaded through File > Load
// File as a .BMP when it starts as one ("BM") and as a .PCX otherwise, so that the
// program calls the component's LoadMedia and shows what it returns; the board is
// cleared afterwards.
#include <cstddef>
#include <cstdint>
#include <span>

#include "harness/program.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Program();
    const fuzzing::BlocksBalanced balanced;
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const char* name = bmp ? "FUZZ.BMP" : "FUZZ.PCX";
    fuzzing::WriteScratchFile(name, std::span(data, size));
    fuzzing::LoadFile(name);
    fuzzing::Command(30);   // board clear: the picture goes
    return 0;
}
