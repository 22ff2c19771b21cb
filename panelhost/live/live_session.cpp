#include "live_session.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "live_commands.h"
#include "script_runner.h"
#include "sim_variables.h"

namespace panelhost {

void add_live_options(CLI::App &command, LiveOptions &options, bool with_feeds)
{
    if (with_feeds) {
        command.add_option("--fgfs", options.fgfs,
                           "Fly live from FlightGear's glider-panel protocol received on [HOST:]PORT "
                           "(127.0.0.1 unless HOST is named)");
        command.add_option("--nmea", options.nmea,
                           "Fly live from NMEA 0183: udp:PORT, udp:HOST:PORT, tcp:HOST:PORT or /dev/TTY[:BAUD]");
    }
    command.add_flag("--audio-vario,!--no-audio-vario", options.audio_vario,
                     "Sound the audio variometer (on by default when flying live or in the window)");
    command.add_option("--vario-volume", options.vario.volume, "Audio variometer volume, 0 to 1")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(options.vario.volume);
    command.add_option("--vario-sink", options.vario.sink_threshold_ms,
                       "Sink rate (m/s, negative) from which the audio variometer sounds its sink tone")
        ->check(CLI::Range(-50.0, 0.0))
        ->default_val(options.vario.sink_threshold_ms);
    command.add_flag("!--vario-no-sink-tone", options.vario.sink_tone,
                     "Silence instead of the sink tone when sinking");
    command.add_option("--stall", options.stall_after_s, "Seconds without data before a live feed is reported stalled")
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
    if (options.audio_vario.value_or(audio_by_default || has_feeds_)) {
        vario_ = std::make_unique<AudioVario>(options.vario);
        if (!vario_->ok())
            log << "panelhost: no sound device; the audio variometer is silent" << std::endl;
        runner.loop().add_frame_input([this, &runner](uint64_t) {
            vario_->update(get_variable(runner.host().variables(), sim::vertical_speed));
        });
    }
}

LiveSession::~LiveSession() = default;

} // namespace panelhost
