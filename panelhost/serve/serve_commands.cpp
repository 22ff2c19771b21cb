/*
 * Connects serving to the command line, the script language and the window title. The option keeps
 * the address as text and only checks it, while the script command and the title read live figures
 * from the served panel.
 */
#include "serve_commands.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "script_runner.h"

namespace panelhost {

void add_serve_option(CLI::App &command, ServeOptions &options)
{
    command
        .add_option("--serve", options.address,
                    "Serve the panel to browsers on [ADDR:]PORT (127.0.0.1 unless an address is named; "
                    "0.0.0.0 for every network); prints the addresses to open")
        ->check(CLI::Validator(
            [](std::string &text) {
                std::string error;
                // For CLI11 an empty string means valid and any other text is the error shown. The
                // parsed address is discarded here.
                return parse_serve_address(text, error) ? std::string() : error;
            },
            "[ADDR:]PORT"));
}

void add_serve_commands(ScriptRunner &runner, ServedPanel &served)
{
    // The command keeps references, so the runner and the panel must both exist whenever it runs.
    runner.add_command("served", [&runner, &served](const ScriptRunner::Words &words) {
        expect_count(words, 0, 0, "served");
        const ServeCounts c = served.server().counts();
        runner.out() << "served clients " << served.server().clients() << " connections " << c.connections
                     << " wrong-tokens " << c.wrong_tokens << " garbage " << c.garbage_dropped << " origins-refused "
                     << c.origins_refused << " not-found " << c.not_found << " hosts-refused " << c.hosts_refused
                     << " turned-away " << c.turned_away << std::endl;
    });
}

std::string joined_status(const std::string &feeds, const std::optional<ServedPanel> &served)
{
    const std::string browsers = served ? served->status() : "";
    // The separator appears only between two non-empty parts: "a" and "b" give "a - b", while "a"
    // alone stays "a".
    if (feeds.empty() || browsers.empty())
        return feeds + browsers;
    return feeds + " - " + browsers;
}

} // namespace panelhost
