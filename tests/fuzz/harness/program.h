// The running WINKRVN inside a fuzz target: the platform headless (Qt's offscreen
// display, the test clock, modal answers from the queue), a scratch current
// directory on a memory file system, the program's resources, and the main window
// made as at start on an in-memory cable line.
//
// A target calls StartProgram once from LLVMFuzzerInitialize and Program() for each
// input; an input that ended the program (its window closed) gets a new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fuzzing {

// The far end of the program's line ("memory:fuzz-line", COM1).
inline constexpr const char* kLine = "fuzz-line";

using Bytes = std::vector<std::uint8_t>;

// Once per process: platform, resources, classes, scratch directory, components.
// With the fuzzer's arguments (from LLVMFuzzerInitialize) their paths are made
// absolute, since the program then works in its scratch directory; findings are
// written where the fuzzer was started unless -artifact_prefix says otherwise.
void StartProgram(int* argc = nullptr, char*** argv = nullptr);

// The main window for this input: made again (from a fresh program state) when the
// last input ended the program. The records of the modal seam from the last input
// are cleared and what the program wrote on the line is dropped.
platform::Hwnd Program();

// Ends the program as the user would (its close box, which writes the settings),
// and forgets every window, port and the program state; the next Program() starts
// anew from the settings files in the scratch directory.
void EndProgram();

// Files in the scratch directory (the program's current directory).
std::string ScratchPath(std::string_view name);
void WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes);
void WriteScratchFile(std::string_view name, std::string_view text);
void RemoveScratchFile(std::string_view name);

// MODEMS.INI with every port on an in-memory line, followed by `rest`.
void WriteModemsIni(std::string_view rest = {});

// Commands to the main window, as the menu and the receive path send them.
platform::LResult Command(platform::WParam id, platform::LParam lParam = 0);
// A command with a payload block of 16-bit values or a zero-terminated name, freed
// when it returns, as the receive path hands them over.
void CommandWithValues(platform::WParam id, const std::vector<std::int16_t>& values);
void CommandWithName(platform::WParam id, const std::string& name);
// File > Load File with the file dialog answering the scratch file `name`.
void LoadFile(std::string_view name);

// Marks the link as up, as a successful dial or answer would, with an empty ring.
void Connect();
// Bytes from the far end of the line, with the driver's notifications handled.
void PeerSends(std::span<const std::uint8_t> bytes);
// Advances the test clock by ms in steps of at most a second, handling timers.
void PassTime(std::uint32_t ms);

// For an input after which the program holds what it held before: a global memory
// block it did not free is a leak the leak checker cannot see (the platform's
// handle table still knows it), so the run stops there as on a crash.
class BlocksBalanced {
public:
    BlocksBalanced();
    ~BlocksBalanced();
    BlocksBalanced(const BlocksBalanced&) = delete;
    BlocksBalanced& operator=(const BlocksBalanced&) = delete;

private:
    std::size_t before_;
};

}  // namespace fuzzing
