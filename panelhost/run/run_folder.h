// run_folder.h - the output folder every run flies in (a recorded flight or
// a live feed): made if missing, with the navigator's waypoint file written
// in as ROUTICA.dat (converted: waypoint_file.h), so that its status files
// land beside the pictures.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace panelhost {

// A folder or file the run cannot use; what() names it and why.
struct RunFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes `out_dir` (PREFIX-YYYYMMDD-HHMMSS in the current folder when empty)
// and writes `routica` (the waypoint file's text) into it as ROUTICA.dat;
// returns its absolute path. Throws RunFolderError.
std::filesystem::path prepare_run_folder(const std::string &out_dir, const char *prefix, const std::string &routica);

} // namespace panelhost
