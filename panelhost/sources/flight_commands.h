// flight_commands.h - the script commands that fly a recorded flight:
//   flight FILE      loads an IGC log and sets the panel clock to its first fix
//   fly SECONDS      flies on by SECONDS of flight time, at the panel's frame rate
//   seek TIME        takes the flight to TIME (flight seconds or H:MM:SS),
//                    forward or back, exactly as flown (replay/time_machine.h)
//   press NAME BUTTON  clicks a named button of a gauge (ON, GO, LEFT, UP,
//                    DOWN, RIGHT on routica_nav; LAMP on tavo6)
// and the command-line settings they take (--fps, --wind, --units, --vario).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "drive/frame_loop.h"
#include "flight_input.h"
#include "igc_reader.h"
#include "script_runner.h"
#include "state_mapper.h"
#include "time_machine.h"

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
    // Lands the whole panel at flight time `target_s` (clamped to the
    // flight), forward or back, exactly as a straight replay would have it
    // there, and draws it. Every seek of the host goes through here.
    void seek(double target_s);
    // Adds a part's state to every checkpoint of the flight (a recorder
    // whose output must follow a seek); add it before the first frame.
    void add_replay_part(TimeMachine::SavePart part);
    // Called while a seek flies ahead, every kSeekSliceMs of wall time,
    // with the flight time reached: where a window handles its events and
    // shows the seek's progress. Returning false ends the seek at the frame
    // reached (the pilot asked for another, or quit); the panel then stands
    // exactly where a straight replay has it at that frame.
    using SeekProgress = std::function<bool(double flight_time_s)>;
    static constexpr int kSeekSliceMs = 20;
    void on_seek_progress(SeekProgress progress) { seek_progress_ = std::move(progress); }

private:
    double flight_time_at(uint64_t clock_ms) const;
    uint64_t flight_clock_ms(double t_s) const;
    void set_flight_time(double t_s);
    void start_time_machine();
    void fly_to(uint64_t clock_ms);
    void note_end(double target_s);

    FrameLoop &loop_;
    FlightOptions options_;
    std::ostream &out_;
    std::ostream &err_;
    FlightInput input_;
    std::unique_ptr<IgcReplay> replay_;
    uint64_t start_ms_ = 0;
    bool ended_ = false;
    long last_frame_ = 0; // the grid index of the last frame flown
    std::optional<double> seek_target_s_;
    SeekProgress seek_progress_;
    bool seek_cut_short_ = false;
    std::unique_ptr<TimeMachine> machine_;
    std::vector<TimeMachine::SavePart> extra_parts_;
};

// Adds `flight`, `fly`, `seek` and `press` to the runner; the flight feeds the
// variables through a frame input. Malformed log lines are reported on
// `err`. Returns the player, for a driver that flies it itself.
std::shared_ptr<FlightPlayer> add_flight_commands(ScriptRunner &runner, const FlightOptions &options,
                                                  std::ostream &err);

} // namespace panelhost
