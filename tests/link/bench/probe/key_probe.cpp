// One fresh process of the key-to-packet benchmark (key_packet_bench.cpp): F4 pressed
// in the program, or in a bare Qt window that writes the same 5 bytes on F4, each
// time until the bytes are read at the far end of the pseudo-terminal; prints
// "first_ms=... next_ms=..." (the first press, and the median of the later ones).
//
//   key_probe ours PRS FAR PRESSES    the program, its COM1 set up by MODEMS.INI here
//   key_probe qt DEVICE FAR PRESSES   QSerialPort on DEVICE at 9600 bit/s
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSerialPort>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/state.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

int OpenFarEnd(const char* path) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCIOFLUSH);
    return fd;
}

// Reads the far end until count bytes came (or 2 s passed).
bool ReadBytes(int fd, int count) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    std::uint8_t buffer[64];
    while (count > 0 && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) count -= static_cast<int>(n);
    }
    return count <= 0;
}

// Times presses of press(), each until 5 bytes reach the far end; between presses
// the event loop runs as it would while the user reads the slide.
int TimePresses(int far, int presses, const std::function<void()>& press, const std::function<void()>& idle) {
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
        idle();
        const auto start = Clock::now();
        press();
        if (!ReadBytes(far, 5)) return 1;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double first = times.front();
    std::vector<double> later(times.begin() + 1, times.end());
    std::sort(later.begin(), later.end());
    std::printf("first_ms=%.4f next_ms=%.4f\n", first, later.empty() ? first : later[later.size() / 2]);
    return 0;
}

int Ours(int argc, char** argv) {
    int qtArgc = 1;
    platform::InitPlatform(qtArgc, argv);
    resources::RegisterAll();
    platform::testing::EnableModalSeam(true);
    app::RegisterWindowClasses(1);
    const platform::Hwnd window = app::CreateMainWindow(1, platform::SW_SHOWNORMAL);
    platform::testing::QueueFileDialogAnswer(std::string(argv[2]), 1);
    platform::SendMessage(window, platform::WM_COMMAND, 18, 0);
    platform::testing::ProcessPendingMessages();
    if (!app::State().presentation.isOpen()) return 1;
    app::State().linkConfig.connected = 1;
    const int far = OpenFarEnd(argv[3]);
    if (far < 0 || argc < 5) return 1;
    return TimePresses(
        far, std::atoi(argv[4]), [&] { platform::testing::KeyStroke(window, platform::VK_F4); },
        [] { platform::testing::ProcessPendingMessages(); });
}

// The anchor: a window that writes the packet when F4 is released.
class PacketWindow : public QWidget {
public:
    explicit PacketWindow(QSerialPort& port) : port_(port) {}

protected:
    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_F4) return;
        static const char packet[] = {'\xC0', '\x0C', '\x05', '\x01', '1'};
        port_.write(packet, sizeof packet);
        port_.flush();
    }

private:
    QSerialPort& port_;
};

int BareQt(int argc, char** argv) {
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QSerialPort port(QString::fromLocal8Bit(argv[2]));
    if (!port.open(QIODevice::ReadWrite) || !port.setBaudRate(9600)) return 1;
    PacketWindow window(port);
    window.resize(320, 210);
    window.show();
    QApplication::processEvents();
    const int far = OpenFarEnd(argv[3]);
    if (far < 0 || argc < 5) return 1;
    return TimePresses(
        far, std::atoi(argv[4]),
        [&] {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(type, Qt::Key_F4, Qt::NoModifier);
                QApplication::sendEvent(&window, &e);
            }
        },
        [] { QApplication::processEvents(); });
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 5) return 2;
    const std::string mode = argv[1];
    if (mode == "ours") return Ours(argc, argv);
    if (mode == "qt") return BareQt(argc, argv);
    return 2;
}
