#include "flight_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "igc_replay.h"
#include "time_machine.h"

namespace panelhost {

namespace {

// The longest `fly` (about 115 days): far beyond any flight, short enough
// that the clock in milliseconds stays exact.
constexpr double kMaxFlyS = 1e7;

struct NamedButton {
    const char *name;
    size_t index; // among the gauge's clickable rectangles, in list order
};
struct GaugeButtons {
    const char *gauge;
    std::vector<NamedButton> buttons;
};
const std::vector<GaugeButtons> &known_buttons()
{
    static const std::vector<GaugeButtons> table = {
        {"routica_nav", {{"ON", 0}, {"GO", 1}, {"LEFT", 2}, {"UP", 3}, {"DOWN", 4}, {"RIGHT", 5}}},
        {"tavo6", {{"LAMP", 0}}},
    };
    return table;
}

std::string clock_text(double seconds_of_day)
{
    const long s = std::lround(seconds_of_day) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// The flight being flown and the mapping that feeds it to the variables.
class FlightDriver {
public:
    FlightDriver(ScriptRunner &runner, const FlightOptions &options, std::ostream &err)
        : runner_(runner), options_(options), err_(err), mapper_(options.mapper)
    {
    }

    void load(const std::string &path)
    {
        try {
            replay_ = std::make_unique<IgcReplay>(read_igc(path, err_));
        } catch (const IgcError &e) {
            throw ScriptError(e.what());
        }
        mapper_.reset();
        start_ms_ = static_cast<uint64_t>(std::llround(replay_->start_time_of_day_s() * 1000));
        ended_ = false;
        last_frame_ = 0; // fly never runs a frame at the start itself
        runner_.set_clock_ms(start_ms_);
        start_time_machine();
    }

    // Lands the panel at `seconds` of flight time, as a straight replay
    // would have it there, and draws it.
    void seek(double seconds)
    {
        if (!replay_)
            throw ScriptError("no flight loaded; 'flight FILE' comes first");
        seek_target_s_ = seconds;
        try {
            machine_->seek(flight_clock_ms(seconds));
        } catch (const SeekError &e) {
            seek_target_s_.reset();
            throw ScriptError(std::string("seek: ") + e.what());
        }
        seek_target_s_.reset();
        runner_.host().draw();
        note_end(seconds);
    }

    void add_replay_part(TimeMachine::SavePart part)
    {
        extra_parts_.push_back(part);
        if (machine_)
            machine_->add_part(std::move(part));
    }

    void frame_done(uint64_t clock_ms)
    {
        if (machine_)
            machine_->note_frame(clock_ms);
    }

    void input(uint64_t clock_ms)
    {
        if (!replay_)
            return;
        const double t = (static_cast<double>(clock_ms) - static_cast<double>(start_ms_)) / 1000.0;
        if (const auto state = replay_->state_at(t))
            mapper_.apply(*state, t, runner_.host().variables());
    }

    void fly(double seconds)
    {
        if (!replay_)
            throw ScriptError("no flight loaded; 'flight FILE' comes first");
        const double now = (static_cast<double>(runner_.clock_ms()) - static_cast<double>(start_ms_)) / 1000.0;
        const double target = now + seconds;
        // Frames fall on one grid of flight time, however `fly` divides it.
        // Only the last frame is drawn: a picture or a `show` after `fly`
        // sees the flight where it stopped, and nobody sees the frames in
        // between (a window's presenter still gets each of them drawn).
        const double fps = options_.fps;
        const double first = std::floor(now * fps + 1e-9) + 1, last = std::floor(target * fps + 1e-9);
        for (double k = first; k <= last; ++k) {
            set_flight_time(k / fps);
            last_frame_ = static_cast<long>(k);
            runner_.frame(k == last);
        }
        set_flight_time(target);
        note_end(target);
    }

private:
    uint64_t flight_clock_ms(double t_s) const
    {
        const double ms = static_cast<double>(start_ms_) + std::round(t_s * 1000);
        return ms > 0 ? static_cast<uint64_t>(ms) : 0;
    }

    // The seek's flying: the frames after the last one run, undrawn, up to
    // `clock_ms`, the grid the same as fly's.
    void fly_to(uint64_t clock_ms)
    {
        // The seek's own target where it asked for this clock: the last
        // frame is the one fly would end on there.
        const double target = seek_target_s_ && flight_clock_ms(*seek_target_s_) == clock_ms
                                  ? *seek_target_s_
                                  : (static_cast<double>(clock_ms) - static_cast<double>(start_ms_)) / 1000.0;
        const double fps = options_.fps;
        const long last = static_cast<long>(std::floor(target * fps + 1e-9));
        for (long k = last_frame_ + 1; k <= last; ++k) {
            set_flight_time(static_cast<double>(k) / fps);
            last_frame_ = k;
            runner_.frame(false);
        }
        runner_.set_clock_ms(clock_ms);
    }

    // The flight's own state in each checkpoint: the mapper's filters and
    // wind estimate, the last frame's place on the grid, whether the end
    // was told. (The replay's search cursor is a cache: any value finds the
    // same fixes.)
    void start_time_machine()
    {
        machine_.reset();
        machine_ = std::make_unique<TimeMachine>(
            runner_.host(), start_ms_, [this](uint64_t ms) { runner_.set_clock_ms(ms); },
            [this](uint64_t ms) { fly_to(ms); });
        machine_->add_part([this] {
            return TimeMachine::SavedPart{[this, mapper = mapper_, last = last_frame_, ended = ended_] {
                                              mapper_ = mapper;
                                              last_frame_ = last;
                                              ended_ = ended;
                                          },
                                          mapper_.memory_bytes()};
        });
        for (const TimeMachine::SavePart &part : extra_parts_)
            machine_->add_part(part);
    }

    void note_end(double target)
    {
        if (!ended_ && target >= replay_->duration_s()) {
            ended_ = true;
            runner_.out() << "flight: last fix at " << clock_text(replay_->flight().fixes.back().time_s)
                          << " UTC, " << replay_->duration_s()
                          << " s into the flight; the variables stay at the last fix\n";
        }
    }

    void set_flight_time(double t_s)
    {
        const double ms = static_cast<double>(start_ms_) + std::round(t_s * 1000);
        runner_.set_clock_ms(ms > 0 ? static_cast<uint64_t>(ms) : 0);
    }

    ScriptRunner &runner_;
    FlightOptions options_;
    std::ostream &err_;
    StateMapper mapper_;
    std::unique_ptr<IgcReplay> replay_;
    uint64_t start_ms_ = 0;
    bool ended_ = false;
    long last_frame_ = 0; // the grid index of the last frame flown
    std::optional<double> seek_target_s_;
    std::vector<TimeMachine::SavePart> extra_parts_;
    std::unique_ptr<TimeMachine> machine_;
};

// "SECONDS" (of flight time, a decimal) or "H:MM:SS" (seconds may have a
// fraction); throws ScriptError.
double parse_flight_time(const std::string &word)
{
    const auto bad = [&] {
        return ScriptError("seek '" + word + "' is not flight seconds or H:MM:SS from 0 to " +
                           std::to_string(static_cast<long>(kMaxFlyS)) + " s");
    };
    double seconds = 0;
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
        try {
            seconds = parse_value(word);
        } catch (const ScriptError &) {
            throw bad();
        }
    } else {
        const size_t second_colon = word.find(':', colon + 1);
        if (second_colon == std::string::npos || second_colon - colon != 3 || word.size() < second_colon + 3)
            throw bad();
        const std::string h = word.substr(0, colon), m = word.substr(colon + 1, 2), sec = word.substr(second_colon + 1);
        const auto digits = [](const std::string &t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(h) || h.size() > 4 || !digits(m) || !digits(sec.substr(0, 2)) ||
            (sec.size() > 2 && (sec[2] != '.' || !digits(sec.substr(3)))))
            throw bad();
        const double whole_s = std::stod(sec);
        if (std::stoi(m) > 59 || whole_s >= 60)
            throw bad();
        seconds = std::stoi(h) * 3600.0 + std::stoi(m) * 60.0 + whole_s;
    }
    if (!(seconds >= 0 && seconds <= kMaxFlyS))
        throw bad();
    return seconds;
}

void press(ScriptRunner &runner, const std::string &gauge_name, const std::string &button)
{
    Gauge *g = runner.host().find(gauge_name);
    if (g == nullptr)
        throw ScriptError("gauge '" + gauge_name + "' is not loaded");
    std::string names;
    for (const GaugeButtons &gauge : known_buttons()) {
        if (gauge_name != gauge.gauge)
            continue;
        for (const NamedButton &b : gauge.buttons) {
            names += names.empty() ? b.name : std::string(", ") + b.name;
            if (button != b.name)
                continue;
            const auto rects = runner.host().buttons(*g);
            if (b.index >= rects.size())
                throw ScriptError("gauge '" + gauge_name + "' has no button " + button + " (is it installed?)");
            const PIXBOX &box = rects[b.index]->box;
            // A click, as `click` and the window make it: down, then up.
            runner.host().press(*g, box.x + box.width / 2, box.y + box.height / 2);
            runner.host().release();
            return;
        }
        throw ScriptError("gauge '" + gauge_name + "' has no button '" + button + "'; its buttons are " + names);
    }
    throw ScriptError("gauge '" + gauge_name + "' has no named buttons; press knows routica_nav and tavo6");
}

} // namespace

FixedWind parse_wind(const std::string &text)
{
    const size_t slash = text.find('/');
    const auto number = [&](const std::string &word, double max, const char *what) {
        size_t used = 0;
        double v = 0;
        try {
            v = std::stod(word, &used);
        } catch (const std::exception &) {
            used = 0;
        }
        if (used == 0 || used != word.size() || !(v >= 0 && v <= max))
            throw std::invalid_argument("wind '" + text + "': " + what + " '" + word + "' is not a number from 0 to " +
                                        std::to_string(static_cast<int>(max)));
        return v;
    };
    if (slash == std::string::npos)
        throw std::invalid_argument("wind '" + text + "' is not DIR/SPEED (degrees from, knots), e.g. 270/15");
    return {number(text.substr(0, slash), 360, "direction"), number(text.substr(slash + 1), 200, "speed")};
}

int parse_units(const std::string &text)
{
    if (text == "metric")
        return kUnitsMetric;
    if (text == "nautical")
        return kUnitsNautical;
    if (text == "imperial")
        return kUnitsImperial;
    throw std::invalid_argument("units '" + text + "' are not metric, nautical or imperial");
}

AddReplayPart add_flight_commands(ScriptRunner &runner, const FlightOptions &options, std::ostream &err)
{
    auto driver = std::make_shared<FlightDriver>(runner, options, err);
    runner.add_frame_input([driver](uint64_t clock_ms) { driver->input(clock_ms); });
    runner.add_frame_observer([driver](uint64_t clock_ms) { driver->frame_done(clock_ms); });
    runner.add_command("flight", [driver](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "flight FILE");
        driver->load(w[0]);
    });
    runner.add_command("fly", [driver](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "fly SECONDS");
        const double seconds = parse_value(w[0]);
        if (!(seconds >= 0 && seconds <= kMaxFlyS))
            throw ScriptError("fly '" + w[0] + "' is not a number of seconds from 0 to " +
                              std::to_string(static_cast<long>(kMaxFlyS)));
        driver->fly(seconds);
    });
    runner.add_command("seek", [driver](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "seek SECONDS|H:MM:SS");
        driver->seek(parse_flight_time(w[0]));
    });
    runner.add_command("press", [&runner](const ScriptRunner::Words &w) {
        expect_count(w, 2, 2, "press NAME BUTTON");
        press(runner, w[0], w[1]);
    });
    return [driver](TimeMachine::SavePart part) { driver->add_replay_part(std::move(part)); };
}

} // namespace panelhost
