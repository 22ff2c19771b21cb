// panelhost - the Linux panel host for the gauge modules.
//
//   panelhost script FILE     run an automation script (FILE "-" is stdin)
//   panelhost window          show the panel in a window
//   panelhost run [FLIGHT]    fly a flight log (or the demo) through the whole panel
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "install_paths.h"
#include "live_run.h"
#include "live_session.h"
#include "no_data_flag.h"
#include "nmea_outputs.h"
#include "option_checks.h"
#include "panel_host.h"
#include "platform_host.h"
#include "run_command.h"
#include "script_runner.h"
#include "serve_commands.h"
#include "stop_signal.h"
#include "sources/flight_commands.h"
#include "window_command.h"

namespace {

std::string env_or(const char *name, const char *fallback)
{
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : fallback;
}

// Everything the platform layer needs before a module loads: the main
// window and the settings store. Returns 0 or the exit status.
int start_platform(const std::string &data_dir, const std::string &settings_file)
{
    if (platform_host_startup(data_dir.c_str(), settings_file.empty() ? nullptr : settings_file.c_str()) != 0)
        return 2;
    return 0;
}

// A command-line check from a parser that throws std::invalid_argument.
template <typename Parse>
CLI::Validator checked_by(Parse parse, const std::string &description)
{
    return CLI::Validator(
        [parse](std::string &text) {
            try {
                parse(text);
                return std::string();
            } catch (const std::invalid_argument &e) {
                return std::string(e.what());
            }
        },
        description);
}

// An option of a subcommand given before it (`panelhost --out DIR run`):
// the parser only says the words were not expected, so say where they go.
void explain_misplaced_option(const CLI::App &app, int argc, char **argv)
{
    const std::vector<const CLI::App *> subcommands = app.get_subcommands({});
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        for (const CLI::App *sub : subcommands)
            if (sub->check_name(word))
                return;
        if (!word.starts_with("--"))
            continue;
        const std::string name = word.substr(0, word.find('='));
        if (app.get_option_no_throw(name) != nullptr)
            continue;
        for (const CLI::App *sub : subcommands)
            if (sub->get_option_no_throw(name) != nullptr) {
                std::cerr << "panelhost: " << name << " is an option of '" << sub->get_name()
                          << "'; give it after the subcommand: panelhost " << sub->get_name() << " ... " << name
                          << " ...\n";
                return;
            }
    }
}

// The help's option names without CLI11's "{false}" after a flag that has
// a negated form: plain flags, as a pilot reads them.
class PlainFlagsFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option *option, bool is_positional) const override
    {
        std::string name = CLI::Formatter::make_option_name(option, is_positional);
        for (size_t open = name.find('{'); open != std::string::npos; open = name.find('{', open)) {
            const size_t close = name.find('}', open);
            if (close == std::string::npos)
                break;
            name.erase(open, close - open + 1);
        }
        return name;
    }
};

// Edits from one word to the other (insert, delete, change, or swap two
// neighbours), for the nearest name to a typo.
size_t edit_distance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The candidate nearest to `word`, or "" when none is near enough to be
// what was meant (a third of the word's letters, at least one, at most 3).
std::string nearest(const std::string &word, const std::vector<std::string> &candidates)
{
    const size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
    std::string best;
    size_t best_distance = allowed + 1;
    for (const std::string &c : candidates) {
        const size_t d = edit_distance(word, c);
        if (d < best_distance || (d == best_distance && c.starts_with(word)))
            best = c, best_distance = d;
    }
    return best_distance <= allowed ? best : std::string();
}

// The long names ("--waypoints") of the options of `app`.
std::vector<std::string> long_names(const CLI::App &app)
{
    std::vector<std::string> names;
    for (const CLI::Option *option : app.get_options())
        for (const std::string &name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

const CLI::Option *option_named(const CLI::App &app, const CLI::App *command, const std::string &name)
{
    if (command != nullptr)
        if (const CLI::Option *o = command->get_option_no_throw(name))
            return o;
    return app.get_option_no_throw(name);
}

// After a parse error: the words of the command line the parser did not
// know, each with the name nearest to it ("did you mean ..."), and an
// option whose value is missing, named. True when it said something.
bool explain_unknown_words(const CLI::App &app, int argc, char **argv)
{
    const std::vector<const CLI::App *> subcommands = app.get_subcommands({});
    std::vector<std::string> commands;
    for (const CLI::App *sub : subcommands)
        commands.push_back(sub->get_name());
    const CLI::App *command = nullptr;
    bool said = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--")
            break;
        if (!word.starts_with("-")) {
            for (const CLI::App *sub : subcommands)
                if (command == nullptr && sub->check_name(word))
                    command = sub;
            if (command == nullptr) {
                if (const std::string guess = nearest(word, commands); !guess.empty()) {
                    std::cerr << "panelhost: '" << word << "' is no command; did you mean '" << guess << "'?\n";
                    return true;
                }
            }
            continue;
        }
        if (!word.starts_with("--"))
            continue;
        const std::string name = word.substr(0, word.find('='));
        if (const CLI::Option *option = option_named(app, command, name)) {
            // A value-taking option at the end, or followed by another option.
            const bool has_value = word.find('=') != std::string::npos ||
                                   (i + 1 < argc && !(std::string(argv[i + 1]).starts_with("--")));
            if (option->get_expected_min() > 0 && !has_value) {
                std::cerr << "panelhost: " << name << " needs a value" << (option->get_type_name().empty() ? "" : " (")
                          << option->get_type_name() << (option->get_type_name().empty() ? "" : ")") << ": "
                          << option->get_description().substr(0, option->get_description().find(" (")) << "\n";
                said = true;
            }
            continue;
        }
        std::vector<std::string> known = long_names(app);
        for (const CLI::App *sub : subcommands)
            if (command == nullptr || sub == command)
                for (const std::string &n : long_names(*sub))
                    known.push_back(n);
        // An option of another command altogether is explain_misplaced_option's.
        if (const std::string guess = nearest(name, known); !guess.empty() && guess != name) {
            std::cerr << "panelhost: there is no option " << name << "; did you mean " << guess << "?\n";
            said = true;
        }
    }
    return said;
}

int run_script(const std::string &file, const std::string &module_dir, const panelhost::FlightOptions &flight,
               const panelhost::LiveOptions &live, const panelhost::ServeOptions &serve,
               const panelhost::NmeaOutOptions &nmea_out)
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
        if (std::filesystem::is_directory(file)) {
            std::cerr << file << ": is a folder, not a script\n";
            return 2;
        }
        in = &in_file;
    }
    panelhost::Host host(module_dir);
    // PANELHOST_DRAWING_CACHES=0 draws every frame from nothing, to check
    // that the caches do not change a picture.
    host.set_drawing_caches(env_or("PANELHOST_DRAWING_CACHES", "1") != "0");
    panelhost::ScriptRunner runner(host, std::cout);
    std::optional<panelhost::NmeaOutputs> nmea;
    try {
        nmea.emplace(nmea_out);
    } catch (const panelhost::NmeaOutError &e) {
        std::cerr << "panelhost script: " << e.what() << '\n';
        return 2;
    }
    // Whatever the script flies, a replay or a live feed, goes out as NMEA.
    panelhost::FlightOptions fed = flight;
    nmea->listen_to(fed.mapper);
    const auto player = panelhost::add_flight_commands(runner, fed, std::cerr);
    nmea->attach(runner.loop(), panelhost::replay_utc_clock(player));
    panelhost::add_nmea_out_commands(runner, *nmea);
    std::optional<panelhost::LiveSession> live_session;
    try {
        live_session.emplace(runner, live, std::cerr, false, fed.mapper);
    } catch (const panelhost::FeedError &e) {
        std::cerr << "panelhost script: " << e.what() << '\n';
        return 2;
    }
    panelhost::flag_stalled_feeds(runner.loop(), live_session->links());
    std::optional<panelhost::ServedPanel> served;
    if (!serve.address.empty()) {
        try {
            served.emplace(host, serve, std::cout);
        } catch (const panelhost::ServeError &e) {
            std::cerr << "panelhost script: " << e.what() << '\n';
            return 2;
        }
        // A served script is often fed line by line by someone watching
        // its answers: each one leaves at once.
        std::cout << std::unitbuf;
        // Every frame the script runs goes to the browsers, drawn.
        runner.loop().add_presenter([&served](const panelhost::FrameInfo &) { served->after_frame(true); });
        panelhost::add_serve_commands(runner, *served);
    }
    const int status = runner.run(*in, shown_name, std::cerr);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Named, so that the help shows "panelhost", not the path it was started by.
    CLI::App app{"Panel host for the glider cockpit gauge modules", "panelhost"};
    app.formatter(std::make_shared<PlainFlagsFormatter>());
    app.require_subcommand(1);
    // The host's options may follow the subcommand too: `run FLIGHT --units nautical`.
    app.fallthrough();
    // An installed host uses the modules and data installed beside it.
    std::string module_dir = env_or("PANELHOST_MODULE_DIR", panelhost::installed_or(PANELHOST_INSTALLED_MODULE_DIR,
                                                                                    PANELHOST_DEFAULT_MODULE_DIR).c_str());
    app.add_option("--modules", module_dir, "Folder of the gauge modules (default: the build's; "
                                            "environment PANELHOST_MODULE_DIR)");

    std::string data_dir = env_or("PANELHOST_DATA_DIR", panelhost::installed_or(PANELHOST_INSTALLED_DATA_DIR,
                                                                                PANELHOST_DEFAULT_DATA_DIR).c_str());
    app.add_option("--data", data_dir, "The host's data folder, holding Sound/ (default: the build's; "
                                       "environment PANELHOST_DATA_DIR)");
    std::string settings_file = env_or("PANELHOST_SETTINGS", "");
    app.add_option("--settings", settings_file, "A settings file to use as it is, instead of the one the "
                                                "host writes into its data folder (environment "
                                                "PANELHOST_SETTINGS)");

    panelhost::FlightOptions flight;
    std::string wind, units, vario;
    app.add_option("--fps", flight.fps, "Panel frames per second of flight time when flying (default 18)")
        ->check(panelhost::finite_number())
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("--wind", wind, "Wind for flights, DIR/SPEED: degrees it blows from, knots (default: "
                                   "estimated from the drift while circling)")
        ->check(checked_by(panelhost::parse_wind, "DIR/SPEED"));
    app.add_option("--units", units, "Unit system the gauges show: metric (default), nautical or imperial")
        ->check(checked_by(panelhost::parse_units, "metric|nautical|imperial"));
    app.add_option("--vario", vario, "Vario of flights without a total-energy reading of their own: te "
                                     "(default: compensated with the true airspeed) or plain (climb only)")
        ->check(checked_by(panelhost::parse_vario, "te|plain"));

    std::string script_file;
    CLI::App *script = app.add_subcommand("script", "Run a script against real gauge modules");
    script->add_option("FILE", script_file, "Script file, or - for standard input")->required();
    panelhost::LiveOptions script_live;
    // A script flies from any source, as `run` does.
    panelhost::add_live_options(*script, script_live, true);
    panelhost::ServeOptions script_serve;
    panelhost::add_serve_option(*script, script_serve);
    panelhost::NmeaOutOptions script_nmea;
    panelhost::add_nmea_out_option(*script, script_nmea);
    panelhost::RunOptions run_options;
    CLI::App *run = panelhost::add_run_subcommand(app, run_options);
    panelhost::LiveOptions run_live;
    panelhost::add_live_options(*run, run_live, true);

    panelhost::WindowCommandOptions window_options;
    CLI::App *window = panelhost::add_window_command(app, window_options);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        // A typo or a missing value said in plain words, else the parser's
        // own message.
        if (!explain_unknown_words(app, argc, argv)) {
            app.exit(e);
            explain_misplaced_option(app, argc, argv);
        }
        return 2;
    }
    if (*run) {
        // An option that would change nothing is a mistake worth saying.
        const bool nmea_out = !run_options.nmea_out.addresses.empty();
        if (run->count("--speed") != 0 && !run_options.window && run_options.serve.address.empty() && !nmea_out) {
            std::cerr << "panelhost run: --speed sets the pace of the window, the served panel or the NMEA "
                         "output; give --window, --serve or --nmea-out with it "
                         "(a headless run flies as fast as it can)\n";
            return 2;
        }
        if (run_live.has_feeds() && !run_options.task.empty()) {
            std::cerr << "panelhost run: --task flies a task along a flight log; with a live feed, select it on "
                         "the navigator (docs/navigator.md, \"Flying a task\")\n";
            return 2;
        }
        // A glide computer is fed in real time unless told otherwise.
        if (nmea_out && run->count("--speed") == 0 && !run_options.window && run_options.serve.address.empty())
            run_options.speed = 1;
        if (run_live.has_feeds() && (!run_options.flight.empty() || !run_options.script.empty())) {
            std::cerr << "panelhost run: a live feed (--fgfs, --nmea, --xplane, --condor, --condor-udp, --gpsd) "
                         "flies live; a flight log or --script cannot go with it\n";
            return 2;
        }
    }
    // Every part works from the current folder; one that was removed
    // under the shell leaves nothing to resolve a relative name against.
    std::error_code no_folder;
    [[maybe_unused]] const auto here = std::filesystem::current_path(no_folder);
    if (no_folder) {
        std::cerr << "panelhost: the current folder cannot be read (" << no_folder.message()
                  << "); was it removed? Start panelhost from a folder that exists\n";
        return 2;
    }
    panelhost::catch_stop_signals();
    if (!wind.empty())
        flight.mapper.wind = panelhost::parse_wind(wind);
    if (!units.empty())
        flight.mapper.units = panelhost::parse_units(units);
    if (!vario.empty())
        flight.mapper.total_energy = panelhost::parse_vario(vario);
    if (const int status = start_platform(data_dir, settings_file); status != 0)
        return status;
    const std::string page = panelhost::served_page_path(data_dir);
    script_serve.page_file = window_options.serve.page_file = run_options.serve.page_file = page;
    int status = 2;
    if (*script)
        status = run_script(script_file, module_dir, flight, script_live, script_serve, script_nmea);
    else if (*window) {
        window_options.mapper = flight.mapper;
        status = panelhost::run_window_command(
            window_options, module_dir, [&](panelhost::ScriptRunner &runner, panelhost::NmeaOutputs &nmea) {
                panelhost::FlightOptions fed = flight;
                nmea.listen_to(fed.mapper);
                return panelhost::add_flight_commands(runner, fed, std::cerr);
            });
    }
    else if (*run && run_live.has_feeds())
        status = panelhost::run_live_panel({module_dir,
                                            run_options.waypoints.empty() ? data_dir + "/demo/ROUTICA.dat"
                                                                          : run_options.waypoints,
                                            run_options.home, run_options.out_dir, run_options.force, run_options.window, flight.mapper,
                                            run_options.serve, run_options.nmea_out},
                                           run_live, std::cout, std::cerr);
    else if (*run)
        status = panelhost::run_panel(run_options, {module_dir, data_dir}, flight, run_live, std::cout, std::cerr);
    platform_host_shutdown();
    return status;
}
