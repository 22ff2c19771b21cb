// working_directory.h - the process's current folder, changed for as long
// as a WorkingDirectory lives: the navigator reads ROUTICA.dat and writes
// its status files in the current folder, so a run flies in its output
// folder and gives the caller's folder back at the end.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace panelhost {

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path &dir) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

private:
    std::filesystem::path previous_;
};

// A run's default output folder: PREFIX-YYYYMMDD-HHMMSS in local time.
inline std::string timestamped_folder_name(const char *prefix)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    return prefix + std::string(stamp);
}

} // namespace panelhost
