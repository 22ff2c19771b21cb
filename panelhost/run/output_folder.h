// output_folder.h - the one folder a run leaves everything in, held by that
// run alone.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace panelhost {

// What makes a folder hold a run already.
inline constexpr const char *kRunMarks[] = {"flight.csv", "pictures"};

class OutputFolder {
public:
    // Takes the folder `named` (made with its parents when missing), or,
    // when it is empty, a new folder PREFIX-YYYYMMDD-HHMMSS in the current
    // folder, made exclusively ("-2", "-3"... appended while the name is
    // taken). The folder is locked for the object's life, so a second run
    // is refused it. A named folder that already holds a run (any of
    // kRunMarks) is refused unless `replace`; then the run's files are
    // removed from it first. Links planted where the run writes its files
    // are removed, never written through. Throws std::runtime_error with a message that
    // names the folder.
    OutputFolder(const std::string &named, const char *prefix, bool replace);
    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // For a run that failed before its first frame: removes what it made,
    // the folder itself when this object made it, else the run's files, so
    // that the retry finds nothing in its way.
    void discard();

private:
    std::filesystem::path path_;
    bool made_ = false; // the folder did not exist before
    int lock_fd_ = -1;
};

} // namespace panelhost
