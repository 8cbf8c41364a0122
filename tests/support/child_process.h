// Programs the tests start beside themselves (socat, the test peer, lrzsz): started
// so that they never outlive a test that crashed, and stopped again.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Starts args[0] (looked up along PATH) with its arguments; inChild runs in the new
// process before the program takes its place (a folder, standard streams).
//
// The child is a copy of a program with threads running (Qt's, the platform's
// start-up readers). Under the sanitizers, a child forked while one of them held
// the allocator's lock waits for ever at its first allocation; so everything the
// child needs is made before the fork, and inChild may only make system calls on
// what was made for it (no allocation: no std::string, path or vector built there).
inline pid_t SpawnProgram(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives a test that crashed
        if (inChild) inChild();
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Ends a program started by SpawnProgram and waits for it; pid becomes -1.
inline void StopProgram(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// A socat pseudo-terminal pair, the virtual null-modem cable, with its two ends
// linked at a and b; returns once both links exist (or after 5 s; the caller checks).
inline pid_t StartCable(const std::filesystem::path& a, const std::filesystem::path& b,
                        const std::string& socat = "socat") {
    const pid_t pid = SpawnProgram({socat, "pty,raw,echo=0,link=" + a.string(), "pty,raw,echo=0,link=" + b.string()});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((!std::filesystem::exists(a) || !std::filesystem::exists(b)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
}

}  // namespace testsupport
