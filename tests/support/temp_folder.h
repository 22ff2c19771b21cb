// temp_folder.h - fresh folders for tests that read and write files.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A new, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    void write(const std::string &name, const std::string &content) const;
    std::string read(const std::string &name) const;

private:
    std::filesystem::path path_;
};

// A TempFolder that is the current directory while it lives: the navigator
// reads "ROUTICA.dat" and writes its status files in the current directory.
class WorkingFolder : public TempFolder {
public:
    WorkingFolder();
    ~WorkingFolder();

private:
    std::filesystem::path previous_;
};

} // namespace testsupport
