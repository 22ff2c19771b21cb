// panel_commands.h - the script commands of the whole panel.
#pragma once

#include <string>

#include "script_runner.h"

namespace panelhost {

// Adds `panel FILE`.
void add_panel_commands(ScriptRunner &runner);

// Writes the whole panel as laid out to a PNG file; throws ScriptError.
void write_panel_picture(Host &host, const std::string &path);

} // namespace panelhost
