// The running program for the presentation tests: the platform headless with the
// test clock and queued modal answers, a scratch current directory and a PATH of
// its own, the program's resources, the main window made as at start, the picture
// component beside the tests, and helpers to write presentations, load files
// through the file dialog and read what the window shows.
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
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "protocol/peer_packets.h"
#include "prs_fixture.h"
#include "resources/resources.h"
#include "support/platform_env.h"

namespace prestest {

namespace fs = std::filesystem;
using prs_fixture::Bytes;

inline constexpr const char* kLine = "presentation-line";   // the device "memory:presentation-line"

class PresentationEnv : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        static const bool registered = (resources::RegisterAll(), true);
        (void)registered;
        previousDirectory_ = fs::current_path();
        const char* path = std::getenv("PATH");
        previousPath_ = path ? path : "";
        scratch_ = fs::temp_directory_path() / ("krvn-pres-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "empty-path-dir");
        fs::current_path(scratch_);
        ::setenv("PATH", (scratch_ / "empty-path-dir").c_str(), 1);
        platform::testing::ResetMemoryPorts();
        app::ResetState();
        // The link runs over a cable on an in-memory line, so no real port is touched.
        std::ofstream(scratch_ / "MODEMS.INI") << "[Devices]\nCOM1=memory:" << kLine << "\n";
        platform::SetComponentDirectory(KRVN_BINARY_DIR "/bin");
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_)) platform::DestroyWindow(window_);
        app::ResetState();
        platform::SetComponentDirectory("");
        platform::testing::ResetMemoryPorts();
        fs::current_path(previousDirectory_);
        ::setenv("PATH", previousPath_.c_str(), 1);
        fs::remove_all(scratch_);
        PlatformTest::TearDown();
    }

    // The main window, made as at start.
    platform::Hwnd Start() {
        static const bool classes = app::RegisterWindowClasses(1);
        EXPECT_TRUE(classes);
        window_ = app::CreateMainWindow(1, platform::SW_SHOWNORMAL);
        platform::testing::ProcessPendingMessages();
        return window_;
    }
    platform::LResult Command(platform::WParam id, platform::LParam lParam = 0) {
        return platform::SendMessage(window_, platform::WM_COMMAND, id, lParam);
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
    platform::Rect WindowRect() const {
        platform::Rect r;
        platform::GetWindowRect(window_, r);
        return r;
    }

    std::string WritePrs(const std::string& name, const std::vector<prs_fixture::Record>& records) {
        prs_fixture::WriteFile(scratch_ / name, prs_fixture::PrsBytes(records));
        return (scratch_ / name).string();
    }
    std::string WriteBytes(const std::string& name, const Bytes& bytes) {
        prs_fixture::WriteFile(scratch_ / name, bytes);
        return (scratch_ / name).string();
    }
    static std::string Picture(const std::string& name) { return std::string(KRVN_PICTURES_DIR) + "/" + name; }

    // Command 18 with the file dialog answering path.
    void LoadFile(const std::string& path) {
        platform::testing::QueueFileDialogAnswer(path);
        Command(18);
    }
    // A twin command with a payload block, as the receive path sends it.
    void PeerIndexCommand(platform::WParam id, std::int16_t index) {
        const platform::Hglobal block = Payload({index});
        Command(id, block);
        platform::GlobalFree(block);
    }
    void PeerNameCommand(platform::WParam id, const std::string& name) {
        const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, name.size() + 1);
        {
            platform::GlobalLockGuard lock(block);
            std::copy(name.begin(), name.end(), lock.get<char>());
        }
        Command(id, block);
        platform::GlobalFree(block);
    }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        const auto& boxes = Boxes();
        for (std::size_t i = seenBoxes_; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        seenBoxes_ = boxes.size();
        return texts;
    }

    // The colour shown at client (x, y) of window, 0x00BBGGRR.
    platform::ColorRef Shown(int x, int y, platform::Hwnd window = 0) {
        const platform::Hwnd w = window ? window : window_;
        const platform::Hdc hdc = platform::GetDC(w);
        const platform::ColorRef c = platform::GetPixel(hdc, x, y);
        platform::ReleaseDC(w, hdc);
        return c;
    }
    platform::Rect Client() const {
        platform::Rect r;
        platform::GetClientRect(window_, r);
        return r;
    }
    // Sizes the main window so that its client area is w x h (call it while no bars show).
    void SetClientSize(int w, int h) {
        const platform::Rect outer = WindowRect();
        const platform::Rect inner = Client();
        platform::MoveWindow(window_, outer.left, outer.top, w + (outer.width() - inner.width()),
                             h + (outer.height() - inner.height()), true);
        platform::testing::ProcessPendingMessages();
    }

    // The packet bytes expected on the line for one packet.
    static std::vector<std::uint8_t> Packet(std::uint16_t code, std::int16_t first = 0, std::string path = {}) {
        protocol::PacketData data;
        if (!path.empty()) data.path = &path;
        return protocol::EncodePeerPacket(code, data, first, 0);
    }
    static std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> packets) {
        std::vector<std::uint8_t> all;
        for (const auto& p : packets) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    platform::Hglobal ViewBlock() const { return platform::GetWindowWord(window_, 0); }
    std::string Title() const { return platform::GetWindowText(window_); }

    fs::path scratch_;
    platform::Hwnd window_ = 0;

private:
    std::size_t seenBoxes_ = 0;
    fs::path previousDirectory_;
    std::string previousPath_;
};

// A 16-colour slide: every colour fits the emulated palette, so the window shows it exactly.
// Pixel (x, y) from the top shows colour ((x / 4) + (y / 4)) % 16; entry i is red 16i, green 255 - 16i, blue 8i.
inline prs_fixture::Record SixteenColourSlide(std::uint32_t w, std::uint32_t h, const std::string& name) {
    prs_fixture::Record r;
    r.width = w;
    r.height = h;
    r.bitCount = 8;
    r.colorsUsed = 16;
    for (int i = 0; i < 16; ++i) {
        r.data.push_back(static_cast<std::uint8_t>(8 * i));
        r.data.push_back(static_cast<std::uint8_t>(255 - 16 * i));
        r.data.push_back(static_cast<std::uint8_t>(16 * i));
        r.data.push_back(0);
    }
    const std::size_t stride = (w + 3) & ~std::size_t{3};
    for (std::uint32_t stored = 0; stored < h; ++stored) {
        const std::uint32_t y = h - 1 - stored;
        for (std::size_t x = 0; x < stride; ++x) {
            r.data.push_back(x < w ? static_cast<std::uint8_t>((x / 4 + y / 4) % 16) : 0);
        }
    }
    r.name = name;
    return r;
}
inline platform::ColorRef SixteenColourAt(int x, int y) {
    const int i = (x / 4 + y / 4) % 16;
    return platform::RGB(static_cast<std::uint8_t>(16 * i), static_cast<std::uint8_t>(255 - 16 * i),
                         static_cast<std::uint8_t>(8 * i));
}

}  // namespace prestest
