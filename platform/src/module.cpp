// Run-time loading of components: a component name resolves to a shared library
// beside the program, loaded with the dynamic loader and known by a 16-bit handle.
#include "platform/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

// Turns component names into loaded shared libraries and hands out small handles for them.
// LoadLibrary strips the name to its base, looks for a matching .so in one directory, opens it and
// records it under a free handle; GetProcAddress and FreeLibrary then work from that record. The
// record, the handle cursor and the directory setting are shared by all callers through modules().
// A handle, and any address obtained through it, is good only until FreeLibrary.
struct Modules {
    std::map<Hmodule, void*> loaded;
    Hmodule next = 1;
    std::string componentDirectory;   // empty: the program's directory
};

Modules& modules() {
    static Modules m;
    return m;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// "Imgread.DLL" -> "Imgread": the file-name part without its extension. Any directory
// in the name is dropped: components come only from the component directory.
std::string BaseName(const std::string& componentName) {
    std::string_view name = componentName;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Only the last extension goes: "a.b.dll" gives "a.b". A leading dot is kept, so ".so" stays
    // whole, while ".." shrinks to ".", which LoadLibrary turns away.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

std::optional<std::string> FindComponent(const std::string& dir, const std::string& base) {
    const std::string wanted = base + ".so";
    const std::string exact = dir + "/" + wanted;
    if (FileExists(exact)) return exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(d)) {
        if (SameNameIgnoringCase(entry->d_name, wanted)) matches.emplace_back(entry->d_name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the choice repeatable when names differ only in
    // case: "IMG.so" is tried before "Img.so".
    std::sort(matches.begin(), matches.end());
    for (const auto& m : matches) {
        if (FileExists(dir + "/" + m)) return dir + "/" + m;
    }
    return std::nullopt;
}

Hmodule FreeModuleHandle() {
    auto& m = modules();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        const Hmodule h = m.next;
        m.next = static_cast<Hmodule>(m.next == 0xFFFF ? 1 : m.next + 1);
        // The handle is not reserved here; it counts as taken once the caller stores it in loaded.
        if (!m.loaded.contains(h)) return h;
    }
    return 0;
}

}  // namespace

Hmodule LoadLibrary(const std::string& componentName) {
    const std::string base = BaseName(componentName);
    if (base.empty() || base == "." || base == "..") return 0;
    auto& m = modules();
    const std::string dir = m.componentDirectory.empty() ? ProgramDirectory() : m.componentDirectory;
    if (dir.empty()) return 0;   // the program's directory is unknown: never guess another
    const auto path = FindComponent(dir, base);
    if (!path) return 0;
    // Claimed before dlopen, so running out of handles leaves no library open. If dlopen fails,
    // the number is merely skipped for now.
    const Hmodule handle = FreeModuleHandle();
    if (handle == 0) return 0;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded afterwards.
    void* library = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return 0;
    m.loaded[handle] = library;
    return handle;
}

void* GetProcAddress(Hmodule module, const std::string& entry) {
    auto& m = modules();
    const auto it = m.loaded.find(module);
    if (it == m.loaded.end() || entry.empty()) return nullptr;
    return ::dlsym(it->second, entry.c_str());
}

bool FreeLibrary(Hmodule module) {
    auto& m = modules();
    const auto it = m.loaded.find(module);
    if (it == m.loaded.end()) return false;
    ::dlclose(it->second);
    m.loaded.erase(it);
    return true;
}

std::string ProgramDirectory() {
    std::vector<char> buffer(4096);
    while (true) {
        const auto n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long path silently and adds no terminator. A completely filled buffer
        // may therefore hold a cut path, and the loop retries with double the size, 4096 then
        // 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string exe(buffer.data(), static_cast<std::size_t>(n));
            const auto slash = exe.rfind('/');
            if (slash == std::string::npos) return {};
            return slash == 0 ? "/" : exe.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void SetComponentDirectory(const std::string& dir) { modules().componentDirectory = dir; }

std::string ComponentFile(const std::string& componentName) {
    const std::string& dir = modules().componentDirectory;
    // Composes the path without looking at the disk, so the spelling is kept as given, whereas
    // LoadLibrary may settle on a file whose name differs in case.
    return (dir.empty() ? ProgramDirectory() : dir) + "/" + BaseName(componentName) + ".so";
}

}  // namespace platform
