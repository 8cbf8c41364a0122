// prsbuild: makes a .PRS presentation from pictures, lists a presentation's
// slides, and writes a slide back out as a .BMP file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "components/imgread/picture_reader.h"
#include "platform/files.h"
#include "tools/prsbuild/prs_format.h"

namespace {

// Picks one of three commands by its name and argument count, and returns 0 for success, 1 for bad
// input or 2 for wrong usage. Make gathers all slides in memory before it writes. List and Extract
// both walk the result of ReadDirectory and count just the records of kind 1 and 2, so the number
// List shows is the number Extract takes. Failures inside a command go through Fail to standard
// error.
constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "Usage:\n"
    "  prsbuild make OUTPUT.PRS PICTURE...   make a presentation, one slide per picture, in order\n"
    "  prsbuild list FILE.PRS                list the slides of a presentation\n"
    "  prsbuild extract FILE.PRS N OUT.BMP   write slide N (1 is the first) as a .BMP file\n"
    "\n"
    "Pictures may be .BMP, .PCX, .PNG, .JPG, .JPEG or .GIF files. Each slide is named\n"
    "after its picture's path (its file name when the path is longer than 127 characters).\n";

// Returns the exit code, so a command can report and leave in one statement.
int Fail(const std::string& message) {
    std::cerr << "prsbuild: " << message << "\n";
    return kBadInput;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out errors still waiting in the buffer. A failed open or write has already
    // marked the stream, so this one test covers all three.
    return static_cast<bool>(out.flush());
}

std::string WhyUnreadable(const std::string& path, imgread::ReadResult result) {
    // Asked first, since a missing file would otherwise be blamed on its format or its extension.
    if (!platform::FileExists(path)) return path + ": no such file";
    switch (result) {
        case imgread::ReadResult::BmpFailed:
            return path + ": not a .BMP picture that can be read (damaged or of an unknown kind)";
        case imgread::ReadResult::PcxFailed:
            return path + ": not a .PCX picture that can be read (damaged or of an unknown kind)";
        default:
            break;
    }
    if (imgread::ExtensionOf(path).empty()) {
        return path + ": no extension; name the picture .BMP, .PCX, .PNG, .JPG or .GIF";
    }
    return path + ": cannot be read as a picture (supported: .BMP, .PCX, .PNG, .JPG, .JPEG, .GIF)";
}

int Make(const std::string& output, const std::vector<std::string>& pictures) {
    // Refused here because PresentationBytes would drop the slides beyond the limit without a
    // word.
    if (pictures.size() > prsformat::kMaxSlides) {
        return Fail("a presentation holds at most 65535 slides; " + std::to_string(pictures.size()) +
                    " pictures given");
    }
    std::vector<prsformat::Slide> slides;
    for (const std::string& picture : pictures) {
        std::vector<std::uint8_t> dib;
        const imgread::ReadResult result = imgread::ReadPictureFile(picture, imgread::ExtensionOf(picture), dib);
        if (result != imgread::ReadResult::Loaded) return Fail(WhyUnreadable(picture, result));
        auto slide = prsformat::SlideFromDib(dib, picture);
        if (!slide) return Fail(picture + ": the picture's bitmap is damaged");
        slides.push_back(std::move(*slide));
    }
    // WriteFile empties an existing file, so it runs after every picture has been converted; a bad
    // picture leaves the old output as it was.
    if (!WriteFile(output, prsformat::PresentationBytes(slides))) return Fail(output + ": cannot be written");
    std::cout << output << ": " << slides.size() << (slides.size() == 1 ? " slide\n" : " slides\n");
    return kOk;
}

const char* CodingName(const prsformat::Slide& s) {
    // Kind 2 is settled first, because its 12-byte header has no compression field and the stored
    // value means nothing for it.
    if (s.kind == 2) return "OS/2";
    switch (s.compression) {
        case 0: return "plain";
        case 1: return "RLE8";
        case 2: return "RLE4";
        default: return "unknown coding";
    }
}

int List(const std::string& path) {
    std::uint16_t announced = 0;
    const auto directory = prsformat::ReadDirectory(path, &announced);
    if (!directory) return Fail(path + ": cannot be read as a presentation (no such file, or shorter than its count)");
    int number = 0;
    for (const prsformat::SlideInFile& s : *directory) {
        // A skipped record gets no number but still counts in directory->size(), which is compared
        // with the announced count below.
        if (s.header.kind != 1 && s.header.kind != 2) {
            // The conversion to int prints the kind as a number; a std::uint8_t would come out as
            // a character.
            std::cout << "   -  record of kind " << int{s.header.kind} << ", skipped\n";
            continue;
        }
        // The OS/2 form keeps only the low 16 bits of the sizes.
        const std::uint32_t sizeMask = s.header.kind == 2 ? 0xFFFF : 0xFFFFFFFF;
        std::printf("%4d  %u x %u, %u bits, %s  %s%s\n", ++number, s.header.width & sizeMask,
                    s.header.height & sizeMask, s.header.bitCount, CodingName(s.header), s.header.name.c_str(),
                    s.complete ? "" : "  [damaged: the file ends inside this slide]");
    }
    std::cout << path << ": " << number << (number == 1 ? " slide" : " slides");
    // They differ when the reading stopped early: a file that announces 5 records but ends after
    // the third is reported as holding 3.
    if (directory->size() != announced) {
        std::cout << " (the file announces " << announced << " records but holds " << directory->size() << ")";
    }
    std::cout << "\n";
    return kOk;
}

int Extract(const std::string& path, const std::string& numberText, const std::string& output) {
    char* end = nullptr;
    const long number = std::strtol(numberText.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "3x" leaves end at the x and is
    // refused. A number too large for long becomes the largest long and ends in the message that
    // there is no such slide.
    if (numberText.empty() || *end != '\0' || number < 1) {
        return Fail("the slide number must be 1 or more, not \"" + numberText + "\"");
    }
    const auto directory = prsformat::ReadDirectory(path);
    if (!directory) return Fail(path + ": cannot be read as a presentation (no such file, or shorter than its count)");
    long seen = 0;
    for (const prsformat::SlideInFile& s : *directory) {
        if (s.header.kind != 1 && s.header.kind != 2) continue;
        // Counts usable records, not positions: with kinds 1, 7 and 2, slide 2 is the third
        // record.
        if (++seen != number) continue;
        auto data = prsformat::ReadSlideData(path, s);
        if (!data) return Fail(path + ": slide " + numberText + " is damaged: the file ends inside it");
        // The header from the directory has no data, so the bytes just read are moved into a copy
        // of it before the DIB is rebuilt.
        prsformat::Slide slide = s.header;
        slide.data = std::move(*data);
        const std::vector<std::uint8_t> dib = prsformat::DibFromSlide(slide);
        // The slide made here is thrown away; the call serves to check that the rebuilt DIB can be
        // measured. It comes before WriteFile, so a slide refused here does not cost an existing
        // output file its contents.
        if (!prsformat::SlideFromDib(dib, slide.name)) return Fail(path + ": slide " + numberText + " is damaged");
        if (!WriteFile(output, prsformat::BmpFileOf(dib))) return Fail(output + ": cannot be written");
        std::cout << output << ": slide " << number << " (" << slide.name << ")\n";
        return kOk;
    }
    // Reached after the whole directory was walked, so seen is the full number of usable slides.
    return Fail(path + " has " + std::to_string(seen) + (seen == 1 ? " slide" : " slides") + "; there is no slide " +
                numberText);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        std::cout << kUsageText;
        // The same text is an answer when help was asked for, and a usage error when no command
        // was given.
        return args.empty() ? kUsage : kOk;
    }
    const std::string& command = args[0];
    // Needs the command, the output and at least one picture. A wrong count matches none of these
    // three lines and falls through to the message below.
    if (command == "make" && args.size() >= 3) return Make(args[1], {args.begin() + 2, args.end()});
    if (command == "list" && args.size() == 2) return List(args[1]);
    if (command == "extract" && args.size() == 4) return Extract(args[1], args[2], args[3]);
    // A known command that gets this far can only have had the wrong number of arguments.
    std::cerr << "prsbuild: " << (command == "make" || command == "list" || command == "extract"
                                      ? "wrong number of arguments for " + command
                                      : "unknown command \"" + command + "\"")
              << "\n\n"
              << kUsageText;
    return kUsage;
}
