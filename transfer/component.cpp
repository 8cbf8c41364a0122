// Loading and calling the transfer component.
#include "transfer/component.h"

#include <filesystem>
#include <string>

#include "app/link_sign.h"
#include "app/shell.h"
#include "app/state.h"
#include "link/link.h"
#include "platform/module.h"
#include "transfer/error_details.h"
#include "platform/resources.h"
#include "resources/resources.h"

namespace transfer {

namespace {

constexpr app::ErrorCode kComponentMissing = 50;
constexpr app::ErrorCode kFirstResultCode = 51;   // -1 .. -4 give 51 .. 54
constexpr std::size_t kComponentNameChars = 128;

}  // namespace

std::string TransferComponent::Outcome(std::int16_t result, const char* file, const char* name) const {
    const std::string shown = name ? name : "";
    if (result == 0) {
        if (sending_) return "sent " + shown;
        // Where the file went: the target as a full path, for the user to find it.
        std::error_code error;
        const std::filesystem::path where = std::filesystem::absolute(file ? file : "", error);
        return "received " + shown + " into " + (error ? std::string(file ? file : "") : where.string());
    }
    static const char* const kWhy[] = {"cancelled here", "cancelled by the other side", "timed out",
                                       "a disk error"};
    const std::string why = result >= -4 && result <= -1 ? kWhy[-1 - result] : "failed";
    return std::string(sending_ ? "sending " : "receiving ") + shown + " stopped: " + why;
}

TransferComponent::TransferComponent(const char* entry, app::ErrorCode missingEntry)
    : sending_(std::string(entry) == "FT_Transmit") {
    std::string name;
    platform::LoadString(app::State().instance, resources::kTransferComponent, name, kComponentNameChars);
    // The platform's loader shows no box of its own for a missing library.
    module_ = platform::LoadLibrary(name);
    if (!module_) {
        app::ReportError(kComponentMissing, ComponentMissingDetail(platform::ComponentFile(name)));
        return;
    }
    entry_ = reinterpret_cast<TransferEntry>(platform::GetProcAddress(module_, entry));
    if (!entry_) {
        app::ReportError(missingEntry, EntryMissingDetail(platform::ComponentFile(name), entry));
        platform::FreeLibrary(module_);
        module_ = 0;
    }
}

TransferComponent::~TransferComponent() {
    if (module_) platform::FreeLibrary(module_);
}

std::int16_t TransferComponent::call(platform::Hwnd mainWindow, const char* file, const char* name) {
    line::LinkConfig& link = app::State().linkConfig;
    const int port = line::PortId(link);
    const bool ownPort = port != 0xFF;
    if (ownPort) line::MutePortNotifications(port);
    app::SetBusyCursor(true);
    // The link sign tells which file is on its way while the component has the port.
    app::State().transferFile = name ? name : "";
    app::State().transferSending = sending_;
    app::RefreshLinkSign();
    const std::int16_t result = entry_(&link, file, name, mainWindow);
    app::State().transferFile.clear();
    app::State().transferOutcome = Outcome(result, file, name);
    app::SetBusyCursor(false);
    // Notifications come back for the port only while it is still the link's port.
    if (ownPort && line::PortId(link) == port) line::ArmPortNotifications(port, mainWindow);
    return result;
}

void ReportTransferResult(std::int16_t result, const TransferSubject& subject) {
    if (result >= -4 && result <= -1)
        app::ReportError(static_cast<app::ErrorCode>(kFirstResultCode - 1 - result),
                         TransferResultDetail(result, subject));
}

}  // namespace transfer
