// A stand-in transfer component: each entry hands its call to the handler the test
// installed (the test keeps this library loaded, so the program's load of it finds
// the same handler). Built whole and without one entry or the other.
#include <cstdint>

#include "link/link_config.h"
#include "platform/types.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using FakeHandler = std::int16_t (*)(const char* entry, line::LinkConfig* link, const char* file, const char* name,
                                     platform::Hwnd owner);

namespace {
FakeHandler g_handler = nullptr;

std::int16_t Forward(const char* entry, line::LinkConfig* link, const char* file, const char* name,
                     platform::Hwnd owner) {
    return g_handler ? g_handler(entry, link, file, name, owner) : -99;
}
}  // namespace

FAKE_EXPORT void FakeFilepassInstall(FakeHandler handler) { g_handler = handler; }

#ifndef FAKE_WITHOUT_TRANSMIT
FAKE_EXPORT std::int16_t FT_Transmit(line::LinkConfig* link, const char* file, const char* title,
                                     platform::Hwnd owner) {
    return Forward("FT_Transmit", link, file, title, owner);
}
#endif

#ifndef FAKE_WITHOUT_RECEIVE
FAKE_EXPORT std::int16_t FT_Receive(line::LinkConfig* link, const char* target, const char* name,
                                    platform::Hwnd owner) {
    return Forward("FT_Receive", link, target, name, owner);
}
#endif
