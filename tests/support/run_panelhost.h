// run_panelhost.h - runs the real panelhost binary on a script, for tests
// that check what a user sees.
#pragma once

#include <string>
#include <vector>

#include "temp_folder.h"

namespace testsupport {

struct HostRun {
    int exit_code = -1;
    std::string out;
    std::string err;

    // The output split into lines (without their line feeds).
    std::vector<std::string> lines() const;
};

// Writes `script` to a file in `folder` and runs `panelhost OPTIONS script
// FILE` there (the script's current directory), with `extra_env` entries
// ("NAME=value") added to the environment.
HostRun run_panelhost(const std::string &script, const TempFolder &folder,
                      const std::vector<std::string> &extra_env = {},
                      const std::vector<std::string> &options = {});

// The same in a folder of its own.
HostRun run_panelhost(const std::string &script);

} // namespace testsupport
