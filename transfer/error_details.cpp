// Texts of the transfer errors' details.
#include "transfer/error_details.h"

#include "platform/files.h"

namespace transfer {

namespace {

// Builds the detail texts of the transfer errors. TransferResultDetail makes the file's path a
// full one, prepares the parts that depend on the direction, and joins them by result code; any
// code outside -1 to -4 gives an empty text. Optional sentences such as this one begin with a
// space, because they are appended to a finished sentence.
constexpr const char* kSendAgain = " Send it again with Communications > File Transfer.";

std::string Located(const std::string& file) {
    // An empty name stays empty instead of turning into the current directory with a slash.
    if (file.empty() || file.front() == '/') return file;
    return platform::GetCurrentDirectory() + "/" + file;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A slash at position 0 means the root: "/a.txt" gives "/", where the substr would give an
    // empty name.
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string TransferResultDetail(std::int16_t result, const TransferSubject& subject) {
    const std::string file = Located(subject.file);
    const std::string what = subject.sending ? "Sending " + file : "Receiving " + file;
    // Empty when sending, so the cases below can append it without asking for the direction.
    const std::string nothingKept = subject.sending ? std::string() : " The part received was removed.";
    switch (result) {
        case -1:
            return what + " was cancelled on this side." + nothingKept + (subject.sending ? kSendAgain : "");
        case -2:
            return what + " was cancelled on the other side." + nothingKept;
        case -3:
            return what + " stopped: the other side gave no answer in time. Check the cable or the call, and that "
                          "the other side's transfer is still running." +
                   nothingKept;
        case -4:
            if (subject.sending) return file + " could not be read. Check that it is still there and readable.";
            return file + " could not be written. Check that " + FolderOf(file) +
                   " may be written and that the disk has room." + nothingKept;
        default:
            return std::string();
    }
}

std::string ComponentMissingDetail(const std::string& componentFile) {
    return "The transfer component " + componentFile + " was not found or could not be loaded. Install PC Corvane again.";
}

std::string EntryMissingDetail(const std::string& componentFile, const std::string& entry) {
    return "The transfer component " + componentFile + " lacks its entry " + entry + ". Install PC Corvane again.";
}

}  // namespace transfer
