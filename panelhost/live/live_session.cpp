#include "live_session.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <ostream>

#include "live_commands.h"
#include "option_checks.h"
#include "script_runner.h"
#include "sim_variables.h"

namespace panelhost {

void add_live_options(CLI::App &command, LiveOptions &options, bool with_feeds)
{
    if (with_feeds) {
        CLI::Option *fgfs = command.add_option("--fgfs", options.fgfs,
                                               "Fly live from FlightGear's glider-panel protocol received on "
                                               "[HOST:]PORT (127.0.0.1 unless HOST is named)");
        command
            .add_option("--fgfs-in", options.fgfs_in,
                        "Send the flashlight's switch to FlightGear's glider-panel-in protocol on [HOST:]PORT "
                        "(127.0.0.1 unless HOST is named)")
            ->needs(fgfs)
            ->check(CLI::Validator(
                [](std::string &text) -> std::string {
                    std::string error;
                    const auto address = parse_fgfs_address(text, error);
                    if (!address)
                        return error;
                    return address->port == 0 ? "port 0 names no FlightGear input port" : "";
                },
                "[HOST:]PORT"));
        command.add_option("--nmea", options.nmea,
                           "Fly live from NMEA 0183: udp:PORT, udp:HOST:PORT, tcp:HOST:PORT or /dev/TTY[:BAUD]");
        command
            .add_option_function<std::vector<std::string>>(
                "--xplane", [&options](const std::vector<std::string> &v) { options.xplane = v.empty() ? "" : v[0]; },
                "Fly live from X-Plane 11/12 at HOST[:PORT] (port 49000 by default), or, with no value, the "
                "X-Plane found by its network beacon")
            ->expected(0, 1);
        command.add_option("--condor", options.condor,
                           "Fly live from Condor's NMEA output (its COM port through a serial device, or "
                           "udp:PORT, tcp:HOST:PORT as --nmea)");
        command.add_option("--condor-version", options.condor_version,
                           "The Condor sending --condor: 1 or 2 send the wind 180 degrees off, 3 sends it right")
            ->check(CLI::IsMember({1, 2, 3}))
            ->default_val(options.condor_version);
        command.add_option("--condor-udp", options.condor_udp,
                           "Read Condor 3's UDP instrument stream on [HOST:]PORT (with --condor for the position)");
        command
            .add_option_function<std::vector<std::string>>(
                "--gpsd", [&options](const std::vector<std::string> &v) { options.gpsd = v.empty() ? "" : v[0]; },
                "Fly live from gpsd at HOST:PORT (localhost:2947 with no value)")
            ->expected(0, 1);
    }
    // A flag function, not a flag on the optional: CLI11 sets an optional
    // flag to false when neither form is given, which silenced the vario
    // wherever it should sound by default.
    command.add_flag_function(
        "--audio-vario,!--no-audio-vario", [&options](std::int64_t count) { options.audio_vario = count > 0; },
        "Sound the audio variometer (on by default when flying live or in the window)");
    command.add_option("--vario-volume", options.vario.volume, "Audio variometer volume, 0 to 1")
        ->check(finite_number())
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(options.vario.volume);
    command.add_option("--vario-sink", options.vario.sink_threshold_ms,
                       "Sink rate (m/s, negative) from which the audio variometer sounds its sink tone")
        ->check(finite_number())
        ->check(CLI::Range(-50.0, 0.0))
        ->default_val(options.vario.sink_threshold_ms);
    command.add_flag("!--vario-no-sink-tone", options.vario.sink_tone,
                     "Silence instead of the sink tone when sinking");
    command.add_option("--stall", options.stall_after_s, "Seconds without data before a live feed is reported stalled")
        ->check(finite_number())
        ->check(CLI::Range(0.1, 3600.0))
        ->default_val(options.stall_after_s);
}

namespace {

LiveSettings live_settings(const LiveOptions &options, const MapperSettings &mapper, double frames_per_second)
{
    LiveSettings settings;
    settings.mapper = mapper;
    settings.frames_per_second = frames_per_second;
    settings.stall_after_s = options.stall_after_s;
    if (!options.fgfs_in.empty()) {
        if (options.fgfs.empty())
            throw FeedError("--fgfs-in needs --fgfs: the switch is kept in step with the FlightGear feed");
        std::string error;
        settings.fgfs_input = parse_fgfs_address(options.fgfs_in, error);
        if (!settings.fgfs_input)
            throw FeedError("--fgfs-in: " + error);
        if (settings.fgfs_input->port == 0)
            throw FeedError("--fgfs-in: port 0 names no FlightGear input port");
    }
    return settings;
}

} // namespace

LiveSession::LiveSession(ScriptRunner &runner, const LiveOptions &options, std::ostream &log, bool audio_by_default,
                         const MapperSettings &mapper, double frames_per_second)
    : links_(runner.loop(), log, live_settings(options, mapper, frames_per_second))
{
    add_live_commands(runner, links_);
    std::string error;
    if (!options.fgfs.empty()) {
        const auto address = parse_fgfs_address(options.fgfs, error);
        if (!address)
            throw FeedError("--fgfs: " + error);
        links_.listen(LiveProtocol::kFgfs, *address);
        has_feeds_ = true;
    }
    if (!options.nmea.empty()) {
        const auto address = parse_nmea_address(options.nmea, error);
        if (!address)
            throw FeedError("--nmea: " + error);
        links_.listen(LiveProtocol::kNmea, *address);
        has_feeds_ = true;
    }
    if (options.xplane) {
        const auto address = parse_xplane_address(*options.xplane, error);
        if (!address)
            throw FeedError("--xplane: " + error);
        links_.listen(LiveProtocol::kXplane, *address);
        has_feeds_ = true;
    }
    if (!options.condor.empty()) {
        const auto address = parse_nmea_address(options.condor, error);
        if (!address)
            throw FeedError("--condor: " + error);
        links_.listen(LiveProtocol::kCondor, *address, options.condor_version);
        has_feeds_ = true;
    }
    if (!options.condor_udp.empty()) {
        const auto address = parse_fgfs_address(options.condor_udp, error);
        if (!address)
            throw FeedError("--condor-udp: " + error);
        links_.listen(LiveProtocol::kCondorUdp, *address, options.condor_version);
        has_feeds_ = true;
    }
    if (options.gpsd) {
        const auto address = parse_gpsd_address(*options.gpsd, error);
        if (!address)
            throw FeedError("--gpsd: " + error);
        links_.listen(LiveProtocol::kGpsd, *address);
        has_feeds_ = true;
    }
    if (options.audio_vario.value_or(audio_by_default || has_feeds_)) {
        vario_ = std::make_unique<AudioVario>(options.vario);
        // Said only when asked for: by default, no sound device means a
        // quiet panel, as for the flashlight's click.
        if (!vario_->ok() && options.audio_vario.value_or(false))
            log << "panelhost: no sound device; the audio variometer is silent" << std::endl;
        runner.loop().add_frame_input([this, &runner](uint64_t) {
            vario_->update(get_variable(runner.host().variables(), sim::vertical_speed));
        });
    }
}

LiveSession::~LiveSession() = default;

} // namespace panelhost
