// KRVNCOM against an in-memory line: what SENDCOM, SENDPACKET and RECVCOM put on
// the line and deliver, their failures, and the library's exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "link/link_config.h"
#include "platform/comm.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "serialio/krvncom.h"

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;

// Runs the serial library's send and receive functions against an in-memory port that stands in
// for COM2. Sent bytes are taken from that port and compared; received bytes are fed into it and
// reach a test window as a WM_USER message, whose procedure stores them in a global list. The
// fixture starts the platform, registers the window class, creates the window and opens the port
// in that order for each test. Block counts and forced allocation failures show what the functions
// do with memory.
struct Delivery {
    WParam count;
    Bytes bytes;
};
// Global because a window procedure has no access to the fixture; SetUp empties it so that one
// test's messages don't count in the next.
std::vector<Delivery> deliveries;

LResult DeliveryProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    if (msg == WM_USER) {
        // lParam carries the address of the bytes and wParam their count. They are copied here
        // because the block is gone once the message has been handled.
        const auto* p = reinterpret_cast<const std::uint8_t*>(lParam);
        deliveries.push_back({wParam, Bytes(p, p + wParam)});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Krvncom : public ::testing::Test {
protected:
    void SetUp() override {
        int argc = 1;
        static char name[] = "test_serialio";
        char* argv[] = {name, nullptr};
        InitPlatform(argc, argv);
        platform::testing::ResetMemoryPorts();
        WndClass wc;
        wc.proc = DeliveryProc;
        wc.instance = 1;
        wc.className = "DeliveryClass";
        RegisterClass(wc);
        window = CreateWindow("DeliveryClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 1);
        SetCommDevice("COM2", "memory:k");
        port = OpenComm("COM2", 4096, 4096);
        ASSERT_EQ(port, 1);
        // Everything else in the configuration is zero, so the port number in portState[0] is the
        // one thing set.
        std::memset(&config, 0, sizeof config);
        config.portState[0] = static_cast<std::uint8_t>(port);
        deliveries.clear();
    }
    void TearDown() override {
        platform::testing::ResetMemoryPorts();
        SetCommDevice("COM2", "");
        // The window is destroyed before its class is unregistered, and both before the platform
        // shuts down.
        DestroyWindow(window);
        UnregisterClass("DeliveryClass", 1);
        ShutdownPlatform();
    }

    // Makes a global block holding exactly these bytes, unlocked again on return. The caller frees
    // it.
    static Hglobal Block(const Bytes& b) {
        Hglobal h = GlobalAlloc(GHND, b.size());
        GlobalLockGuard lock(h);
        std::memcpy(lock.get(), b.data(), b.size());
        return h;
    }

    Hwnd window = 0;
    int port = -1;
    line::LinkConfig config;
};

TEST_F(Krvncom, SendcomWritesTheBlockToThePortOfTheConfig) {
    const Bytes packet = {0xC0, 0x0C, 0x05, 0x01, 0x34};
    Hglobal block = Block(packet);
    SENDCOM(config, 5, block);
    // Taking the bytes also empties the line, so each later check sees just what the call before
    // it wrote.
    EXPECT_EQ(platform::testing::MemoryPortTake("k"), packet);
    SENDCOM(config, 0, block);
    EXPECT_TRUE(platform::testing::MemoryPortTake("k").empty()) << "a count of 0 writes nothing";
    // A changed copy, because config must still name the open port for the last call.
    line::LinkConfig closed = config;
    closed.portState[0] = 0xFF;
    SENDCOM(closed, 5, block);
    EXPECT_TRUE(platform::testing::MemoryPortTake("k").empty()) << "no port, nothing written";
    // The count of 400 goes far beyond the 5-byte block, and 5 bytes are written.
    SENDCOM(config, 400, block);
    EXPECT_EQ(platform::testing::MemoryPortTake("k"), packet) << "nothing past the block's end";
    EXPECT_EQ(GlobalSize(block), packet.size()) << "the caller's block is left as it was";
    GlobalFree(block);
}

TEST_F(Krvncom, SendpacketPutsTheSameBytesOnTheLine) {
    const Bytes packet = {0xC0, 0x6E, 0x04, 0x00};
    const std::size_t blocksBefore = GlobalBlockCount();
    EXPECT_EQ(SENDPACKET(4, packet.data(), config), 0);
    EXPECT_EQ(platform::testing::MemoryPortTake("k"), packet);
    EXPECT_EQ(GlobalBlockCount(), blocksBefore) << "its copy is freed";
    // The next allocation is the copy SENDPACKET makes of the packet; without it the call returns
    // -4 and the line stays empty.
    platform::testing::FailNextAllocations(1);
    EXPECT_EQ(SENDPACKET(4, packet.data(), config), -4);
    EXPECT_TRUE(platform::testing::MemoryPortTake("k").empty());
}

TEST_F(Krvncom, RecvcomDeliversEveryWaitingByteInOneMessage) {
    // Three complete packets of 3 bytes each. They arrive as one run of 9 bytes, so RECVCOM does
    // not split its input into packets.
    const Bytes sent = {0xC0, 0x6C, 0x03, 0xC0, 0x6D, 0x03, 0xC0, 0x53, 0x03};
    platform::testing::MemoryPortFeed("k", sent);
    const std::size_t blocksBefore = GlobalBlockCount();
    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(port), window), 9);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bytes, sent);
    EXPECT_EQ(GlobalBlockCount(), blocksBefore) << "the delivery block lives only during the message";

    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(port), window), 0) << "empty queue";
    EXPECT_EQ(RECVCOM(-1, window), 0) << "no port";
    EXPECT_EQ(deliveries.size(), 1u) << "neither sends a message";
}

TEST_F(Krvncom, RecvcomLeavesTheBytesQueuedOnAPendingErrorOrWithoutMemory) {
    // Enables the event bits, so that the check for cleared events below has something to show.
    SetCommEventMask(port, 0xFFFF);
    platform::testing::MemoryPortFeed("k", {1, 2, 3});
    platform::testing::MemoryPortSetError("k", CE_OVERRUN);
    // A pending error gives 0, the same result as an empty queue, although three bytes are
    // waiting.
    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(port), window), 0);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(GetCommError(port, nullptr), 0) << "the error was cleared";
    EXPECT_EQ(GetCommEventMask(port, 0xFFFF), 0) << "and the events";

    platform::testing::FailNextAllocations(1);
    // Lack of memory is told apart from "nothing received" by -1. The bytes are still queued, as
    // the third call shows.
    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(port), window), -1);
    EXPECT_TRUE(deliveries.empty());

    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(port), window), 3) << "the bytes waited";
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bytes, (Bytes{1, 2, 3}));
}

TEST_F(Krvncom, IsASharedLibraryOfItsOwnWithItsFourExports) {
    // RTLD_NOLOAD finds a library that is already in the process and loads nothing, so a handle
    // proves that the program itself brought it in. The second try goes by bare name, in case it
    // was loaded from another folder.
    void* library = ::dlopen((ProgramDirectory() + "/libKRVNCOM.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) library = ::dlopen("libKRVNCOM.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "libKRVNCOM.so is loaded as a library of its own";
    for (const char* name : {"WEP", "SENDPACKET", "RECVCOM", "SENDCOM"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    EXPECT_EQ(WEP(0), 1);
    ::dlclose(library);
}

}  // namespace
