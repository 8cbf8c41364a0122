// Two internet-modem ports of the comm driver calling each other over loopback TCP,
// with the program's view of them: the bytes in the input queues, the event word and
// the carrier; and the callers and far sides that misbehave.
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "modem/tcp_line.h"
#include "platform/comm.h"
#include "support/platform_env.h"

namespace {

using namespace std::chrono_literals;

// Runs two modem ports of the comm driver against each other, or against plain sockets, over real
// loopback connections in real time. Open configures a port and leaves it quiet with echo off,
// Send writes to it, and Received moves its input queue into a text kept for each port. Waiting
// goes through Until, which handles pending messages between checks; a plain sleep lets nothing
// happen. Shows searches all the text since the last clear, so tests empty received before waiting
// for words that may have appeared earlier.
class TwoPorts : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::testing::UseRealClock();   // the sockets run in real time
    }
    void TearDown() override {
        // The ports are closed while their device settings still stand; only then are the settings
        // emptied and the platform torn down.
        for (int id : opened) platform::CloseComm(id);
        for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) platform::SetCommDevice(port, "");
        PlatformTest::TearDown();
    }

    // A port on the internet modem at 9600 bit/s, echo off; -1 when it did not open.
    int Open(const std::string& port, const std::string& options) {
        // The device has to be set before OpenComm, because opening is what puts these options to
        // use: wrong ones make it fail.
        platform::SetCommDevice(port, "modem:" + options);
        const int id = platform::OpenComm(port, 4096, 4096);
        if (id < 0) return id;
        opened.push_back(id);
        platform::Dcb dcb;
        dcb.id = static_cast<std::uint8_t>(id);
        // This rate is what the CONNECT lines report as 9600 throughout the tests.
        dcb.baudRate = platform::CBR_9600;
        platform::SetCommState(dcb);
        // Enables all events, so that the carrier changes are recorded for GetCommEventMask to
        // report.
        platform::SetCommEventMask(id, 0xFFFF);
        Send(id, "ATE0\r");
        EXPECT_TRUE(Until([&] { return Received(id).find("OK\r\n") != std::string::npos; })) << port;
        // Drops the echo and the OK of the set-up line, so a test starts with an empty text.
        received[id].clear();
        return id;
    }

    static void Send(int id, const std::string& text) { platform::WriteComm(id, text.data(), static_cast<int>(text.size())); }

    // Everything the port has received so far (read out of its input queue).
    std::string& Received(int id) {
        char buffer[4096];
        // ReadComm takes bytes out of the queue, so they are appended to what was read before. The
        // loop ends at zero or at a negative error result.
        for (int n; (n = platform::ReadComm(id, buffer, sizeof buffer)) > 0;) received[id].append(buffer, n);
        return received[id];
    }

    // The condition is checked before any message is handled, so one that already holds returns
    // true at once. Otherwise messages are handled about once a millisecond until it holds or the
    // limit passes.
    static bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::testing::ProcessPendingMessages();
            QThread::msleep(1);
        }
        return true;
    }

    // Lets the sockets and the modems run for a while.
    static void Pump(std::chrono::milliseconds span) {
        // The condition never holds, so this runs for the full span; tests use it to show that
        // something does not arrive.
        Until([] { return false; }, span);
    }

    bool Shows(int id, const std::string& text, std::chrono::milliseconds limit = 5s) {
        return Until([&] { return Received(id).find(text) != std::string::npos; }, limit);
    }

    // A free loopback port (taken and given back).
    static std::uint16_t FreePort() {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. It has to be read before the probe goes out
        // of scope, which closes it again.
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Port A (COM1) dials port B (COM2), which answers on its first ring.
    void Call(int& a, int& b, std::uint16_t& port) {
        port = FreePort();
        // B is opened first so that it is already listening when A dials. The ids and the port are
        // handed back by reference because the ASSERT macros need a function that returns void.
        b = Open("COM2", "listen=127.0.0.1:" + std::to_string(port));
        a = Open("COM1", "");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        Send(b, "ATS0=1\r");
        ASSERT_TRUE(Shows(b, "OK\r\n"));
        Send(a, "ATDT127*0*0*1#" + std::to_string(port) + "\r");
        ASSERT_TRUE(Shows(a, "\r\nCONNECT 9600\r\n"));
        ASSERT_TRUE(Shows(b, "\r\nCONNECT 9600\r\n"));
        // Clears the CONNECT lines, so the caller sees only what the call itself brings.
        received[a].clear();
        received[b].clear();
    }

    std::vector<int> opened;
    // Keyed by port id; holds what Received has read and no test has cleared yet.
    std::map<int, std::string> received;
};

TEST_F(TwoPorts, CallDataEscapeAndHangUpAsTheProgramSeesThem) {
    int a = -1, b = -1;
    {
        const std::uint16_t port = FreePort();
        // Set up by hand rather than with Call, because B must ring here and wait for ATA instead
        // of answering by itself.
        b = Open("COM2", "listen=127.0.0.1:" + std::to_string(port));
        a = Open("COM1", "");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        Send(a, "ATS12=5\r");   // a guard time of 100 ms
        ASSERT_TRUE(Shows(a, "OK\r\n"));
        received[a].clear();
        EXPECT_EQ(platform::GetCommCarrier(a), 0);
        // Reading the event word also clears it, so the check after CONNECT sees only what the
        // call caused.
        platform::GetCommEventMask(a, 0xFFFF);
        platform::GetCommEventMask(b, 0xFFFF);
        Send(a, "ATDT127*0*0*1#" + std::to_string(port) + "\r");
        ASSERT_TRUE(Shows(b, "\r\nRING\r\n\r\nNMBR = 127.0.0.1\r\n"));
        EXPECT_EQ(Received(a), "") << "no CONNECT before the far modem answered";
        Send(b, "ATA\r");
        ASSERT_TRUE(Shows(a, "\r\nCONNECT 9600\r\n"));
        ASSERT_TRUE(Shows(b, "\r\nCONNECT 9600\r\n"));
    }
    for (int id : {a, b}) {
        EXPECT_EQ(platform::GetCommCarrier(id), 1);
        EXPECT_EQ(platform::GetCommEventMask(id, 0xFFFF) & (platform::EV_RLSD | platform::EV_RLSDS),
                  platform::EV_RLSD)
            << "the rise, without the state bit of a loss";
        received[id].clear();
    }

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    Send(a, all);
    // The two directions carry different amounts, 256 and 512 bytes, so a port that got its own
    // data back would be noticed.
    Send(b, all + all);
    EXPECT_TRUE(Until([&] { return Received(b) == all && Received(a) == all + all; })) << "8-bit clean both ways";

    // The escape with its guard times, then hang-up.
    received[a].clear();
    received[b].clear();
    // Silence of 150 ms covers the guard time of 100 ms before the escape. The one after it passes
    // while Shows waits for OK.
    QThread::msleep(150);
    Send(a, "+++");
    ASSERT_TRUE(Shows(a, "\r\nOK\r\n"));
    EXPECT_EQ(platform::GetCommCarrier(a), 1) << "the call is kept";
    Send(a, "ATH0\r");
    ASSERT_TRUE(Shows(b, "\r\nNO CARRIER\r\n"));
    // One OK is for the escape and one for ATH0. The side that hangs up gets no NO CARRIER.
    EXPECT_EQ(Received(a), "\r\nOK\r\n\r\nOK\r\n");
    EXPECT_EQ(platform::GetCommCarrier(a), 0);
    EXPECT_EQ(platform::GetCommCarrier(b), 0) << "NO CARRIER came with the carrier's fall, in the same turn";
    // The rise was cleared by the earlier read, so these bits belong to the fall, which sets the
    // state bit as well.
    EXPECT_EQ(platform::GetCommEventMask(b, 0xFFFF) & (platform::EV_RLSD | platform::EV_RLSDS),
              platform::EV_RLSD | platform::EV_RLSDS);
    EXPECT_NE(Received(b).find("+++"), std::string::npos) << "the escape characters went across as data";
}

TEST_F(TwoPorts, BackOnlineAfterTheEscapeWithWhatCameMeanwhile) {
    int a = -1, b = -1;
    std::uint16_t port = 0;
    Call(a, b, port);
    // Call leaves S12 at its factory value, a guard time of 1 s, so the silence has to be longer
    // than in the test above.
    QThread::msleep(1100);
    Send(a, "+++");
    ASSERT_TRUE(Shows(a, "\r\nOK\r\n", 3s));
    Send(b, "while you were away");
    // Gives the text time to cross; without this the check below would pass simply because nothing
    // had arrived yet.
    Pump(100ms);
    EXPECT_EQ(Received(a), "\r\nOK\r\n") << "held while in command mode";
    Send(a, "ATO\r");
    // The held text must follow the CONNECT line directly, with nothing lost or put in between.
    EXPECT_TRUE(Shows(a, "\r\nCONNECT 9600\r\nwhile you were away"));
}

// Dial outcomes: a name that does not resolve, a port nobody listens on, a far modem
// that never answers, a far modem in a call, a caller not on the allow list.
TEST_F(TwoPorts, DialOutcomes) {
    const int a = Open("COM1", "");
    ASSERT_GE(a, 0);
    // Names under .invalid are reserved and never resolve, so this does not depend on the network.
    Send(a, "ATDTnowhere.invalid\r");
    EXPECT_TRUE(Shows(a, "\r\nNO DIALTONE\r\n"));
    // FreePort has given the port back and nobody listens there, so the connection is refused,
    // which shows as BUSY.
    Send(a, "ATDT127.0.0.1:" + std::to_string(FreePort()) + "\r");
    EXPECT_TRUE(Shows(a, "\r\nBUSY\r\n"));

    const std::uint16_t silent = FreePort();
    const int b = Open("COM2", "listen=127.0.0.1:" + std::to_string(silent));
    ASSERT_GE(b, 0);
    // S7=1 shortens the wait to one second. B has S0 at 0 and is sent no ATA, so it rings without
    // answering.
    Send(a, "ATS7=1DT127.0.0.1:" + std::to_string(silent) + "\r");
    EXPECT_TRUE(Shows(b, "RING"));
    EXPECT_TRUE(Shows(a, "\r\nNO ANSWER\r\n", 3s));
    received[b].clear();
    // Longer than the ring period of 3 s, so a port that was still ringing would show it.
    Pump(3200ms);
    EXPECT_EQ(Received(b), "") << "the far side stops ringing when the caller gives up";

    platform::CloseComm(b);
    const std::uint16_t guarded = FreePort();
    ASSERT_GE(Open("COM2", "allow=192.0.2.0/24 listen=127.0.0.1:" + std::to_string(guarded)), 0);
    Send(a, "ATDT127.0.0.1:" + std::to_string(guarded) + "\r");
    EXPECT_TRUE(Shows(a, "\r\nBUSY\r\n"));
    EXPECT_EQ(Received(opened.back()), "") << "a caller who may not call does not ring";
}

// Callers from outside: one that sends garbage before the answer, one that floods,
// a second caller during a call, and a far side that is no modem.
TEST_F(TwoPorts, CallersThatMisbehave) {
    int a = -1, b = -1;
    std::uint16_t port = 0;
    Call(a, b, port);

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    std::string seen;
    EXPECT_TRUE(Until([&] {
        // Read before the state is checked, so a marker that arrives together with the disconnect
        // is still picked up.
        seen += second.readAll().toStdString();
        return second.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(seen, modem::kBusyMarker) << "the second caller is told the line is busy";
    Send(a, "still here");
    EXPECT_TRUE(Shows(b, "still here")) << "the call goes on";
    EXPECT_EQ(platform::GetCommCarrier(b), 1);
    platform::CloseComm(a);   // the caller goes away
    ASSERT_TRUE(Shows(b, "\r\nNO CARRIER\r\n"));
    // Call switched automatic answering on. It goes off here so that the next callers ring and
    // stay unanswered until ATA is typed.
    Send(b, "ATS0=0\r");
    ASSERT_TRUE(Shows(b, "NO CARRIER\r\n\r\nOK\r\n"));

    // Garbage before the answer is the call's first data once answered.
    received[b].clear();
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Until([&] { return garbage.state() == QAbstractSocket::ConnectedState; }));
    garbage.write("\xC0\x01junk\xFF");
    ASSERT_TRUE(Shows(b, "RING"));
    Send(b, "ATA\r");
    // The early bytes are kept and come straight after the CONNECT line, unchanged even where they
    // are not text.
    EXPECT_TRUE(Shows(b, "CONNECT 9600\r\n\xC0\x01junk\xFF"));
    std::string greeting;
    EXPECT_TRUE(Until([&] {
        greeting += garbage.readAll().toStdString();
        // An exact comparison: the answering port sends its greeting and nothing else.
        return greeting == modem::kAnswerGreeting;
    }));
    garbage.abort();
    ASSERT_TRUE(Shows(b, "\r\nNO CARRIER\r\n")) << "a caller that dies ends the call";

    // A flood before the answer: the caller is cut off and the modem takes the next one.
    received[b].clear();
    QTcpSocket flood;
    flood.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Until([&] { return flood.state() == QAbstractSocket::ConnectedState; }));
    // One mebibyte, 1,048,576 bytes, which is more than the modem will keep for a caller it has
    // not answered.
    const QByteArray lot(1 << 20, 'x');
    flood.write(lot);
    EXPECT_TRUE(Until([&] { return flood.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(Received(b).find("x"), std::string::npos) << "nothing of the flood reached the terminal";
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    // The check above has emptied the queue, so this drops the ring of the flooding caller, and
    // the RING awaited next must come from the new one.
    received[b].clear();
    EXPECT_TRUE(Shows(b, "RING")) << "idle again";
    next.abort();
}

TEST_F(TwoPorts, FarSideThatIsNoModem) {
    QTcpServer notAModem;
    ASSERT_TRUE(notAModem.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&notAModem, &QTcpServer::newConnection, [&] {
        // The connection itself succeeds, but the far side sends another protocol's banner. The
        // dialling modem must judge by the greeting it gets and report NO CARRIER instead of
        // CONNECT.
        notAModem.nextPendingConnection()->write("SSH-2.0-OpenSSH_9.2\r\n");
    });
    const int a = Open("COM1", "");
    Send(a, "ATDT127.0.0.1:" + std::to_string(notAModem.serverPort()) + "\r");
    EXPECT_TRUE(Shows(a, "\r\nNO CARRIER\r\n"));
    EXPECT_EQ(platform::GetCommCarrier(a), 0);
}

TEST_F(TwoPorts, PortsThatCannotOpenSayWhy) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const std::string port = std::to_string(holder.serverPort());
    // Asks anew at each use, so it gives the reason for the latest attempt to open COM3.
    const auto why = [] { return platform::LastCommOpenError("COM3"); };
    EXPECT_LT(Open("COM3", "listen=" + port), 0);
    EXPECT_EQ(why().kind, platform::CommOpenFailure::DeviceRefused);
    EXPECT_EQ(why().systemReason, "the internet modem cannot listen on 0.0.0.0:" + port +
                                      " (address already in use); change listen= under [Devices] in MODEMS.INI or "
                                      "end the program that holds that port");

    EXPECT_LT(Open("COM3", "lisen=6400"), 0);
    EXPECT_EQ(why().systemReason,
              "the internet modem's settings are wrong: \"lisen=6400\" is no setting of the internet modem "
              "(it knows listen=[ADDR:]PORT, allow=ADDR[/BITS],... and directory=PATH); correct them under "
              "[Devices] in MODEMS.INI");
    // 300 does not fit in one part of an IPv4 address, which ends at 255.
    EXPECT_LT(Open("COM3", "allow=300.1.2.3"), 0);
    EXPECT_NE(why().systemReason.find("\"300.1.2.3\", which is no address or network"), std::string::npos);
    // Dialling accepts host names, but listen= takes only a numeric address.
    EXPECT_LT(Open("COM3", "listen=example.org:80"), 0);
    EXPECT_NE(why().systemReason.find("listen=example.org:80 is no address and port"), std::string::npos);

    EXPECT_GE(Open("COM3", ""), 0);
    EXPECT_EQ(why().kind, platform::CommOpenFailure::None) << "a success leaves no reason behind";
}

}  // namespace
