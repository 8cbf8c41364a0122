// Small files of the kinds the program reads.
#include "harness/samples.h"

#include "components/imgread/dib_builder.h"
#include "tools/prsbuild/prs_format.h"

namespace fuzzing {

namespace {

// Builds small pictures and presentations in memory, with the same bytes on every run. SampleDib
// is the base, drawing a computed pattern through the DIB builder; SampleRle8Dib and Os2Form
// rework such bytes at fixed offsets and so rely on a 40-byte header at the front. The
// presentation and .BMP functions wrap finished DIBs, while SamplePcx codes the same pattern by
// itself. WriteSampleFiles stores a selection in the scratch directory, so StartProgram must have
// run before it.
std::vector<imgread::Rgb> Palette(int bitCount) {
    std::vector<imgread::Rgb> colours;
    if (bitCount > 8) return colours;
    const int n = 1 << bitCount;
    for (int i = 0; i < n; ++i) {
        // The casts wrap modulo 256: at i = 37 the green value 255 - 259 = -4 becomes 252.
        colours.push_back({static_cast<std::uint8_t>(i * 255 / (n - 1)), static_cast<std::uint8_t>(255 - i * 7),
                           static_cast<std::uint8_t>(i * 13)});
    }
    return colours;
}

std::uint8_t PatternAt(int x, int y, int bitCount) {
    const int colours = bitCount >= 8 ? 256 : 1 << bitCount;
    // Dividing x by 3 gives runs of three equal pixels for the run-length coders to find. At (10,
    // 5) the sum is 3 + 2 = 5, which at 1 bit becomes 1.
    return static_cast<std::uint8_t>((x / 3 + y / 2) % colours);
}

// Writes the low byte first, as these formats store numbers: 72 in two bytes is 0x48, 0x00.
void Put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes SampleDib(int width, int height, int bitCount) {
    const auto colours = Palette(bitCount);
    imgread::DibBuilder dib(width, height, bitCount, colours);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                dib.setRgb(x, y, {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 5),
                                  static_cast<std::uint8_t>((x + y) * 3)});
            } else {
                dib.setIndex(x, y, PatternAt(x, y, bitCount));
            }
        }
    }
    return dib.take();
}

Bytes SampleRle8Dib(int width, int height) {
    Bytes dib = SampleDib(width, height, 8);
    const std::size_t pixelOffset = 40 + 256 * 4;
    const std::size_t stride = imgread::DibRowBytes(width, 8);
    Bytes runs;
    for (int row = 0; row < height; ++row) {   // stored rows, bottom first
        const std::uint8_t* p = dib.data() + pixelOffset + static_cast<std::size_t>(row) * stride;
        // Rows 2, 5, 8 and so on. Narrower pictures are excluded because after a zero byte the
        // counts 0, 1 and 2 are escape codes (end of line, end of bitmap, delta), not lengths.
        if (row % 3 == 2 && width >= 3) {
            // An absolute run of the whole row, padded to a 16-bit boundary.
            const int n = std::min(width, 255);
            runs.insert(runs.end(), {0, static_cast<std::uint8_t>(n)});
            runs.insert(runs.end(), p, p + n);
            if (n % 2) runs.push_back(0);
        } else {
            for (int x = 0; x < width;) {
                int n = 1;
                while (x + n < width && n < 255 && p[x + n] == p[x]) ++n;
                // A count and its value. A row 50 pixels wide gives sixteen runs of 3 and one of
                // 2, 34 bytes in all.
                runs.insert(runs.end(), {static_cast<std::uint8_t>(n), p[x]});
                x += n;
            }
        }
        runs.insert(runs.end(), {0, 0});   // end of line
    }
    runs.insert(runs.end(), {0, 1});       // end of bitmap
    // Drops the plain pixels but keeps header and colour table. It must follow the loop, which
    // still reads the pixels through `p`.
    dib.resize(pixelOffset);
    dib[16] = 1;   // RLE8
    // The size field holds the length of the coded data, since it no longer follows from width and
    // height.
    for (int i = 0; i < 4; ++i) dib[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(runs.size() >> (8 * i));
    dib.insert(dib.end(), runs.begin(), runs.end());
    return dib;
}

Bytes Os2Form(const Bytes& dib) {
    const std::uint16_t bitCount = static_cast<std::uint16_t>(dib[14] | (dib[15] << 8));
    const std::size_t colours = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    // The number of colours the source table holds, from its header. The core header has no such
    // field, so the table written below always has the full 2^bitCount entries, black past `kept`.
    const std::size_t kept = dib[32] | (dib[33] << 8);
    Bytes out;
    Put(out, 12, 4);
    // Width and height shrink to 16 bits, so only the low two bytes of each are taken; 1, 0 is the
    // plane count.
    out.insert(out.end(), {dib[4], dib[5], dib[8], dib[9], 1, 0, dib[14], dib[15]});
    for (std::size_t i = 0; i < colours; ++i) {
        for (std::size_t c = 0; c < 3; ++c) out.push_back(i < kept ? dib[40 + 4 * i + c] : 0);
    }
    out.insert(out.end(), dib.begin() + static_cast<std::ptrdiff_t>(40 + 4 * kept), dib.end());
    return out;
}

Bytes SamplePresentation(const std::vector<Bytes>& dibs) {
    std::vector<prsformat::Slide> slides;
    int n = 0;
    for (const Bytes& dib : dibs) {
        // The number advances even when no slide comes back, so the names follow the position in
        // `dibs`.
        if (auto slide = prsformat::SlideFromDib(dib, "C:\\SHOWS\\SLIDE" + std::to_string(++n) + ".BMP")) {
            slides.push_back(std::move(*slide));
        }
    }
    return prsformat::PresentationBytes(slides);
}

Bytes SampleBmp(const Bytes& dib) { return prsformat::BmpFileOf(dib); }

Bytes SamplePcx(int width, int height, bool trueColour) {
    const int planes = trueColour ? 3 : 1;
    // Rounded up to an even count, as PCX scan lines require: a width of 25 gives 26, and the
    // extra byte is coded as 0.
    const int lineBytes = (width + 1) & ~1;
    Bytes b{0x0A, 5, 1, 8};
    Put(b, 0, 2);
    Put(b, 0, 2);
    // The header stores the last column and row, not the size, hence the minus one.
    Put(b, static_cast<std::uint32_t>(width - 1), 2);
    Put(b, static_cast<std::uint32_t>(height - 1), 2);
    Put(b, 72, 2);
    Put(b, 72, 2);
    b.resize(65, 0);
    b.push_back(static_cast<std::uint8_t>(planes));
    Put(b, static_cast<std::uint32_t>(lineBytes), 2);
    Put(b, 1, 2);
    b.resize(128, 0);
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            for (int x = 0; x < lineBytes;) {
                const auto value = static_cast<std::uint8_t>(x < width ? PatternAt(x, y + plane, 8) : 0);
                int n = 1;
                while (x + n < lineBytes && n < 63 &&
                       (x + n < width ? PatternAt(x + n, y + plane, 8) : 0) == value) {
                    ++n;
                }
                // A byte with both top bits set is read as a count, so a single value from 0xC0 up
                // needs a prefix too: 0xC5 alone becomes 0xC1, 0xC5. The other six bits hold the
                // count, which is why runs stop at 63.
                if (n > 1 || (value & 0xC0) == 0xC0) b.push_back(static_cast<std::uint8_t>(0xC0 | n));
                b.push_back(value);
                x += n;
            }
        }
    }
    if (!trueColour) {
        // This marker byte and the 768 colour bytes after it must end the file, because readers
        // find the table by counting back from the end.
        b.push_back(0x0C);
        for (int i = 0; i < 256; ++i) b.insert(b.end(), {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)});
    }
    return b;
}

void WriteSampleFiles() {
    WriteScratchFile("DECK.PRS", SamplePresentation({SampleDib(40, 30, 8), SampleRle8Dib(50, 20),
                                                     Os2Form(SampleDib(30, 40, 4))}));
    WriteScratchFile("OTHER.PRS", SamplePresentation({SampleDib(20, 20, 1)}));
    WriteScratchFile("PIC.BMP", SampleBmp(SampleDib(33, 21, 4)));
    WriteScratchFile("PIC.PCX", SamplePcx(25, 17, false));
}

}  // namespace fuzzing
