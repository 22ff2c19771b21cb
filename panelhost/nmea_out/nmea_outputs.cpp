/*
 * Connects the stream of sentences to the open sinks. States enter through the mapper's callback,
 * which only updates the stream; after each frame present() asks the stream once for what is due
 * and gives that same batch to every sink. The clock functions supply the UTC stamped on it, while
 * scheduling runs on the steady clock, so a step of the system time does not disturb it. Sinks can
 * be added at any time, from options or a script.
 */
#include "nmea_outputs.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <ctime>
#include <ostream>

#include "script_runner.h"

namespace panelhost {

namespace {

// A flight's clock past midnight runs into the next days.
UtcStamp stamp_of(int year, int month, int day, double seconds)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    // Whole days move into the day of the month and timegm carries them over: 31 January with
    // 90000 s becomes day 32, read back as 1 February with 3600 s left.
    t.tm_mday = day + static_cast<int>(std::floor(seconds / 86400.0));
    t.tm_hour = 12;
    const time_t normalised = timegm(&t);
    std::tm out{};
    gmtime_r(&normalised, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, seconds - 86400.0 * std::floor(seconds / 86400.0)};
}

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void add_nmea_out_option(CLI::App &command, NmeaOutOptions &options)
{
    // One value per flag, so an argument after the address is not swallowed as a second one;
    // take_all keeps every repeat of the flag.
    command.add_option("--nmea-out", options.addresses,
                       "Send NMEA (GPRMC, GPGGA, PGRMZ, LXWP0) to a glide computer: "
                       "tcp:[ADDR:]PORT (a server; 127.0.0.1 unless ADDR is named), udp:HOST:PORT, "
                       "pty:PATH (a pseudo-terminal linked at PATH) or a serial device /dev/NAME[:BAUD]; "
                       "repeatable")
        ->take_all()
        ->allow_extra_args(false);
}

UtcStamp wall_utc()
{
    const auto now = std::chrono::system_clock::now();
    const double since_epoch = std::chrono::duration<double>(now.time_since_epoch()).count();
    const time_t whole = static_cast<time_t>(since_epoch);
    std::tm t{};
    gmtime_r(&whole, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
            t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + (since_epoch - static_cast<double>(whole))};
}

UtcClock replay_utc_clock(std::shared_ptr<FlightPlayer> player)
{
    // The flight is looked up on each call, so loading another one takes effect at the next frame.
    // A flight without a date borrows today's.
    return [player](uint64_t clock_ms) {
        const IgcFlight *flight = player ? player->flight() : nullptr;
        if (flight == nullptr)
            return wall_utc();
        UtcStamp day = wall_utc();
        if (flight->date)
            day = {flight->date->year, flight->date->month, flight->date->day, 0};
        return stamp_of(day.year, day.month, day.day, static_cast<double>(clock_ms) / 1000.0);
    };
}

NmeaOutputs::NmeaOutputs(const NmeaOutOptions &options)
{
    for (const std::string &address : options.addresses)
        open(address);
}

void NmeaOutputs::open(const std::string &address)
{
    for (const auto &sink : sinks_)
        if (sink->name() == address)
            throw NmeaOutError("NMEA output '" + address + "' is already open");
    sinks_.push_back(open_nmea_sink(address));
}

void NmeaOutputs::listen_to(MapperSettings &mapper)
{
    // The old handler is moved into the new one and runs first. The lambda holds this, so the
    // object must stay in place while the mapper can call it.
    mapper.on_applied = [this, before = std::move(mapper.on_applied)](const AircraftState &s, const DerivedValues &d,
                                                                      double t_s) {
        if (before)
            before(s, d, t_s);
        stream_.applied(s, d, t_s);
    };
}

void NmeaOutputs::attach(FrameLoop &loop, UtcClock clock)
{
    clock_ = std::move(clock);
    // Watching, not showing: the panel need not be drawn for it.
    loop.add_presenter([this](const FrameInfo &frame) { present(frame.clock_ms); }, false);
}

void NmeaOutputs::present(uint64_t clock_ms)
{
    // Returning before due() matters, because that call marks sentences as sent; with no sink open
    // they stay due for the first one added.
    if (sinks_.empty())
        return;
    const double now = steady_seconds();
    const std::string due = stream_.due(now, clock_ ? clock_(clock_ms) : wall_utc());
    const bool service_due = now - last_service_s_ >= kServicePeriodS;
    if (service_due)
        last_service_s_ = now;
    // Service runs before write, so a client accepted in this frame already gets this batch.
    for (const auto &sink : sinks_) {
        if (service_due)
            sink->service();
        if (!due.empty())
            sink->write(due);
    }
}

void NmeaOutputs::print_counts(std::ostream &out) const
{
    for (const auto &sink : sinks_)
        out << "nmea out " << sink->name() << ": " << sink->readers() << " reader(s), " << sink->dropped()
            << " sentences dropped\n";
}

void add_nmea_out_commands(ScriptRunner &runner, NmeaOutputs &outputs)
{
    runner.add_command("serve-nmea", [&outputs](const ScriptRunner::Words &w) {
        expect_count(w, 1, 1, "serve-nmea ADDRESS");
        try {
            // A bad or duplicate address becomes a script error and leaves the sinks already open
            // untouched.
            outputs.open(w[0]);
        } catch (const NmeaOutError &e) {
            throw ScriptError(e.what());
        }
    });
}

} // namespace panelhost
