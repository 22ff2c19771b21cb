// demo_flight - generates the bundled demo: a glider flying a task of a
// waypoint file, as an IGC flight log, and the panel script whose button
// presses fly the navigator along with it.
//
//   demo_flight --waypoints ROUTICA.dat [--task A] --igc OUT.igc --script OUT.script
#include <CLI/CLI.hpp>

#include <cmath>
#include <fstream>
#include <iostream>

#include "demo_pilot.h"
#include "demo_script.h"
#include "glider_polar.h"
#include "igc_writer.h"
#include "task_route.h"

// Returns 0 on success or after printing help, and 2 for bad arguments, a bad waypoint file or an
// output that cannot be written.
int main(int argc, char **argv)
{
    CLI::App app{"Generates the demo flight (IGC) and its panel script"};
    std::string waypoints, igc_path, script_path;
    std::string task = "A";
    bool summary = false;
    app.add_option("--waypoints", waypoints, "Waypoint file holding the task")->required();
    app.add_option("--task", task, "Task letter, A to J")->check(CLI::IsMember({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
    app.add_option("--igc", igc_path, "IGC file to write")->required();
    app.add_option("--script", script_path, "Panel script to write");
    app.add_flag("--summary", summary, "Print the flight's events and figures");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // CLI11 reports a help request as a parse error too, and exit() prints the text and
        // returns 0 for it. Other codes are folded into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    using namespace demoflight;
    try {
        // The membership check admits only single letters and the default is A, so task[0] exists
        // and is the whole choice.
        const TaskRoute route = read_task_route(waypoints, task[0]);
        const GliderPolar polar = GliderPolar::standard_class();
        // The default weather has a fixed seed, and the script is built from this same flight
        // object so that its times match the log.
        const DemoFlight flight = fly_task(route, polar, DemoWeather{});

        // Binary mode keeps the writer's CR LF line ends as they are on platforms that translate
        // newlines.
        std::ofstream igc(igc_path, std::ios::binary);
        write_igc(igc, IgcHeader{}, flight);
        // The writer reports no errors itself. Flushing pushes out buffered text, so this one test
        // catches a failed open as well as a failed write.
        if (!igc.flush()) {
            std::cerr << igc_path << ": cannot write\n";
            return 2;
        }
        if (!script_path.empty()) {
            std::ofstream script(script_path);
            write_demo_script(script, route, task[0], flight);
            if (!script.flush()) {
                // The flight log is already complete by now and stays on disk.
                std::cerr << script_path << ": cannot write\n";
                return 2;
            }
        }
        if (summary) {
            for (const FlightEvent &e : flight.events)
                std::cout << "event " << e.kind << " at " << e.t_s << " s " << e.name << '\n';
            // Climb is positive and sink negative, so the sink extreme is found with min. Starting
            // from zero, a flight that never descends prints a sink of 0.
            double max_climb = 0, max_sink = 0, max_turn = 0, max_speed = 0;
            for (const FlightSample &s : flight.samples) {
                max_climb = std::max(max_climb, s.vertical_speed_ms);
                max_sink = std::min(max_sink, s.vertical_speed_ms);
                max_turn = std::max(max_turn, std::abs(s.turn_rate_degps));
                max_speed = std::max(max_speed, s.airspeed_ms * 3.6);
            }
            std::cout << flight.samples.size() << " fixes; climb " << max_climb << " sink " << max_sink
                      << " m/s; turn " << max_turn << " deg/s; airspeed up to " << max_speed << " km/h; "
                      << "min sink at " << polar.min_sink_speed() * 3.6 << " km/h, " << polar.sink(polar.min_sink_speed())
                      << " m/s\n";
        }
    } catch (const RouteError &e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    return 0;
}
