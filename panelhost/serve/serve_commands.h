// serve_commands.h - what serving adds to a panelhost command: the
// --serve option, the `served` script command, and the window title's
// count of browsers.
#pragma once

#include <optional>
#include <string>

#include "served_panel.h"

namespace CLI {
class App;
}

namespace panelhost {

class ScriptRunner;

// --serve [ADDR:]PORT (checked as the command line is read).
void add_serve_option(CLI::App &command, ServeOptions &options);

// `served`: prints "served clients N connections N wrong-tokens N garbage
// N origins-refused N not-found N hosts-refused N turned-away N".
void add_serve_commands(ScriptRunner &runner, ServedPanel &served);

// A window title's status: the feeds' and the browsers', joined.
std::string joined_status(const std::string &feeds, const std::optional<ServedPanel> &served);

} // namespace panelhost
