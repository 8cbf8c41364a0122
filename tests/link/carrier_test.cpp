// The carrier of a modem link: it rises with CONNECT, which must not end the call
// just made; only its fall ends the link. A line that reports no carrier state keeps
// the event's meaning.
#include "link_env.h"

namespace {

using linktest::LinkEnv;
using linktest::Text;
using namespace platform;

class Carrier : public LinkEnv {
protected:
    // A Hayes modem on COM1 that answers its initialisation at start.
    void SetUp() override {
        LinkEnv::SetUp();
        WriteFile("MODEMS.INI", std::string("[Devices]\nCOM1=memory:") + apptest::kLine +
                                    "\n[Ports]\nPortNum=COM1\nPortSet=2400\n"
                                    "[Modems]\nDefault Modem=Hayes\nDefault Init=ATZ\nDefault Prefix=ATDT\n");
        platform::testing::MemoryPortFeed(kLineName, Text("ATZ\r\r\nOK\r\n"));
        Start();
        LineBytes();
    }
    static bool ShowedRemoteHangUp() {
        for (const auto& d : platform::testing::ShownDialogs())
            for (const auto& t : d.staticTexts)
                if (t == "Remote Hanging Up Call") return true;
        return false;
    }
};

TEST_F(Carrier, RisingWithConnectKeepsTheCallJustMade) {
    // The modem reports the connection, and the rise of its carrier is reported just
    // after the dialling dialog took the report.
    platform::testing::QueueDialogAction(68, [this](Hwnd) {
        platform::testing::MemoryPortFeed(kLineName, Text("CONNECT 2400\r\n"));
        Seconds(1);
        platform::testing::MemoryPortSetCarrier(kLineName, true);
    });
    platform::testing::QueueDialogAction(69, [](Hwnd keypad) {
        SetDlgItemText(keypad, 106, "127*0*0*1");
        SendMessage(keypad, WM_COMMAND, 129, MAKELONG(0, BN_CLICKED));
    });
    Command(84);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, 1);
    EXPECT_FALSE(ShowedRemoteHangUp());

    platform::testing::MemoryPortSetCarrier(kLineName, false);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, 0) << "the fall ends it";
    EXPECT_TRUE(ShowedRemoteHangUp());
}

struct EventCase {
    const char* what;
    std::optional<bool> carrier;   // the line's state after the event; none: not reported
    std::uint16_t events;
    bool ends;
};

class CarrierEvent : public Carrier, public ::testing::WithParamInterface<EventCase> {};

TEST_P(CarrierEvent, EndsTheLinkOrNotByTheLinesState) {
    const EventCase& c = GetParam();
    if (c.carrier) {
        platform::testing::MemoryPortSetCarrier(kLineName, *c.carrier);
        platform::testing::ProcessPendingMessages();
    }
    Link().connected = 1;
    platform::testing::MemoryPortRaiseEvent(kLineName, c.events);
    platform::testing::ProcessPendingMessages();
    EXPECT_EQ(Link().connected, c.ends ? 0 : 1);
    EXPECT_EQ(ShowedRemoteHangUp(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarrierEvent,
                         ::testing::Values(EventCase{"Rose", true, EV_RLSD, false},
                                           EventCase{"Fell", false, EV_RLSD | EV_RLSDS, true},
                                           EventCase{"NotReportedChanged", std::nullopt, EV_RLSD, true},
                                           EventCase{"NotReportedLost", std::nullopt, EV_RLSD | EV_RLSDS, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
