#include "window_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

#include "no_data_flag.h"
#include "panel_layout.h"

namespace panelhost {

CLI::App *add_window_command(CLI::App &app, WindowCommandOptions &options)
{
    CLI::App *window = app.add_subcommand("window", "Show the panel in a window (F12 or S saves a picture, "
                                                    "Esc quits)");
    window->add_option("--panel", options.panel_file, "Panel layout file (default: the glider panel)");
    window->add_option("--script", options.window.script_file,
                       "Script to run in the window first, paced to real time");
    window->add_flag("--exit-after-script", options.window.exit_after_script,
                     "End when the script ends instead of staying open");
    add_live_options(*window, options.live, true);
    add_serve_option(*window, options.serve);
    add_nmea_out_option(*window, options.nmea_out);
    return window;
}

int run_window_command(const WindowCommandOptions &options, const std::string &module_dir,
                       const AddCommands &add_commands)
{
    Host host(module_dir);
    // A script alone loads its own gauges (with `load` or `panel`); the
    // window then starts empty and takes the panel's size as it grows.
    if (!options.panel_file.empty() || options.window.script_file.empty()) {
        const std::string layout_file = options.panel_file.empty() ? default_layout_path() : options.panel_file;
        try {
            host.load_layout(read_panel_layout(layout_file));
        } catch (const LayoutError &e) {
            std::cerr << e.what() << '\n';
            return 2;
        } catch (const ModuleError &e) {
            std::cerr << layout_file << ": cannot load a module: " << e.what() << '\n';
            return 2;
        }
    }
    FrameLoop loop(host);
    ScriptRunner runner(loop, std::cout);
    try {
        NmeaOutputs nmea(options.nmea_out);
        std::shared_ptr<FlightPlayer> player;
        if (add_commands)
            player = add_commands(runner, nmea);
        nmea.attach(loop, replay_utc_clock(player));
        add_nmea_out_commands(runner, nmea);
        MapperSettings live_mapper = options.mapper;
        nmea.listen_to(live_mapper);
        LiveSession live(runner, options.live, std::cerr, true, live_mapper);
        flag_stalled_feeds(runner.loop(), live.links());
        WindowOptions window = options.window;
        std::optional<ServedPanel> served;
        if (!options.serve.address.empty()) {
            served.emplace(runner.host(), options.serve, std::cout);
            // The window repeats a held button; the server only sends.
            runner.loop().add_presenter([&served, &live](const FrameInfo &frame) {
                served->after_frame(false, live.links().shown_arrival_ms(), wall_clock_ms(frame.started));
            });
            add_serve_commands(runner, *served);
        }
        window.status = [&live, &served] { return joined_status(live.links().title_status(), served); };
        return run_window(runner, window);
    } catch (const FeedError &e) {
        std::cerr << "panelhost window: " << e.what() << '\n';
        return 2;
    } catch (const ServeError &e) {
        std::cerr << "panelhost window: " << e.what() << '\n';
        return 2;
    } catch (const NmeaOutError &e) {
        std::cerr << "panelhost window: " << e.what() << '\n';
        return 2;
    }
}

} // namespace panelhost
