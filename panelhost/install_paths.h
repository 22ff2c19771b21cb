// install_paths.h - where an installed panelhost finds its modules and its
// data folder: relative to its own executable (/proc/self/exe), so that a
// copy installed under any prefix works from any folder.
#pragma once

#include <string>

namespace panelhost {

// `relative_to_prefix` (e.g. "lib/routica_panel/modules") under the prefix
// the executable is installed in (the folder above its bin/), when that
// folder exists; otherwise `build_default`.
std::string installed_or(const std::string &relative_to_prefix, const std::string &build_default);

} // namespace panelhost
