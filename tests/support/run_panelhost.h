// run_panelhost.h - runs the real panelhost binary on a script, for tests
// that check what a user sees.
#pragma once

#include <sys/types.h>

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

// Writes `script` to a file in `folder` and runs `panelhost script FILE`
// there (the script's current directory), with `extra_env` entries
// ("NAME=value") added to the environment and `options` given before the
// subcommand.
HostRun run_panelhost(const std::string &script, const TempFolder &folder,
                      const std::vector<std::string> &extra_env = {},
                      const std::vector<std::string> &options = {});

// Starts panelhost with `arguments` in `folder` (output kept there for
// finish_panelhost) and returns its process id without waiting.
pid_t start_panelhost(const std::vector<std::string> &arguments, const TempFolder &folder,
                      const std::vector<std::string> &extra_env = {});
// Waits for a panelhost started so to end; its status and output.
HostRun finish_panelhost(pid_t pid, const TempFolder &folder);

// Runs `binary` with `args` in `folder`, standard input empty, its output
// caught in stdout.txt and stderr.txt there.
HostRun run_program(const std::string &binary, const std::vector<std::string> &args,
                    const std::filesystem::path &folder, const std::vector<std::string> &extra_env = {});

// Runs `panelhost ARGS...` in `folder`.
HostRun run_panelhost(const std::vector<std::string> &args, const std::filesystem::path &folder,
                      const std::vector<std::string> &extra_env = {});

// The same in a folder of its own.
HostRun run_panelhost(const std::string &script);

} // namespace testsupport
