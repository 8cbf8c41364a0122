// Texts of the load errors' details: the file as the user or the peer named it, and
// where this side looked for it.
#include "presentation/load_details.h"

#include <cctype>
#include <optional>

#include "platform/files.h"
#include "platform/module.h"

namespace presentation {

namespace {

constexpr const char* kChooseAnother = "Choose another file in File > Load File.";

// Where a bare name was found by the file search, or where it would lie in the
// current directory.
std::string Located(const std::string& path) {
    if (path.find('/') != std::string::npos) return path;
    return platform::SearchFile(path).value_or(platform::GetCurrentDirectory() + "/" + path);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? platform::GetCurrentDirectory() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "PNG" for a name of a picture form read through the common readers; none otherwise.
std::optional<std::string> ReadPictureKind(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == "PNG" || ext == "GIF") return ext;
    if (ext == "JPG" || ext == "JPEG") return std::string("JPEG");
    return std::nullopt;
}

}  // namespace

std::string UnreadableFileDetail(const std::string& path, const std::string& kind, LoadAsked by) {
    const std::string file = Located(path);
    const bool exists = platform::FileExists(file);
    if (by == LoadAsked::ByPeer) {
        const std::string opened = "The other side opened " + BaseName(path) + "; ";
        if (!exists)
            return opened + "this side looks for its own copy in the current folder, " + FolderOf(file) +
                   ", and found none. Copy the file there and open it with File > Load File.";
        return opened + "this side's copy, " + file + ", could not be read as a " + kind +
               ". Copy the file again from the other side.";
    }
    if (!exists) return "The file " + file + " does not exist. " + kChooseAnother;
    return "The file " + file + " could not be read as a " + kind + ": it is damaged or of another kind. " +
           kChooseAnother;
}

std::string UnsupportedFileDetail(const std::string& path, LoadAsked by) {
    // A damaged PNG, JPEG or GIF comes back as unsupported from the picture reader.
    if (const auto kind = ReadPictureKind(path)) return UnreadableFileDetail(path, *kind + " picture", by);
    const std::string what = by == LoadAsked::ByPeer ? "The other side opened " + BaseName(path) + ", a kind"
                                                      : "The file " + Located(path) + " is of a kind";
    return what + " this program does not open. It opens .PRS presentations and BMP, PCX, PNG, JPEG and GIF pictures.";
}

std::string PictureComponentDetail(const std::string& componentName) {
    return "The picture reader " + platform::ComponentFile(componentName) +
           " lacks its entry LoadMedia. Install PC Corvane again.";
}

}  // namespace presentation
