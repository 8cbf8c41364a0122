// The internet modem (platform/modem) as a comm device, in a library of its own
// that the comm layer loads when a port is first opened on a "modem:OPTIONS" device
// (src/comm_modem.cpp): Qt Network comes with it, so a program that never uses the
// internet modem does not load it at start. The program talks to the modem as to a
// Hayes modem on a serial port; its carrier-detect line follows the call.
#include <string>

#include "comm_device.h"
#include "modem/internet_modem.h"
#include "platform/clock.h"

namespace platform::detail {

namespace {

class ModemDevice final : public CommDevice {
public:
    explicit ModemDevice(modem::ModemOptions options)
        : modem_(std::make_unique<modem::InternetModem>(std::move(options), [] { return GetTickCount(); })) {
        modem_->setEvents({
            [this] {
                if (events_.bytesArrived) events_.bytesArrived();
            },
            [this](bool up) {
                if (events_.carrierChanged) events_.carrierChanged(up);
            },
        });
    }

    bool start(std::string& error) {
        modem::InternetModem::ListenFailure failure;
        if (modem_->start(failure)) return true;
        error = "the internet modem " + failure.text + "; change listen= under [Devices] in MODEMS.INI";
        if (failure.portInUse) error += " or end the program that holds that port";
        return false;
    }

    // The port's rate is the terminal side's: CONNECT reports it.
    bool apply(const LineSettings& settings) override {
        modem_->setTerminalRate(settings.rate);
        return true;
    }
    std::size_t pending() const override { return modem_->pendingForTerminal(); }
    std::size_t read(std::uint8_t* buffer, std::size_t max) override { return modem_->readForTerminal(buffer, max); }
    int write(const std::uint8_t* bytes, int count) override {
        modem_->fromTerminal(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)));
        return count;
    }
    std::size_t outputPending() const override { return modem_->unsentToNetwork(); }
    void discardInput() override { modem_->discardForTerminal(); }
    void discardOutput() override {}
    std::optional<bool> carrier() const override { return modem_->carrier(); }

private:
    std::unique_ptr<modem::InternetModem> modem_;
};

}  // namespace

}  // namespace platform::detail

// The library's one entry (src/comm_modem.cpp): the device for the options that
// follow "modem:", owned by the caller; nullptr, with a sentence for the user in
// error, for wrong options or a listening port that cannot be opened.
extern "C" platform::detail::CommDevice* KrvnOpenInternetModem(const std::string& options, std::string& error) {
    using namespace platform::detail;
    modem::ModemOptions parsed;
    if (!modem::ParseModemOptions(options, parsed, error)) {
        error = "the internet modem's settings are wrong: " + error + "; correct them under [Devices] in MODEMS.INI";
        return nullptr;
    }
    auto device = std::make_unique<ModemDevice>(std::move(parsed));
    if (!device->start(error)) return nullptr;
    return device.release();
}
