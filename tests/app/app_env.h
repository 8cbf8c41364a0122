// A running WINKRVN for the tests: the platform headless with the test clock and
// queued modal answers, a scratch current directory and a PATH of its own, the
// program's resources, and the main window made as at start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/state.h"
#include "platform/comm.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace apptest {

namespace fs = std::filesystem;

inline constexpr const char* kLine = "app-line";   // the device "memory:app-line"

class AppEnv : public ::testing::Test {
protected:
    void SetUp() override {
        previousDirectory_ = fs::current_path();
        const char* path = std::getenv("PATH");
        previousPath_ = path ? path : "";
        scratch_ = fs::temp_directory_path() /
                   ("krvn-app-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "empty-path-dir");
        fs::current_path(scratch_);
        ::setenv("PATH", (scratch_ / "empty-path-dir").c_str(), 1);

        // Qt keeps argc and argv for the life of the application object.
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        platform::InitPlatform(argc, argv);
        resources::RegisterAll();
        platform::testing::UseTestClock();
        platform::testing::EnableModalSeam(true);
        platform::testing::ClearModalRecords();
        platform::testing::ResetMemoryPorts();
        app::ResetState();
        // The link runs over a cable on an in-memory line, so no real port is touched.
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + kLine + "\n");
    }

    void TearDown() override {
        if (window_ && platform::IsWindow(window_)) platform::DestroyWindow(window_);
        platform::ShutdownPlatform();
        app::ResetState();
        platform::testing::ResetMemoryPorts();
        fs::current_path(previousDirectory_);
        ::setenv("PATH", previousPath_.c_str(), 1);
        fs::remove_all(scratch_);
    }

    // Registers the classes and creates the main window as the program does.
    platform::Hwnd Start(int showCommand = platform::SW_SHOWNORMAL) {
        if (!classesRegistered_) classesRegistered_ = app::RegisterWindowClasses(1);
        EXPECT_TRUE(classesRegistered_);
        window_ = app::CreateMainWindow(1, showCommand);
        platform::testing::ProcessPendingMessages();
        return window_;
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
    }
    bool HasFile(const std::string& name) const { return fs::exists(scratch_ / name); }
    std::string Setting(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, "<absent>", 255, (scratch_ / "KRVN.INI").string());
    }

    platform::Rect WindowRect() const {
        platform::Rect r;
        platform::GetWindowRect(window_, r);
        return r;
    }

    // Bytes the program put on the line since the last call.
    std::vector<std::uint8_t> LineBytes() { return platform::testing::MemoryPortTake(kLine); }

    // Marks the link as up, as a successful dial or answer would.
    void Connect() {
        app::State().linkConfig.connected = 1;
        LineBytes();
    }

    const std::vector<platform::testing::ShownMessageBox>& Boxes() const {
        return platform::testing::ShownMessageBoxes();
    }

    // A payload block of 16-bit values, as the receive path hands them to a command.
    static platform::Hglobal Payload(const std::vector<std::int16_t>& values) {
        const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, values.size() * 2);
        platform::GlobalLockGuard lock(block);
        std::copy(values.begin(), values.end(), lock.get<std::int16_t>());
        return block;
    }

    // A 24-bit picture of width x height, as a packed DIB in a movable block.
    static platform::Hglobal Picture(int width, int height) {
        const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, 40 + row * height);
        platform::GlobalLockGuard lock(block);
        auto* p = lock.get<std::uint8_t>();
        auto put32 = [&](int at, std::uint32_t v) { for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i)); };
        put32(0, 40);
        put32(4, static_cast<std::uint32_t>(width));
        put32(8, static_cast<std::uint32_t>(height));
        p[12] = 1;
        p[14] = 24;
        return block;
    }

    platform::LResult Command(platform::WParam id, platform::LParam lParam = 0) {
        return platform::SendMessage(window_, platform::WM_COMMAND, id, lParam);
    }

    fs::path scratch_;
    platform::Hwnd window_ = 0;

private:
    bool classesRegistered_ = false;
    fs::path previousDirectory_;
    std::string previousPath_;
};

}  // namespace apptest
