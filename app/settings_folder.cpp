// Entering the per-user settings folder, and what happens when it cannot be used.
#include "app/settings_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/state.h"
#include "link/link.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace app {
namespace {

// Chooses a per-user folder, makes it usable and turns it into the current directory. The steps
// run in a fixed order: create the folders, write a trial file, change directory; each hands back
// an error text, or nothing on success. UsePerUserSettings drives them. On failure it sets the
// shared settingsFilesOff flag and tells the user; on success it creates the modem file by its
// bare name, which works only because the directory was changed first.
constexpr const char* kFolderName = "pc-corvane";

// A new MODEMS.INI says what it is for; the catalogue of a first run follows.
constexpr const char* kModemsTemplate =
    "; PC Corvane: the port, speed and modem types (man WINKRVN).\n"
    "; A port is mapped to a device in a section [Devices], for example\n"
    "; [Devices]\n"
    "; COM1=/dev/ttyUSB0\n";

std::string Reason(int error) { return std::strerror(error); }

// mkdir -p with mode 0700 for every folder it makes.
std::optional<std::string> MakeFolders(const std::filesystem::path& folder) {
    // The path grows part by part: for /home/u/.config the calls are for /, /home, /home/u and
    // /home/u/.config. Folders that exist already report EEXIST and keep their mode.
    std::filesystem::path sofar;
    for (const auto& part : folder) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Reason(errno);
    }
    struct stat st {};
    // EEXIST is also reported for an ordinary file of that name, so the finished path must still
    // be shown to be a directory.
    if (::stat(folder.c_str(), &st) != 0) return Reason(errno);
    if (!S_ISDIR(st.st_mode)) return Reason(ENOTDIR);
    return std::nullopt;
}

// Writing a file is the only test that covers permissions, read-only mounts and quotas alike.
std::optional<std::string> ProbeWrite(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / (".write-test-" + std::to_string(::getpid()));
    // With O_EXCL the open fails if the name exists, so the probe never overwrites or removes a
    // file it did not create. The process id keeps two running programs apart.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Reason(errno);
    // Creating an empty file can succeed on a full disk, so one byte is written too.
    const bool written = ::write(fd, "x", 1) == 1;
    // close and unlink may change errno, so the reason is saved before the cleanup.
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return Reason(writeError);
    return std::nullopt;
}

}  // namespace

std::string PerUserSettingsFolder(const char* xdgConfigHome, const std::string& home) {
    // A null pointer is tested before the first character is read. An empty or relative value
    // falls through to home, while an absolute one is used even if home is empty.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return (std::filesystem::path(xdgConfigHome) / kFolderName).string();
    if (home.empty()) return {};
    return (std::filesystem::path(home) / ".config" / kFolderName).string();
}

std::string PerUserSettingsFolder() {
    std::string home;
    // An empty HOME counts as unset and leads to the password database. If that has no entry
    // either, home stays empty.
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    return PerUserSettingsFolder(std::getenv("XDG_CONFIG_HOME"), home);
}

std::optional<std::string> EnterSettingsFolder(const std::string& folder) {
    if (folder.empty()) return std::string("there is no home folder");
    if (auto failed = MakeFolders(folder)) return failed;
    if (auto failed = ProbeWrite(folder)) return failed;
    // The directory is changed last, so a folder that fails an earlier step leaves the current
    // directory as it was.
    if (::chdir(folder.c_str()) != 0) return Reason(errno);
    return std::nullopt;
}

bool UsePerUserSettings(platform::Hinstance instance) {
    const std::string folder = PerUserSettingsFolder();
    if (const auto failed = EnterSettingsFolder(folder)) {
        State().settingsFilesOff = true;
        const std::string where = folder.empty() ? std::string("the per-user settings folder") : folder;
        platform::MessageBox(0,
                             "PC Corvane cannot keep its settings in " + where + " (" + *failed +
                                 ").\nIt starts with its default settings, and changes to them are not kept.",
                             "PC Corvane", platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    std::string modemsName;
    platform::LoadString(instance, resources::kModemsFileName, modemsName);
    std::error_code error;
    // An existing file is left untouched, which keeps the user's entries on later starts.
    if (!modemsName.empty() && !std::filesystem::exists(modemsName, error)) {
        // The temporary stream is closed at the end of this statement, so the template is in the
        // file before the next call works on it by name.
        std::ofstream(modemsName, std::ios::binary) << kModemsTemplate;
        line::WriteFirstRunModemsIni(modemsName);   // the modem catalogue a first run has
    }
    return true;
}

}  // namespace app
