#include "output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "working_directory.h"

namespace panelhost {

namespace fs = std::filesystem;

namespace {

// Every file a run writes, removed before a run replaces it (the copy of
// the waypoint file is the run's to replace: it may be the one named).
constexpr const char *kRunFiles[] = {"flight.csv", "pictures", "contact-sheet.png", "ROUTICA.MAX",
                                     "ROUTICA.TGT", "flight.igc", "live.png"};
// Default names tried before giving up: far more runs than start in one second.
constexpr int kMaxNameTries = 100;

[[noreturn]] void fail(const fs::path &folder, const std::string &what)
{
    throw std::runtime_error(folder.string() + ": " + what);
}

// A fresh folder under the default name, made by this call and no other.
fs::path make_default_folder(const char *prefix)
{
    const std::string base = timestamped_folder_name(prefix);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const fs::path name = fs::absolute(n == 1 ? base : base + "-" + std::to_string(n));
        if (mkdir(name.c_str(), 0777) == 0)
            return name;
        if (errno != EEXIST)
            fail(name, std::string("cannot make the output folder: ") + std::strerror(errno));
    }
    fail(fs::absolute(base), "cannot make the output folder: " + std::to_string(kMaxNameTries) + " names taken");
}

} // namespace

OutputFolder::OutputFolder(const std::string &named, const char *prefix, bool replace)
{
    if (named.empty()) {
        path_ = make_default_folder(prefix);
        made_ = true;
    } else {
        path_ = fs::absolute(named);
        std::error_code ec;
        made_ = !fs::exists(fs::symlink_status(path_, ec));
        fs::create_directories(path_, ec);
        if (ec || !fs::is_directory(path_))
            fail(path_, "cannot make the output folder" + (ec ? ": " + ec.message() : std::string()));
    }
    lock_fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0)
        fail(path_, std::string("cannot open the output folder: ") + std::strerror(errno));
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        close(lock_fd_);
        lock_fd_ = -1;
        fail(path_, "the output folder is in use by another run");
    }
    bool holds_a_run = false;
    for (const char *mark : kRunMarks)
        holds_a_run |= fs::exists(fs::symlink_status(path_ / mark));
    if (!holds_a_run) {
        // A link planted where the run writes a file would have the run
        // write outside the folder: it goes, and the run makes its own file.
        for (const char *file : kRunFiles) {
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(path_ / file)))
                fs::remove(path_ / file, ec);
        }
        return;
    }
    if (!replace) {
        close(lock_fd_);
        lock_fd_ = -1;
        fail(path_, "already holds a run; name another folder with --out, or give --force to replace it");
    }
    for (const char *file : kRunFiles) {
        std::error_code ec;
        fs::remove_all(path_ / file, ec);
        if (ec) {
            close(lock_fd_);
            lock_fd_ = -1;
            fail(path_ / file, "cannot remove the earlier run's file: " + ec.message());
        }
    }
}

void OutputFolder::discard()
{
    std::error_code ec;
    if (made_) {
        fs::remove_all(path_, ec);
        return;
    }
    for (const char *file : kRunFiles)
        fs::remove_all(path_ / file, ec);
}

OutputFolder::~OutputFolder()
{
    if (lock_fd_ >= 0)
        close(lock_fd_);
}

} // namespace panelhost
