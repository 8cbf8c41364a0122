// The running WINKRVN inside a fuzz target.
#include "harness/program.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/state.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "protocol/receive.h"
#include "resources/resources.h"

namespace fuzzing {

namespace {

namespace fs = std::filesystem;

// Keeps one instance of the program running across the inputs of a fuzz process, with its files in
// a scratch directory named after the process id. StartProgram comes first: it fills the shared
// `run` record, from which the command and file helpers take their window and directory. Program()
// then hands out the main window for an input and goes through EndProgram to rebuild it when it is
// gone. The other helpers drive that window by messages, feed the in-memory line or move the test
// clock. The scratch files outlive EndProgram, so settings written during one input can reach
// later ones.
constexpr const char* kScratchPrefix = "krvn-fuzz-";

struct Run {
    fs::path scratch;
    platform::Hinstance instance = 0;
    platform::Hwnd mainWindow = 0;
};
Run run;

// Runs as an exit handler. It steps out of the directory before deleting it, and takes errors
// through `ignored` because an exception leaving an exit handler would terminate the process.
void RemoveScratch() {
    std::error_code ignored;
    ::chdir("/");
    fs::remove_all(run.scratch, ignored);
}

// The components stay mapped for the whole run: the program loads and unloads them
// for each operation, and an instrumented library that is unmapped would leave the
// fuzzer's coverage counters pointing at nothing.
void KeepComponentsLoaded() {
    const std::string dir = platform::ProgramDirectory();
    // The handles are dropped without dlclose, so each library's reference count stays above zero
    // however often the program loads and unloads it.
    for (const char* name : {"Imgread.so", "FILEPASS.so", "DIALDIR.so"}) {
        (void)::dlopen((dir + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
}

// A memory file system when there is one: the settings files are written key by key,
// each write flushed to its disk.
fs::path ScratchRoot() {
    std::error_code ignored;
    if (fs::is_directory("/dev/shm", ignored)) return "/dev/shm";
    return fs::temp_directory_path();
}

// A run that ended on a finding leaves its scratch directory behind (the process
// exits at once): those of processes that are gone are removed at the next start.
void RemoveScratchOfEndedRuns(const fs::path& root) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kScratchPrefix), nullptr, 10);
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is
        // gone; another error, such as EPERM for another user's process, means it still runs and
        // its directory stays. The pid > 0 test drops names without a number, since kill would
        // take 0 as the caller's own process group.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
    }
}

// The fuzzer reads its corpus and writes what it finds after the program has moved
// into its scratch directory: the paths it is given are made absolute first, and
// findings go where it was started unless told otherwise.
void AnchorFuzzerPaths(int* argc, char*** argv) {
    // Static because the caller's argv points into these strings after the function has returned.
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const fs::path started = fs::current_path();
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        // Argument 0 and options are left out here. Started in /work, "corpus" becomes
        // "/work/corpus"; an absolute path stays as it is, because joining with one replaces the
        // left side.
        if (i > 0 && !arg.empty() && arg[0] != '-') {
            arg = (started / arg).string();
        } else {
            for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir="}) {
                const std::string_view f(flag);
                if (arg.rfind(f, 0) == 0 && arg.size() > f.size() && arg[f.size()] != '/') {
                    arg = std::string(f) + (started / arg.substr(f.size())).string();
                }
                if (f == "-artifact_prefix=" && arg.rfind(f, 0) == 0) artifactPrefix = true;
            }
        }
        args.push_back(arg);
    }
    if (!artifactPrefix) args.push_back("-artifact_prefix=" + started.string() + "/");
    // The pointers are taken only once `args` is complete: a later push_back could move the
    // strings and leave earlier pointers dangling.
    for (auto& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

}  // namespace

void StartProgram(int* argc, char*** argv) {
    if (argc && argv) AnchorFuzzerPaths(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RemoveScratchOfEndedRuns(ScratchRoot());
    run.scratch = ScratchRoot() / (kScratchPrefix + std::to_string(::getpid()));
    // The sweep above spares this process's own id because it is alive, so a directory left by an
    // earlier process with the same id has to go here.
    fs::remove_all(run.scratch);
    fs::create_directories(run.scratch);
    fs::current_path(run.scratch);
    std::atexit(RemoveScratch);

    // Static because Qt needs argc and argv to stay valid as long as its application object. The
    // fuzzer's own options are kept out of it.
    static int qtArgc = 1;
    static char name[] = "krvn-fuzz";
    static char* qtArgv[] = {name, nullptr};
    run.instance = platform::InitPlatform(qtArgc, qtArgv);
    resources::RegisterAll();
    app::RegisterWindowClasses(1);
    platform::testing::UseTestClock();
    platform::testing::EnableModalSeam(true);
    KeepComponentsLoaded();
    WriteModemsIni();
}

platform::Hwnd Program() {
    // At the top level, so the windows the last input destroyed are freed now.
    platform::testing::ProcessPendingMessages();
    // The handle stays nonzero after an input has destroyed the window, hence the IsWindow test.
    // The first call also comes this way, and EndProgram then has no window to close and just
    // resets the state.
    if (!run.mainWindow || !platform::IsWindow(run.mainWindow)) {
        EndProgram();
        run.mainWindow = app::CreateMainWindow(1, platform::SW_SHOWNORMAL);
        platform::testing::ProcessPendingMessages();
    }
    // Cleared after any window creation, so that what the start itself recorded or wrote is not
    // taken for the work of this input.
    platform::testing::ClearModalRecords();
    platform::testing::MemoryPortTake(kLine);
    return run.mainWindow;
}

void EndProgram() {
    if (run.mainWindow && platform::IsWindow(run.mainWindow)) {
        platform::SendMessage(run.mainWindow, platform::WM_CLOSE, 0, 0);
        // A window can survive WM_CLOSE if its handler does not destroy it; it is then destroyed
        // directly, before the window manager is reset beneath it.
        if (platform::IsWindow(run.mainWindow)) platform::DestroyWindow(run.mainWindow);
    }
    run.mainWindow = 0;
    platform::testing::ResetWindowManager();
    platform::testing::EnableModalSeam(true);
    platform::testing::ResetMemoryPorts();
    app::ResetState();
    protocol::ClearReceiveRing();
}

std::string ScratchPath(std::string_view name) { return (run.scratch / name).string(); }

void WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::ofstream out(run.scratch / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteScratchFile(std::string_view name, std::string_view text) {
    WriteScratchFile(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void RemoveScratchFile(std::string_view name) {
    std::error_code ignored;
    fs::remove(run.scratch / name, ignored);
}

void WriteModemsIni(std::string_view rest) {
    std::string text = "[Devices]\n";
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
        // Gives "COM1=memory:fuzz-line" and, for the others, names such as
        // "COM2=memory:fuzz-COM2", so only COM1 shares the line that PeerSends feeds.
        text += std::string(port) + "=memory:" + (std::string(port) == "COM1" ? kLine : std::string("fuzz-") + port) +
                "\n";
    }
    text += rest;
    WriteScratchFile("MODEMS.INI", text);
}

platform::LResult Command(platform::WParam id, platform::LParam lParam) {
    return platform::SendMessage(run.mainWindow, platform::WM_COMMAND, id, lParam);
}

// The block stays the caller's: SendMessage returns only after the handler has run, so it can be
// freed right afterwards. Three values make a block of 6 bytes. If the lock fails, the command is
// still sent, with the block as it is.
void CommandWithValues(platform::WParam id, const std::vector<std::int16_t>& values) {
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, values.size() * sizeof(std::int16_t));
    if (platform::GlobalLockGuard lock(block); lock) std::copy(values.begin(), values.end(), lock.get<std::int16_t>());
    Command(id, block);
    platform::GlobalFree(block);
}

void CommandWithName(platform::WParam id, const std::string& name) {
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, name.size() + 1);
    // Only the characters are copied; the terminating zero is the extra byte, already cleared by
    // GHND.
    if (platform::GlobalLockGuard lock(block); lock) std::copy(name.begin(), name.end(), lock.get<char>());
    Command(id, block);
    platform::GlobalFree(block);
}

void LoadFile(std::string_view name) {
    // Queued before the command, because the dialog asks for its answer while the command is still
    // being handled.
    platform::testing::QueueFileDialogAnswer(ScratchPath(name));
    Command(18);
}

void Connect() {
    app::State().linkConfig.connected = 1;
    protocol::ResetReceiveRing();
    platform::testing::MemoryPortTake(kLine);
}

// Pending messages are handled before this returns, so a target can look at the program's reaction
// straight away.
void PeerSends(std::span<const std::uint8_t> bytes) {
    platform::testing::MemoryPortFeed(kLine, Bytes(bytes.begin(), bytes.end()));
    platform::testing::MemoryPortQuiet(kLine);
    platform::testing::ProcessPendingMessages();
}

// 2500 ms pass as 1000, 1000 and 500, with messages handled after each step, so a timer set during
// one step can fire in a later one. The min also keeps the unsigned `ms` from wrapping below zero.
void PassTime(std::uint32_t ms) {
    while (ms > 0) {
        const std::uint32_t step = std::min<std::uint32_t>(ms, 1000);
        platform::testing::AdvanceClock(step);
        platform::testing::ProcessPendingMessages();
        ms -= step;
    }
}

BlocksBalanced::BlocksBalanced() : before_(platform::GlobalBlockCount()) {}

// Objects declared after this guard are destroyed before it, so blocks they release are already
// off the count. A difference in either direction stops the run, and abort skips the exit
// handlers, so the scratch directory remains until a later start sweeps it.
BlocksBalanced::~BlocksBalanced() {
    const std::size_t after = platform::GlobalBlockCount();
    if (after == before_) return;
    std::fprintf(stderr, "==%d== global memory blocks: %zu before the input, %zu after it\n", ::getpid(), before_,
                 after);
    std::abort();
}

}  // namespace fuzzing
