// Texts of the link's error details, built from the link's port, its device mapping
// and the platform's reason for a failed open.
#include "link/error_details.h"

#include "link/link_internal.h"
#include "platform/comm.h"
#include "platform/files.h"
#include "platform/module.h"

namespace line {

namespace {

// The clause starts in lower case and ends with its own full stop, so callers put it last, after
// "or " or "; ". For "port" inside the setup dialog it reads "choose another port in this dialog."
std::string NextStep(AdviceFrom where, const char* what) {
    if (where == AdviceFrom::SetupDialog) return std::string("choose another ") + what + " in this dialog.";
    return std::string("set the ") + what + " in Communications > Modem Setup.";
}

// Touches only an ASCII lower-case first letter: "the port" becomes "The port", while "COM1 (the
// device ...)" and an empty text come back unchanged.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The leading space belongs to the result. Callers can therefore join it straight onto a word, and
// an empty reason leaves neither a stray space nor empty brackets.
std::string InParentheses(const std::string& reason) { return reason.empty() ? std::string() : " (" + reason + ")"; }

// modemsPath is empty when the file was not found; the bare file name then stands in for the full
// path.
std::string DevicesSection() {
    const std::string path = Text(Link().modemsPath);
    return "the [Devices] section of " + (path.empty() ? std::string("MODEMS.INI") : path);
}

// "COM1 (the device /dev/ttyS0)" for the link's open port; "the port" when none is known.
std::string LinkPortNamed() {
    const std::string name = PortName(Link().portChoice);
    if (name.empty()) return "the port";
    return name + " (the device " + platform::GetCommDevice(name) + ")";
}

}  // namespace

// Every answer has the same build: what the port is, what went wrong with the system's reason if
// there is one, and a remedy that ends in the NextStep clause. That clause brings the final full
// stop, so nothing may be appended after it.
std::string PortOpenDetail(std::uint16_t portChoice, AdviceFrom where) {
    const std::string name = PortName(portChoice);
    // PortName gives an empty text for any choice outside 107 to 110. This must be settled first,
    // because the failure record and the device mapping are both looked up by that name.
    if (name.empty()) return "No port is chosen; " + NextStep(where, "port");
    const platform::CommOpenError why = platform::LastCommOpenError(name);
    // The device recorded with the failure takes precedence; the current mapping is asked only
    // when the record names none.
    const std::string device = why.device.empty() ? platform::GetCommDevice(name) : why.device;
    const std::string is = name + " is the device " + device;
    const std::string reason = InParentheses(why.systemReason);
    const std::string port = NextStep(where, "port");
    using F = platform::CommOpenFailure;
    switch (why.kind) {
        case F::PermissionDenied:
            return is + ", which this user may not open" + reason +
                   ". Add yourself to the dialout group (sudo adduser $USER dialout, then log in again), or " + port;
        case F::NoSuchDevice:
            return is + ", which does not exist" + reason + ". Plug the adapter in, point " + name +
                   " at another device in " + DevicesSection() + ", or " + port;
        case F::InUse:
        case F::AlreadyOpen:
            return is + ", which another program holds open" + reason + ". Close that program, or " + port;
        // Here the reason is the sentence itself, so it goes in without brackets and without the
        // "is the device" opening used by the other cases.
        case F::DeviceRefused:   // the internet modem says what to change in its own words
            return name + ": " + why.systemReason + ". Or " + port;
        case F::NotSerial:
            return is + ", which is not a serial device" + reason + ". Point " + name + " at a serial device in " +
                   DevicesSection() + ", or " + port;
        // Also catches failure kinds that have no case of their own, so every kind yields a text.
        default:
            return is + ", which could not be opened" + reason + ". Check the device, or " + port;
    }
}

// Describes the settings held in the link record, not ones read back from the device. The port
// must therefore still be recorded in Link() when this is called.
std::string PortSettingsDetail(AdviceFrom where) {
    const platform::Dcb dcb = platform::DcbFromBytes(Link().portState);
    // The control block holds a speed code, which need not equal the rate in bit/s. A result of 0
    // means that no rate can be named, and the text falls back to "the chosen speed".
    const std::uint32_t rate = platform::BaudRateOf(dcb.baudRate);
    const std::string speed = rate ? std::to_string(rate) + " bit/s" : std::string("the chosen speed");
    // The framing is fixed wording, not taken from dcb; a change to the data bits, parity or stop
    // bits used by the link has to be made here too. Both helper texts begin sentences here, hence
    // the capitals.
    return Capitalised(LinkPortNamed()) + " did not take " + speed +
           " with 8 data bits, no parity and one stop bit. " + Capitalised(NextStep(where, "speed"));
}

std::string PortNotificationsDetail(AdviceFrom where) {
    return "The program could not watch " + LinkPortNamed() +
           " for incoming bytes. Check that the device is still there, then " + NextStep(where, "port");
}

// Takes no AdviceFrom: the advice always names the menu path. portNum is quoted as passed in, so
// the user can find that same text in the file.
std::string UndefinedPortDetail(const std::string& portNum) {
    const std::string path = Text(Link().modemsPath);
    return (path.empty() ? std::string("MODEMS.INI") : path) + " names the port \"" + portNum +
           "\"; the ports are COM1 to COM4. Set the port in Communications > Modem Setup.";
}

// PickFromPhoneBook passes false when the library did not load and true when it loaded but has no
// Dialdir. The two cases differ only in the middle of the sentence.
std::string PhoneBookComponentDetail(const std::string& componentName, bool entryMissing) {
    const std::string file = platform::ComponentFile(componentName);
    return "The phone book component " + file +
           (entryMissing ? " lacks its entry Dialdir." : " was not found or could not be loaded.") +
           " Install PC Corvane again; meanwhile type the number on the keypad.";
}

std::string PhoneBookFileDetail(const std::string& dataFile, bool writing) {
    // A name without any slash is shown under the current directory: "book.dat" in "/home/u"
    // becomes "/home/u/book.dat". A name that holds a slash is shown as it stands, even when it is
    // relative.
    const std::string path = dataFile.find('/') != std::string::npos
                                 ? dataFile
                                 : platform::GetCurrentDirectory() + "/" + dataFile;
    // PickFromPhoneBook sets writing for codes 58 and 61; codes 59 and 62 get the reading text
    // below.
    if (writing)
        return "The phone book " + path + " could not be written. Check that its folder may be written and that the "
                                          "disk has room.";
    return "The phone book " + path +
           " could not be read: it may be closed to this user or of another version. Move it away to start a new "
           "phone book; meanwhile type the number on the keypad.";
}

std::string NoAnswerDetail(int seconds, const std::string& number, bool answering) {
    const std::string within = " within " + std::to_string(seconds) + " seconds";
    // The cable case comes first because the later texts speak of a modem and a telephone number,
    // which a cable link does not have.
    if (IsCableLink()) {
        return "No answer from the other side on " + LinkPortNamed() + within +
               ". Check that the cable is joined and that PC Corvane runs on the other machine with the same speed" +
               (answering ? "." : ", then dial again.");
    }
    // An answering side did not choose the number, so number is ignored here and the advice is to
    // wait, not to dial again.
    if (answering)
        return "The modem on " + LinkPortNamed() + " reported no connection" + within +
               " of the call. The caller may have given up; wait for the next call.";
    return "The modem on " + LinkPortNamed() + " reported no connection" + within + " of dialling " +
           (number.empty() ? std::string("the number") : number) +
           ". Check the number, that the modem is switched on and joined to the telephone line, then dial again.";
}

}  // namespace line
