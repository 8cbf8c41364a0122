// Termios devices (serial ports, USB adapters, pseudo-terminals) through QSerialPort.
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <poll.h>

#include "comm_device.h"
#include "platform/comm.h"

namespace platform::detail {

namespace {

constexpr int kCarrierPollMs = 100;

class SerialDevice final : public CommDevice {
public:
    explicit SerialDevice(const std::string& path) : path_(QString::fromStdString(path)) { port_.setPortName(path_); }

    bool open() {
        if (!port_.open(QIODevice::ReadWrite)) return false;
        port_.setReadBufferSize(0);   // unbounded: bytes beyond the driver's queue wait here
        port_.setFlowControl(QSerialPort::NoFlowControl);
        QObject::connect(&port_, &QSerialPort::readyRead, [this] { Notify(events_.bytesArrived); });
        QObject::connect(&port_, &QSerialPort::bytesWritten, [this](qint64) { Notify(events_.outputDrained); });
        QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) { OnError(e); });
        StartCarrierWatch();
        return true;
    }

    // Why open() failed: QSerialPort says "permission" both for a device the user may
    // not use and for one that another program holds; the file's own rights tell them apart.
    CommOpenError openFailure() const {
        CommOpenError why;
        why.systemReason = port_.errorString().toStdString();
        const QFileInfo file(path_);
        switch (port_.error()) {
            case QSerialPort::DeviceNotFoundError: why.kind = CommOpenFailure::NoSuchDevice; break;
            case QSerialPort::PermissionError:
                why.kind = file.isReadable() && file.isWritable() ? CommOpenFailure::InUse
                                                                  : CommOpenFailure::PermissionDenied;
                break;
            default:
                if (!file.exists()) why.kind = CommOpenFailure::NoSuchDevice;
                else if (!file.isReadable() || !file.isWritable()) why.kind = CommOpenFailure::PermissionDenied;
                else if (file.isFile() || file.isDir()) why.kind = CommOpenFailure::NotSerial;
                else why.kind = CommOpenFailure::Other;
                break;
        }
        return why;
    }

    bool apply(const LineSettings& s) override {
        if (!port_.isOpen()) return false;
        const auto dataBits = static_cast<QSerialPort::DataBits>(s.dataBits);
        static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                      QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                      QSerialPort::SpaceParity};
        static const QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                      QSerialPort::TwoStop};
        bool ok = port_.setBaudRate(static_cast<qint32>(s.rate));
        ok = port_.setDataBits(dataBits) && ok;
        ok = port_.setParity(kParity[s.parity]) && ok;
        ok = port_.setStopBits(kStop[s.stopBits]) && ok;
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // A pseudo-terminal takes any setting; a real device may refuse one.
        port_.clearError();
        return ok;
    }

    std::size_t pending() const override {
        return port_.isOpen() ? static_cast<std::size_t>(port_.bytesAvailable()) : 0;
    }

    std::size_t read(std::uint8_t* buffer, std::size_t max) override {
        if (!port_.isOpen()) return 0;
        const qint64 got = port_.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(max));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

    int write(const std::uint8_t* bytes, int count) override {
        if (!port_.isOpen()) return -1;
        const qint64 queued = port_.write(reinterpret_cast<const char*>(bytes), count);
        if (queued < 0) return -1;
        // As much as the device takes now, without blocking. A device whose queue is
        // full (a slow line) takes the rest when it has room again: a write tried
        // before then would fail, and the toolkit reports that as a device gone.
        if (HasRoom()) port_.flush();
        return static_cast<int>(queued);
    }

    std::size_t outputPending() const override {
        return port_.isOpen() ? static_cast<std::size_t>(port_.bytesToWrite()) : 0;
    }

    void discardInput() override {
        if (!port_.isOpen()) return;
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }

    void discardOutput() override {
        if (port_.isOpen()) port_.clear(QSerialPort::Output);
    }

    std::optional<bool> carrier() const override { return carrier_; }

private:
    bool HasRoom() {
        pollfd p{static_cast<int>(port_.handle()), POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    }

    static void Notify(const std::function<void()>& f) {
        if (f) f();
    }

    void StartCarrierWatch() {
        carrier_ = ReadCarrier();
        if (!carrier_) return;   // a pseudo-terminal has no carrier-detect line
        carrierTimer_.setInterval(kCarrierPollMs);
        QObject::connect(&carrierTimer_, &QTimer::timeout, [this] {
            const auto now = ReadCarrier();
            if (!now) {
                carrierTimer_.stop();
                return;
            }
            if (*now != *carrier_) {
                carrier_ = now;
                if (events_.carrierChanged) events_.carrierChanged(*now);
            }
        });
        carrierTimer_.start();
    }

    std::optional<bool> ReadCarrier() {
        const auto pins = port_.pinoutSignals();
        if (port_.error() != QSerialPort::NoError) {
            port_.clearError();
            return std::nullopt;
        }
        return (pins & QSerialPort::DataCarrierDetectSignal) != 0;
    }

    void OnError(QSerialPort::SerialPortError error) {
        switch (error) {
            case QSerialPort::NoError:   // what clearError() itself reports
                return;
            case QSerialPort::UnsupportedOperationError:
            case QSerialPort::TimeoutError:
                port_.clearError();
                return;
            case QSerialPort::ResourceError:
            case QSerialPort::ReadError:
                // The device went away (an adapter pulled, the far end of a
                // pseudo-terminal closed: every read fails from now on). The line is
                // lost as when a carrier drops.
                port_.clearError();
                carrierTimer_.stop();
                port_.close();
                if (events_.carrierChanged) events_.carrierChanged(false);
                return;
            default:
                port_.clearError();
                if (events_.lineError) events_.lineError(CE_OVERRUN);
                return;
        }
    }

    QString path_;
    QSerialPort port_;
    QTimer carrierTimer_;
    std::optional<bool> carrier_;
};

}  // namespace

std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& path, CommOpenError& why) {
    auto device = std::make_unique<SerialDevice>(path);
    if (!device->open()) {
        why = device->openFailure();
        return nullptr;
    }
    return device;
}

}  // namespace platform::detail
