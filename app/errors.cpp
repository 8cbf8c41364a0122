// The error table and ReportError: one fixed text per code, shown in a stop-icon box.
#include "app/errors.h"

#include <array>

#include "platform/window.h"

namespace app {
namespace {

// Indexed by code. Codes 29 and 30 are reserved and have no text; every other code
// keeps its number even where nothing reports it any more.
constexpr std::array<std::string_view, 67> kErrorTexts = {
    "Error Loading Presentation File - Not Loaded",             // 0
    "Error Loading .BMP File - Not Loaded",                     // 1
    "Error Loading .PCX File - Not Loaded",                     // 2
    "Presentation File Was Not Found",                          // 3
    "Error Opening Presentation File",                          // 4
    "Error Reading Presentation File",                          // 5
    "Error Closing Presentation File",                          // 6
    "Error Allocating Memory - Aborting Load",                  // 7
    "Error Creating Storage For Slide",                         // 8
    "Error Adding Slide - Slide Not Added",                     // 9
    "Error Allocating Memory for Slide",                        // 10
    "Slide Determined to be Invalid",                           // 11
    "Presentation File Is Invalid",                             // 12
    "Error Releasing Slide - Not Released",                     // 13
    "Error Constructing Image",                                 // 14
    "Unable To Display Image",                                  // 15
    "Error In Presentation File",                               // 16
    "Memory Error Loading Directory",                           // 17
    "Error Releasing Directory",                                // 18
    "Invalid File Format - Not Supported",                      // 19
    "Error Locating Imgread.DLL Module",                        // 20
    "No Presentation Loaded - Can't Load Slide",                // 21
    "Not Enough Memory To Create Palette",                      // 22
    "Unable To Access Created Palette",                         // 23
    "Unable To Create Palette",                                 // 24
    "Unable to Allocate Memory For User Defined Toolbox",       // 25
    "Unable To Access The User Defined ToolBox",                // 26
    "There Is No Presentation Open - Can't Close",              // 27
    "Error Registering With DDEML.DLL - No Link Established",   // 28
    "",                                                         // 29 reserved
    "",                                                         // 30 reserved
    "Not Currently Connected, Cannot Hangup",                   // 31
    "Not Currently Connected, Cannot Transfer File",            // 32
    "Not Enough Memory To Receive Call",                        // 33
    "System Already Connected To Remote",                       // 34
    "No Memory To Allocate Modem List",                         // 35
    "Not Enough Memory To Change Modem Initialization",         // 36
    "Error Opening Communications Port",                        // 37
    "Error Setting Communications Port Settings",               // 38
    "Not Enough Memory To Enable Communications Messages",      // 39
    "Not Enough Memory To Dial Remote",                         // 40
    "Dialing Canceled By User",                                 // 41
    "Modem Time-out during dial",                               // 42
    "Not Enough Memory To Display Connect Message",             // 43
    "Not Enough Memory To Dial Remote - Try Again",             // 44
    "Cannot Dial, No Phone Number Supplied",                    // 45
    "Not Enough Memory To Hangup Call",                         // 46
    "Not Enough Memory For Hangup Message",                     // 47
    "Unable to locate The Transmit File - .DLL Invalid",        // 48
    "Unable to locate The Receive File - .DLL Invalid",         // 49
    "Unable To Locate The Transmit .DLL file",                  // 50
    "File Transfer Canceled Locally",                           // 51
    "File Transfer Canceled by Remote System",                  // 52
    "File Transfer Timed-Out",                                  // 53
    "File Transfer caused a Disk Error",                        // 54
    "SetUp Encountered Undefined Communications Port",          // 55
    "Not Enough Memory To Initialize Modem",                    // 56
    "Unable to locate The Phone Book File - .DLL Invalid",      // 57
    "Unable To Create A Phone Book File",                       // 58
    "Unable To Open Existing Phone Book",                       // 59
    "Unable To Locate DialDir.DLL file",                        // 60
    "Unable To Write To The PhoneBook.QZ file",                 // 61
    "Unable To Read From The PhoneBook.QZ File",                // 62
    "Unable To Allocate Enough Memory For The Phone Book",      // 63
    "Modem Time-out While Receiving Call",                      // 64
    "PC Corvane Does Not Currently Support This Display Configuration",  // 65
    "Error Initializing Com Port",                              // 66
};

}  // namespace

// Looks a code up by its position in kErrorTexts, so the order of that table is the numbering: a
// text inserted in the middle would shift the meaning of every code after it. A new text belongs
// at the end, with the array size of 67 raised to match. A size raised without a text still
// compiles and leaves an empty entry, which is answered like a reserved code. The table's texts
// are string literals, so a view of one stays valid after the call.
std::string_view ErrorText(ErrorCode code) {
    // The range is checked before the code becomes an index, since a negative value cast to size_t
    // would turn into a huge one. With 67 entries, 66 is the last code that reaches the table; 67
    // and -1 both get the undefined text. The size is cast to ErrorCode so that both sides of the
    // comparison have the same type.
    if (code < 0 || code >= static_cast<ErrorCode>(kErrorTexts.size())) return kUndefinedErrorText;
    const std::string_view text = kErrorTexts[static_cast<std::size_t>(code)];
    // An empty entry would otherwise put up a box without a message. Code 29 passes the range
    // check, finds "" and gets the undefined text, while code 31 finds its own text and returns
    // it.
    return text.empty() ? kUndefinedErrorText : text;
}

// Passing an empty string as second argument selects the overload below, so this does not call
// itself. Callers with nothing to add, such as the connection guards of the command table, end up
// in the same box as those with a detail.
void ReportError(ErrorCode code) { ReportError(code, std::string()); }

// The box is owned by whichever window has the focus at the time of the call, so a caller that
// moves the focus first also changes the owner. The detail travels as a separate argument and is
// not joined to the fixed text. Nothing is returned, so a caller cannot learn how the box ended
// and has to leave its own operation itself, as the guards do by returning right after the report.
void ReportError(ErrorCode code, const std::string& detail) {
    // No caption of its own: the platform's default caption for message boxes.
    // A box that cannot be shown is treated like a dismissed one.
    platform::MessageBox(platform::GetFocus(), std::string(ErrorText(code)), std::string(),
                         platform::MB_OK | platform::MB_ICONSTOP, detail);
}

}  // namespace app
