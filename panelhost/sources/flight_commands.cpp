#include <cstdlib>

#include "flight_commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "clock_text.h"
#include "igc_replay.h"
#include "stop_signal.h"
#include "time_machine.h"

namespace panelhost {

namespace {

// The longest `fly` (about 115 days): far beyond any flight, short enough
// that the clock in milliseconds stays exact.
constexpr double kMaxFlyS = 1e7;
// The farthest from the flight's start a `fly` or `seek` may begin (about
// 31 years): frame numbers there, at the highest frame rate, still count
// exactly.
constexpr double kMaxFlightTimeS = 1e9;

// Frames are counted on the grid in doubles: far from the flight's start a
// step of one frame would be lost and the count never end.
void check_countable(double flight_time_s)
{
    if (!(std::fabs(flight_time_s) <= kMaxFlightTimeS))
        throw ScriptError("the clock stands " + std::to_string(static_cast<long long>(flight_time_s)) +
                          " s from the flight's start, too far to fly from; set it within " +
                          std::to_string(static_cast<long long>(kMaxFlightTimeS)) + " s of the start");
}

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

} // namespace

FlightPlayer::FlightPlayer(FrameLoop &loop, const FlightOptions &options, std::ostream &out, std::ostream &err)
    : loop_(loop), options_(options), out_(out), err_(err), input_(options.mapper)
{
    loop_.add_frame_input([this](uint64_t clock_ms) {
        if (replay_)
            input_.apply(flight_time_at(clock_ms), loop_.host().variables());
    });
    // The time machine takes its checkpoints after each frame has run and
    // every presenter (the run's recorder) has had it; paused frames move
    // no flight time.
    loop_.add_frame_observer([this](const FrameInfo &frame) {
        if (machine_ && !frame.still)
            machine_->note_frame(frame.clock_ms);
    });
}

FlightPlayer::~FlightPlayer() = default;

void FlightPlayer::load(const std::string &path)
{
    try {
        // A stop signal ends a long read at once; the runner then stops.
        load(read_igc(path, err_, [] { return stop_signal() != 0; }));
    } catch (const IgcError &e) {
        if (stop_signal() != 0)
            return;
        throw ScriptError(e.what());
    }
}

void FlightPlayer::load(IgcFlight flight)
{
    replay_ = std::make_unique<IgcReplay>(std::move(flight));
    input_.use(replay_.get());
    start_ms_ = static_cast<uint64_t>(std::llround(replay_->start_time_of_day_s() * 1000));
    ended_ = false;
    last_frame_ = 0; // fly never runs a frame at the start itself
    loop_.set_clock_ms(start_ms_);
    start_time_machine();
}

void FlightPlayer::add_replay_part(TimeMachine::SavePart part)
{
    extra_parts_.push_back(part);
    if (machine_)
        machine_->add_part(std::move(part));
}

// The flight's own state in each checkpoint: the mapper's filters and wind
// estimate, the last frame's place on the grid, whether the end was told.
// (The replay's search cursor is a cache: any value finds the same fixes.)
void FlightPlayer::start_time_machine()
{
    machine_.reset();
    // PANELHOST_CHECKPOINT_BYTES_PER_HOUR sets the checkpoints' memory
    // budget: the tests make it small to seek through thinned checkpoints.
    size_t budget = TimeMachine::kDefaultBytesPerHour;
    if (const char *text = std::getenv("PANELHOST_CHECKPOINT_BYTES_PER_HOUR"); text != nullptr && *text != '\0')
        budget = std::strtoull(text, nullptr, 10);
    machine_ = std::make_unique<TimeMachine>(
        loop_.host(), start_ms_, [this](uint64_t ms) { loop_.set_clock_ms(ms); }, [this](uint64_t ms) { fly_to(ms); },
        TimeMachine::kDefaultIntervalMs, budget);
    machine_->add_part([this] {
        return TimeMachine::SavedPart{[this, mapper = input_.mapper(), last = last_frame_, ended = ended_] {
                                          input_.mapper() = mapper;
                                          last_frame_ = last;
                                          ended_ = ended;
                                      },
                                      input_.mapper().memory_bytes()};
    });
    for (const TimeMachine::SavePart &part : extra_parts_)
        machine_->add_part(part);
}

uint64_t FlightPlayer::flight_clock_ms(double t_s) const
{
    const double ms = static_cast<double>(start_ms_) + std::round(t_s * 1000);
    return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

// The seek's flying: the frames after the last one run, undrawn and
// unpaced, up to `clock_ms`, on the same grid as fly's.
void FlightPlayer::fly_to(uint64_t clock_ms)
{
    // The seek's own target where it asked for this clock: the last frame
    // is the one fly would end on there.
    const double target = seek_target_s_ && flight_clock_ms(*seek_target_s_) == clock_ms
                              ? *seek_target_s_
                              : flight_time_at(clock_ms);
    const double fps = options_.fps;
    const long last = static_cast<long>(std::floor(target * fps + 1e-9));
    using Clock = std::chrono::steady_clock;
    const auto slice = std::chrono::milliseconds(kSeekSliceMs);
    auto next_slice = Clock::now() + slice;
    loop_.set_quiet(true);
    for (long k = last_frame_ + 1; k <= last; ++k) {
        set_flight_time(static_cast<double>(k) / fps);
        last_frame_ = k;
        if (!loop_.frame(false)) {
            seek_cut_short_ = true;
            break;
        }
        if (seek_progress_ && k < last && Clock::now() >= next_slice) {
            if (!seek_progress_(flight_time_s())) {
                seek_cut_short_ = true;
                break;
            }
            next_slice = Clock::now() + slice;
        }
    }
    loop_.set_quiet(false);
    // Cut short, the clock stays at the last frame flown: the state the
    // panel holds.
    if (!seek_cut_short_)
        loop_.set_clock_ms(clock_ms);
}

void FlightPlayer::note_end(double target_s)
{
    if (!ended_ && target_s >= replay_->duration_s()) {
        ended_ = true;
        out_ << "flight: last fix at " << time_of_day_text(replay_->flight().fixes.back().time_s) << " UTC, "
             << replay_->duration_s() << " s into the flight; the variables stay at the last fix\n";
    }
}

const IgcFlight *FlightPlayer::flight() const
{
    return replay_ ? &replay_->flight() : nullptr;
}

double FlightPlayer::duration_s() const
{
    return replay_ ? replay_->duration_s() : 0;
}

double FlightPlayer::flight_time_at(uint64_t clock_ms) const
{
    return (static_cast<double>(clock_ms) - static_cast<double>(start_ms_)) / 1000.0;
}

double FlightPlayer::flight_time_s() const
{
    return flight_time_at(loop_.clock_ms());
}

void FlightPlayer::set_flight_time(double t_s)
{
    const double ms = static_cast<double>(start_ms_) + std::round(t_s * 1000);
    loop_.set_clock_ms(ms > 0 ? static_cast<uint64_t>(ms) : 0);
}

bool FlightPlayer::fly(double seconds)
{
    if (!replay_)
        throw ScriptError("no flight loaded; 'flight FILE' comes first");
    const double now = flight_time_s();
    check_countable(now);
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
        const uint64_t frame_ms = loop_.clock_ms();
        if (!loop_.frame(k == last))
            return false;
        // A seek moved the flight while this frame waited its turn.
        if (loop_.clock_ms() != frame_ms)
            return fly(std::max(0.0, target - flight_time_s()));
    }
    set_flight_time(target);
    note_end(target);
    return true;
}

void FlightPlayer::seek(double target_s)
{
    if (!replay_)
        throw ScriptError("no flight loaded; 'flight FILE' comes first");
    target_s = std::clamp(target_s, 0.0, replay_->duration_s());
    check_countable(flight_time_s());
    // The time machine lands the whole panel where a straight replay would
    // be: from the checkpoint before the target, the rest flown undrawn.
    seek_target_s_ = target_s;
    seek_cut_short_ = false;
    try {
        machine_->seek(flight_clock_ms(target_s));
    } catch (const SeekError &e) {
        seek_target_s_.reset();
        throw ScriptError(std::string("seek: ") + e.what());
    }
    seek_target_s_.reset();
    loop_.host().draw();
    if (!seek_cut_short_)
        note_end(target_s);
    loop_.pacer().unpair();
}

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

std::shared_ptr<FlightPlayer> add_flight_commands(ScriptRunner &runner, const FlightOptions &options,
                                                  std::ostream &err)
{
    auto driver = std::make_shared<FlightPlayer>(runner.loop(), options, runner.out(), err);
    runner.add_command("flight", [driver, &runner](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "flight FILE");
        driver->load(runner.file_name(w[0]));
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
    return driver;
}

} // namespace panelhost
