// Run-time loading of the program's components.
//
// A component name from the string table ("Imgread.DLL") resolves to the shared
// library of the same base name beside the program (Imgread.so here), searched only
// in the program's own directory, never in the current directory. Comparison of the
// base name ignores case.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

Hmodule LoadLibrary(const std::string& componentName);   // 0 when not found or not loadable
void* GetProcAddress(Hmodule module, const std::string& entry);
bool FreeLibrary(Hmodule module);
// The directory of the running program (no trailing separator); empty when the
// system cannot tell it, and then no component is loaded.
std::string ProgramDirectory();
// Where the library of a component name is looked for ("/usr/lib/pc-corvane/Imgread.so"),
// for messages that tell the user which file is missing or broken.
std::string ComponentFile(const std::string& componentName);
// Overrides where components are looked up (tests); empty restores the default.
void SetComponentDirectory(const std::string& dir);

}  // namespace platform
