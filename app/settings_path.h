// Where the settings files are: the current directory first, then each directory
// of PATH, in order. Paths are kept whole, however long the directory is.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace app {

// The directory and the name joined with "/", unless the directory already ends with one.
std::string JoinSettingsPath(const std::string& directory, const std::string& name);

// The first existing file called name in currentDirectory, then in the directories
// of pathList (separated by ":"; empty entries are skipped), or nothing.
// exists decides whether a path names an existing file.
std::optional<std::string> FindSettingsFile(const std::string& name, const std::string& currentDirectory,
                                            const std::string& pathList,
                                            const std::function<bool(const std::string&)>& exists);

// The same search on this machine: its current directory, its PATH, its files.
std::optional<std::string> FindSettingsFile(const std::string& name);

// Where a settings file that was not found is created: the current directory.
std::string SettingsPathInCurrentDirectory(const std::string& name);

}  // namespace app
