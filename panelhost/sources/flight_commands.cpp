#include "flight_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "igc_replay.h"
#include "clock_text.h"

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

FlightPlayer::FlightPlayer(FrameLoop &loop, const FlightOptions &options, std::ostream &out, std::ostream &err)
    : loop_(loop), options_(options), out_(out), err_(err), input_(options.mapper)
{
    loop_.add_frame_input([this](uint64_t clock_ms) {
        if (replay_)
            input_.apply(flight_time_at(clock_ms), loop_.host().variables());
    });
}

FlightPlayer::~FlightPlayer() = default;

void FlightPlayer::load(const std::string &path)
{
    try {
        load(read_igc(path, err_));
    } catch (const IgcError &e) {
        throw ScriptError(e.what());
    }
}

void FlightPlayer::load(IgcFlight flight)
{
    replay_ = std::make_unique<IgcReplay>(std::move(flight));
    input_.use(replay_.get());
    start_ms_ = static_cast<uint64_t>(std::llround(replay_->start_time_of_day_s() * 1000));
    ended_ = false;
    loop_.set_clock_ms(start_ms_);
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
    const double target = now + seconds;
    // Frames fall on one grid of flight time, however `fly` divides it.
    // Only the last frame is drawn: a picture or a `show` after `fly`
    // sees the flight where it stopped, and nobody sees the frames in
    // between (a window's presenter still gets each of them drawn).
    const double fps = options_.fps;
    const double first = std::floor(now * fps + 1e-9) + 1, last = std::floor(target * fps + 1e-9);
    for (double k = first; k <= last; ++k) {
        set_flight_time(k / fps);
        const uint64_t frame_ms = loop_.clock_ms();
        if (!loop_.frame(k == last))
            return false;
        // A seek moved the flight while this frame waited its turn.
        if (loop_.clock_ms() != frame_ms)
            return fly(std::max(0.0, target - flight_time_s()));
    }
    set_flight_time(target);
    if (!ended_ && target >= replay_->duration_s()) {
        ended_ = true;
        out_ << "flight: last fix at " << time_of_day_text(replay_->flight().fixes.back().time_s) << " UTC, "
             << replay_->duration_s() << " s into the flight; the variables stay at the last fix\n";
    }
    return true;
}

void FlightPlayer::seek(double target_s)
{
    if (!replay_)
        throw ScriptError("no flight loaded; 'flight FILE' comes first");
    target_s = std::clamp(target_s, 0.0, replay_->duration_s());
    const double now = flight_time_s();
    if (target_s < now) {
        // Without saved states the gauges cannot go back: the flight's
        // variables jump back and the navigator carries on from its state.
        out_ << "seek: back to " << clock_text(target_s)
             << " moves the flight only; the navigator keeps what it has seen\n";
        input_.use(replay_.get());
        set_flight_time(target_s);
    } else {
        // Forward: the frames in between are flown undrawn and unpaced.
        const bool paced = loop_.paced();
        loop_.set_paced(false);
        const double fps = options_.fps;
        const double first = std::floor(now * fps + 1e-9) + 1, last = std::floor(target_s * fps + 1e-9);
        for (double k = first; k <= last; ++k) {
            set_flight_time(k / fps);
            if (!loop_.frame(k == last))
                break;
        }
        set_flight_time(target_s);
        loop_.set_paced(paced);
    }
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
    runner.add_command("press", [&runner](const ScriptRunner::Words &w) {
        expect_count(w, 2, 2, "press NAME BUTTON");
        press(runner, w[0], w[1]);
    });
    return driver;
}

} // namespace panelhost
