// "modem:OPTIONS" devices: the internet modem lives in a library of its own beside
// the program (platform/internet_modem), loaded the first time a port opens such a
// device and kept from then on (its Qt objects and types live as long as the
// program). A program whose ports are cables or in-memory lines never loads it, nor
// Qt Network with it.
#include <dlfcn.h>

#include "comm_device.h"
#include "platform/module.h"

namespace platform::detail {

namespace {

constexpr const char* kLibrary = "libkrvninternetmodem.so";
constexpr const char* kEntry = "KrvnOpenInternetModem";

using OpenEntry = CommDevice* (*)(const std::string& options, std::string& error);

// The library's entry; nullptr, with the reason in error, when it cannot be loaded.
OpenEntry LoadEntry(std::string& error) {
    static OpenEntry entry = nullptr;
    if (entry) return entry;
    const std::string dir = ProgramDirectory();
    if (dir.empty()) {
        error = "the internet modem could not be loaded: the program's folder is unknown";
        return nullptr;
    }
    const std::string path = dir + "/" + kLibrary;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        error = "the internet modem could not be loaded (" + std::string(why ? why : path) +
                "); install PC Corvane again";
        return nullptr;
    }
    entry = reinterpret_cast<OpenEntry>(::dlsym(library, kEntry));
    if (!entry) {
        ::dlclose(library);
        error = "the internet modem could not be loaded: " + path + " is not the program's own";
    }
    return entry;
}

}  // namespace

std::unique_ptr<CommDevice> OpenModemDevice(const std::string& options, std::string& error) {
    const OpenEntry open = LoadEntry(error);
    if (!open) return nullptr;
    return std::unique_ptr<CommDevice>(open(options, error));
}

}  // namespace platform::detail
