// panelhost - the Linux panel host for the gauge modules.
//
//   panelhost script FILE     run an automation script (FILE "-" is stdin)
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "panel_host.h"
#include "script_runner.h"

namespace {

std::string env_or(const char *name, const char *fallback)
{
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : fallback;
}

int run_script(const std::string &file, const std::string &module_dir)
{
    std::ifstream in_file;
    std::istream *in = &std::cin;
    const std::string shown_name = file == "-" ? "<stdin>" : file;
    if (file != "-") {
        in_file.open(file);
        if (!in_file) {
            std::cerr << "panelhost: cannot open script '" << file << "'\n";
            return 2;
        }
        in = &in_file;
    }
    panelhost::Host host(module_dir);
    panelhost::ScriptRunner runner(host, std::cout);
    return runner.run(*in, shown_name, std::cerr);
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"Panel host for the glider cockpit gauge modules"};
    app.require_subcommand(1);
    std::string module_dir = env_or("PANELHOST_MODULE_DIR", PANELHOST_DEFAULT_MODULE_DIR);
    app.add_option("--modules", module_dir, "Folder of the gauge modules (default: the build's; "
                                            "environment PANELHOST_MODULE_DIR)");

    std::string script_file;
    CLI::App *script = app.add_subcommand("script", "Run a script against real gauge modules");
    script->add_option("FILE", script_file, "Script file, or - for standard input")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (*script)
        return run_script(script_file, module_dir);
    return 2;
}
