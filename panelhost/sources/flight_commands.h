// flight_commands.h - the script commands that fly a recorded flight:
//   flight FILE      loads an IGC log and sets the panel clock to its first fix
//   fly SECONDS      flies on by SECONDS of flight time, at the panel's frame rate
//   press NAME BUTTON  clicks a named button of a gauge (ON, GO, LEFT, UP,
//                    DOWN, RIGHT on routica_nav; LAMP on tavo6)
// and the command-line settings they take (--fps, --wind, --units, --vario).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "drive/frame_loop.h"
#include "flight_input.h"
#include "igc_reader.h"
#include "script_runner.h"
#include "state_mapper.h"

namespace panelhost {

struct FlightOptions {
    double fps = 18.0;     // frames per second of flight time
    MapperSettings mapper; // --wind, --units, --vario
};

// "DIR/SPEED": the direction the wind blows from in degrees (0 to 360) and
// its speed in knots. Throws std::invalid_argument with a message.
FixedWind parse_wind(const std::string &text);
// "metric", "nautical" or "imperial" as a UnitSystem; throws std::invalid_argument.
int parse_units(const std::string &text);

class IgcReplay;

// The flight being flown: an IGC replay fed to the variables through one
// FlightInput (a frame input of the loop), and the flight clock (flight
// time 0 at the first fix, the panel clock at its time of day).
class FlightPlayer {
public:
    // Messages ("flight: last fix ...") go to `out`, bad log lines to `err`.
    FlightPlayer(FrameLoop &loop, const FlightOptions &options, std::ostream &out, std::ostream &err);
    ~FlightPlayer();

    // Reads and loads a log (ScriptError when it has no usable fix), or one
    // already read; sets the panel clock to the first fix.
    void load(const std::string &path);
    void load(IgcFlight flight);
    // The flight loaded, or null.
    const IgcFlight *flight() const;
    double duration_s() const;
    double flight_time_s() const;

    // Flies on by `seconds` of flight time at the frame rate; false when
    // the frame loop stopped. A seek during a frame is followed: the flight
    // goes on from there for the rest of the seconds.
    bool fly(double seconds);
    // Moves the flight to flight time `target_s` (clamped to the flight):
    // forward by flying the frames in between undrawn and unpaced; back by
    // moving the flight only (said on the output: the navigator cannot go
    // back). Every seek of the host goes through here.
    void seek(double target_s);

private:
    double flight_time_at(uint64_t clock_ms) const;
    void set_flight_time(double t_s);

    FrameLoop &loop_;
    FlightOptions options_;
    std::ostream &out_;
    std::ostream &err_;
    FlightInput input_;
    std::unique_ptr<IgcReplay> replay_;
    uint64_t start_ms_ = 0;
    bool ended_ = false;
};

// Adds `flight`, `fly` and `press` to the runner; the flight feeds the
// variables through a frame input. Malformed log lines are reported on
// `err`. Returns the player, for a driver that flies it itself.
std::shared_ptr<FlightPlayer> add_flight_commands(ScriptRunner &runner, const FlightOptions &options,
                                                  std::ostream &err);

} // namespace panelhost
