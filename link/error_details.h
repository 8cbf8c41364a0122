// The second paragraph of the link's error boxes: which port and device the failure
// concerns, the system's reason when it gave one, and what to change next.
#pragma once

#include <cstdint>
#include <string>

namespace line {

// Where the box appears decides where the user goes next: from the main window to
// Communications > Modem Setup; inside that dialog, to its own port and speed lists.
enum class AdviceFrom { MainWindow, SetupDialog };

// Code 37: the port choice that would not open, from the platform's reason.
std::string PortOpenDetail(std::uint16_t portChoice, AdviceFrom where);
// Code 38: the link's open port refused its line settings.
std::string PortSettingsDetail(AdviceFrom where);
// Codes 39 and 66: the link's open port gives no notifications.
std::string PortNotificationsDetail(AdviceFrom where);
// Code 55: MODEMS.INI names a port that is none of COM1 to COM4.
std::string UndefinedPortDetail(const std::string& portNum);
// Codes 60 and 57: the phone-book component cannot be loaded, or lacks its entry.
std::string PhoneBookComponentDetail(const std::string& componentName, bool entryMissing);
// Codes 58, 59, 61 and 62: the phone book's data file could not be made, opened,
// written or read.
std::string PhoneBookFileDetail(const std::string& dataFile, bool writing);
// Codes 42 and 64: no result within the wait, over a cable or from a modem.
std::string NoAnswerDetail(int seconds, const std::string& number, bool answering);

}  // namespace line
