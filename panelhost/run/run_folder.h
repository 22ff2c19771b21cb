// run_folder.h - the output folder every run flies in (a recorded flight or
// a live feed): taken and locked (output_folder.h), with the navigator's
// waypoint file written in as ROUTICA.dat (converted: waypoint_file.h), so
// that its status files land beside the pictures.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "output_folder.h"

namespace panelhost {

// A folder or file the run cannot use; what() names it and why.
struct RunFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes `out_dir` (PREFIX-YYYYMMDD-HHMMSS in the current folder when empty;
// a folder holding a run only when `replace`) and writes `routica` (the
// waypoint file's text) into it as ROUTICA.dat. Throws RunFolderError.
std::unique_ptr<OutputFolder> prepare_run_folder(const std::string &out_dir, const char *prefix, bool replace,
                                                 const std::string &routica);

} // namespace panelhost
