// The settings-file search over the current directory and PATH.
#include "app/settings_path.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/files.h"

namespace app {

// Looks for a settings file in the current directory and then along a PATH-style list, and returns
// the first match as a joined path. The search itself takes the directories and the existence test
// as arguments; the one-argument form supplies them from the running process. When nothing is
// found, the caller can ask for the path in the current directory instead.
std::string JoinSettingsPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::optional<std::string> FindSettingsFile(const std::string& name, const std::string& currentDirectory,
                                            const std::string& pathList,
                                            const std::function<bool(const std::string&)>& exists) {
    if (const std::string here = JoinSettingsPath(currentDirectory, name); exists(here)) return here;
    std::string_view rest = pathList;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // The last entry has no colon after it; find then gives npos, substr takes the whole
        // remainder, and rest becomes empty to end the loop.
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry would join to "/name" in the root; the current directory
        // was searched already.
        if (directory.empty()) continue;
        if (std::string candidate = JoinSettingsPath(std::string(directory), name); exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> FindSettingsFile(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH is passed as an empty list, so only the current directory is searched.
    return FindSettingsFile(name, platform::GetCurrentDirectory(), path ? path : "", [](const std::string& p) {
        std::error_code error;
        // The overload with an error code returns false where the other would throw, so an
        // inaccessible entry is passed over. A directory with the wanted name does not match.
        return std::filesystem::is_regular_file(p, error);
    });
}

std::string SettingsPathInCurrentDirectory(const std::string& name) {
    return JoinSettingsPath(platform::GetCurrentDirectory(), name);
}

}  // namespace app
