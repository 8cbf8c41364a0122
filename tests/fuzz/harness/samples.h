// Small files of the kinds the program reads, made with the program's own builders
// (the picture component's DIB builder, the presentation builder's format): the
// peer's files for the receive target, and the start of the seed corpora.
#pragma once

#include <cstdint>
#include <vector>

#include "harness/program.h"

namespace fuzzing {

// A packed DIB of width x height at 1, 4, 8 or 24 bits with a pattern in it.
Bytes SampleDib(int width, int height, int bitCount);
// Its 8-bit pixels run-length coded (RLE8): runs, an absolute run, line ends.
Bytes SampleRle8Dib(int width, int height);
// The same DIB in the OS/2 form: the 12-byte core header and 3-byte colours.
Bytes Os2Form(const Bytes& dib);
// A presentation of the given DIBs, one slide each (OS/2-form DIBs give kind-2 slides).
Bytes SamplePresentation(const std::vector<Bytes>& dibs);
// A .BMP file of a DIB.
Bytes SampleBmp(const Bytes& dib);
// A run-length coded .PCX of width x height: 8 bits with its 256-colour table, or
// 24 bits in three planes.
Bytes SamplePcx(int width, int height, bool trueColour);

// DECK.PRS (three slides), OTHER.PRS (one), PIC.BMP and PIC.PCX in the scratch directory.
void WriteSampleFiles();

}  // namespace fuzzing
