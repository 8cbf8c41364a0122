// A temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace gdi_test {

// Makes a uniquely named directory under the system's temporary path and deletes the whole tree
// when the object goes out of scope. If the directory cannot be made, the path stays empty and the
// destructor removes nothing. Copying is deleted because two owners would remove the same tree.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "krvn-gdi-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real name
        // afterwards.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        const auto p = file(name);
        // name may contain subdirectories, so the parents are made first; an ofstream does not
        // create them.
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes can be read as
        // soon as write() returns.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

}  // namespace gdi_test
