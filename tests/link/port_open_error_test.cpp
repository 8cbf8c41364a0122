// A port that does not open: ErrorCode 37 with the comm driver's reason beneath it
// (the internet modem's listening port held by another program), so that the user
// knows what to change.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link_env.h"

namespace {

using linktest::LinkEnv;

class PortOpenError : public LinkEnv {};

TEST_F(PortOpenError, TheDevicesReasonFollowsErrorCode37) {
    // Another program holds a loopback port.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t size = sizeof at;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&at), &size);
    const std::string port = std::to_string(ntohs(at.sin_port));

    WriteFile("MODEMS.INI", "[Devices]\nCOM2=modem: listen=127.0.0.1:" + port +
                                "\n[Ports]\nPortNum=COM2\n[Modems]\nDefault Modem=Internet Modem\n"
                                "Default Init=AT&FE0V1X4\nDefault Suffix=S0=1\n");
    Start();
    ::close(holder);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Error Opening Communications Port");
    EXPECT_EQ(Boxes()[0].detail.rfind("COM2: the internet modem cannot listen on 127.0.0.1:" + port +
                                          " (address already in use); change listen= under [Devices] in MODEMS.INI or "
                                          "end the program that holds that port.",
                                      0),
              0u)
        << Boxes()[0].detail;
    EXPECT_EQ(Link().portState[0], 0xFF);
    EXPECT_EQ(std::string(Link().modemName), "Null Modem");
}

}  // namespace
