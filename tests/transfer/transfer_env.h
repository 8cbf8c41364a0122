// The running program for the transfer tests: connected over its in-memory line,
// with the stand-in transfer component (whose calls the test answers and records),
// and a peer side of the real protocol on a line of its own that the test joins to
// the program's line.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/filepass/filepass.h"
#include "link/link_env.h"
#include "platform/module.h"
#include "protocol/peer_packets.h"
#include "transfer/transfer.h"

namespace transfertest {

using linktest::Bytes;
namespace fs = std::filesystem;

// One call of the stand-in component, with what the program had set up for it.
struct ComponentCall {
    std::string entry;
    std::string file;
    std::string name;
    platform::Hwnd owner = 0;
    std::string directory;        // the current directory during the call
    Bytes lineBefore;             // what the program had put on the line before the call
    bool muted = false;           // the main window's receive handling was muted
    bool busy = false;            // under the busy cursor
    bool linkIsTheProgramsOwn = false;
};

class TransferEnv : public linktest::LinkEnv {
protected:
    static constexpr const char* kPeerLine = "peer-line";

    void SetUp() override {
        LinkEnv::SetUp();
        transfer::ResetFilterIndices();
        calls().clear();
        answer() = 0;
        during() = nullptr;
        UseComponent("filepass-whole");
    }

    void TearDown() override {
        platform::SetComponentDirectory("");
        if (fake_) {
            if (auto install = reinterpret_cast<void (*)(void*)>(::dlsym(fake_, "FakeFilepassInstall"))) install(nullptr);
            ::dlclose(fake_);
            fake_ = nullptr;
        }
        LinkEnv::TearDown();
    }

    // Components are taken from this folder under the test components: a stand-in
    // ("filepass-whole", "filepass-no-transmit", "filepass-no-receive"), or "" for
    // the program's own directory (the real component).
    void UseComponent(const std::string& folder) {
        if (fake_) {
            ::dlclose(fake_);
            fake_ = nullptr;
        }
        if (folder.empty()) {
            platform::SetComponentDirectory("");
            return;
        }
        const std::string dir = std::string(KRVN_FAKE_FILEPASS_DIR) + "/" + folder;
        platform::SetComponentDirectory(dir);
        fake_ = ::dlopen((dir + "/FILEPASS.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fake_, nullptr) << ::dlerror();
        using Install = void (*)(decltype(&Handle));
        auto install = reinterpret_cast<Install>(::dlsym(fake_, "FakeFilepassInstall"));
        ASSERT_NE(install, nullptr);
        install(&Handle);
    }
    void UseNoComponent() { platform::SetComponentDirectory((scratch_ / "empty-path-dir").string()); }

    void StartConnected() {
        Start();
        Connect();
    }

    // The peer offers a file: packet 103 arrives through the receive path.
    void PeerOffers(const std::string& name) {
        std::string copy = name;
        protocol::PacketData data;
        data.path = &copy;
        PeerSends(protocol::EncodePeerPacket(103, data, 0, 0));
    }

    static Bytes OfferPacket(const std::string& name) {
        Bytes bytes{0xC0, 103, static_cast<std::uint8_t>(4 + name.size()), static_cast<std::uint8_t>(name.size())};
        bytes.insert(bytes.end(), name.begin(), name.end());
        return bytes;
    }

    static std::vector<ComponentCall>& calls() {
        static std::vector<ComponentCall> c;
        return c;
    }
    // What the stand-in returns, and what it does during the call.
    static std::int16_t& answer() {
        static std::int16_t a = 0;
        return a;
    }
    static std::function<void(const ComponentCall&)>& during() {
        static std::function<void(const ComponentCall&)> d;
        return d;
    }

    std::string ReadFile(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static std::int16_t Handle(const char* entry, line::LinkConfig* link, const char* file, const char* name,
                               platform::Hwnd owner) {
        ComponentCall call;
        call.entry = entry;
        call.file = file ? file : "<null>";
        call.name = name ? name : "<null>";
        call.owner = owner;
        call.directory = platform::GetCurrentDirectory();
        call.lineBefore = platform::testing::MemoryPortTake(apptest::kLine);
        call.muted = line::PortNotificationsMuted();
        call.busy = app::State().busyNesting > 0;
        call.linkIsTheProgramsOwn = link == &app::State().linkConfig;
        calls().push_back(call);
        if (during()) during()(call);
        return answer();
    }

    void* fake_ = nullptr;
};

}  // namespace transfertest
