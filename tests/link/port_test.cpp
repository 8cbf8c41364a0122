// OpenLinkPort and the fallback after a port failure.
#include <cstring>

#include "link_env.h"
#include "serialio/krvncom.h"

namespace {

using linktest::Bytes;
using linktest::LinkEnv;
using namespace platform;

class LinkPort : public LinkEnv {};

TEST_F(LinkPort, OpensTheChosenPortWithItsQueuesAndFraming) {
    Start();
    WriteFile("MODEMS.INI", "[Devices]\nCOM3=memory:com3\n");
    // The device mapping is looked up through this path, so it has to point at the file just
    // written.
    std::strcpy(Link().modemsPath, (scratch_ / "MODEMS.INI").c_str());
    // Choice 109 is COM3, whose identifier is 2 because identifiers count from 0.
    ASSERT_TRUE(line::OpenLinkPort(109));
    EXPECT_EQ(Link().portState[0], 2) << "COM3's identifier in the first byte of the port state";
    EXPECT_FALSE(platform::testing::MemoryPortIsOpen(kLineName)) << "the port it had is closed";
    const Dcb dcb = DcbFromBytes(Link().portState);
    EXPECT_EQ(dcb.byteSize, 8);
    EXPECT_EQ(dcb.parity, 0);
    EXPECT_EQ(dcb.stopBits, 0);
    // Feeds more than the queue can hold: of 5000 bytes 4096 stay and 904 find no room.
    platform::testing::MemoryPortFeed("com3", Bytes(5000, 'q'));
    ComStat stat;
    GetCommError(2, &stat);
    EXPECT_EQ(stat.cbInQue, 4096) << "an input queue of 4096 bytes";
}

TEST_F(LinkPort, APortThatCannotBeOpenedDoesNothingLater) {
    Start();
    // The device is made unopenable before the attempt, so OpenLinkPort fails in the driver and
    // not in the mapping.
    platform::testing::MemoryPortSetOpenable("nowhere", false);
    WriteFile("MODEMS.INI", "[Devices]\nCOM2=memory:nowhere\n");
    std::strcpy(Link().modemsPath, (scratch_ / "MODEMS.INI").c_str());
    EXPECT_FALSE(line::OpenLinkPort(108));
    EXPECT_EQ(Link().portState[0], 0xFF);
    line::FallBackToNullModem();
    EXPECT_EQ(Link().portChoice, 107);
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
    // The identifier passed is 255, as the byte 0xFF is widened without a sign. Receiving and
    // sending must both return 0 for it.
    EXPECT_EQ(RECVCOM(static_cast<std::int16_t>(Link().portState[0]), window_), 0);
    EXPECT_EQ(SENDPACKET(3, Bytes{0xC0, 0x6C, 0x03}.data(), Link()), 0);
    EXPECT_TRUE(LineBytes().empty());
}

}  // namespace
