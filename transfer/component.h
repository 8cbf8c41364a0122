// The transfer component for one procedure: loaded at the start, its entry looked
// up, called with the port left to it, its result reported, unloaded at the end.
#pragma once

#include <cstdint>
#include <string>

#include "app/errors.h"
#include "link/link_config.h"
#include "platform/types.h"
#include "transfer/error_details.h"

namespace transfer {

// "FT_Transmit" and "FT_Receive" take the same arguments: the live link record, a
// file (the name to send, or the target path), a name and extension, the main window.
using TransferEntry = std::int16_t (*)(line::LinkConfig*, const char*, const char*, platform::Hwnd);

class TransferComponent {
public:
    // Loads the library named by string 20 and looks up entry. Reports 50 when the
    // library cannot be loaded, missingEntry when it lacks the entry.
    TransferComponent(const char* entry, app::ErrorCode missingEntry);
    ~TransferComponent();
    TransferComponent(const TransferComponent&) = delete;
    TransferComponent& operator=(const TransferComponent&) = delete;

    explicit operator bool() const { return entry_ != nullptr; }
    // Runs the entry under the busy cursor. The main window's receive handling is
    // muted meanwhile, so the transfer's bytes stay with the component.
    std::int16_t call(platform::Hwnd mainWindow, const char* file, const char* name);

private:
    // How a call ended, as the link sign says it: "sent NAME", "received NAME into
    // PATH", or what stopped it.
    std::string Outcome(std::int16_t result, const char* file, const char* name) const;

    platform::Hmodule module_ = 0;
    TransferEntry entry_ = nullptr;
    bool sending_ = false;
};

// Reports a component result: -1 to -4 as codes 51 to 54 with the file concerned,
// anything else not at all.
void ReportTransferResult(std::int16_t result, const TransferSubject& subject);

}  // namespace transfer
