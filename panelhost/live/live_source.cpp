#include "live_source.h"

#include <algorithm>
#include <cmath>

#include "condor_udp.h"
#include "fgfs_packet.h"
#include "flarm_sentences.h"
#include "gpsd_json.h"

namespace panelhost {

namespace {

// While Condor's UDP stream is this fresh, its vario and airspeed are the
// ones shown and LXWP0's are left aside (the two would take turns on the
// needles).
constexpr auto kCondorUdpFresh = std::chrono::seconds(3);

} // namespace

const char *protocol_name(LiveProtocol protocol)
{
    switch (protocol) {
    case LiveProtocol::kFgfs: return "fgfs";
    case LiveProtocol::kNmea: return "nmea";
    case LiveProtocol::kCondor: return "condor";
    case LiveProtocol::kCondorUdp: return "condor-udp";
    case LiveProtocol::kGpsd: return "gpsd";
    case LiveProtocol::kXplane: return "xplane";
    }
    return "";
}

LiveSource::LiveSource(LiveProtocol protocol, int condor_version) : protocol_(protocol)
{
    if (protocol == LiveProtocol::kCondor || protocol == LiveProtocol::kCondorUdp) {
        dialect_.condor = true;
        dialect_.condor_version = condor_version;
    }
}

void LiveSource::set_condor_version(int condor_version)
{
    std::lock_guard lock(mutex_);
    dialect_.condor_version = condor_version;
}

void LiveSource::take_line(std::string_view line, Clock::time_point arrival)
{
    take(protocol_, line, arrival);
}

// A FLARM's PFLAU starts its second's report, each PFLAA adds a target to
// it; every sentence makes a new report object, so that whoever holds the
// last one sees it unchanged. False for a sentence of another kind.
bool LiveSource::read_traffic(std::string_view sentence, AircraftState &next, bool &used)
{
    const size_t dollar = sentence.find('$');
    const std::string_view name = dollar == std::string_view::npos ? "" : sentence.substr(dollar + 1, 6);
    if (name != "PFLAU," && name != "PFLAA,")
        return false;
    auto traffic = std::make_shared<FlarmTraffic>();
    if (name == "PFLAU,") {
        used = read_pflau(sentence, traffic->status);
    } else {
        if (next.traffic)
            *traffic = *next.traffic;
        FlarmTarget target;
        used = read_pflaa(sentence, target) && traffic->targets.size() < kMaxFlarmTargets;
        traffic->targets.push_back(target);
    }
    if (used)
        next.traffic = std::move(traffic);
    return true;
}

void LiveSource::take(LiveProtocol input, std::string_view data, Clock::time_point arrival)
{
    std::lock_guard lock(mutex_);
    // NMEA sentences, Condor's datagrams, gpsd's reports and X-Plane's
    // answers each carry a part of the state and add to what came before; a
    // FlightGear packet carries the whole state.
    AircraftState next = state_.value_or(AircraftState{});
    std::string reason;
    bool used = false;
    bool has_state = true;
    VarioSamples samples;
    switch (input) {
    case LiveProtocol::kFgfs: {
        double sim_time_s = 0;
        used = parse_fgfs_packet(data, next, sim_time_s, reason);
        if (used)
            next.sim_time_s = sim_time_s;
        break;
    }
    case LiveProtocol::kNmea:
        if (read_traffic(data, next, used)) {
            if (!used)
                reason = "bad FLARM sentence";
            break;
        }
        [[fallthrough]];
    case LiveProtocol::kCondor: {
        const double udp_vario = next.vertical_speed_ms, udp_airspeed = next.true_airspeed_kt;
        switch (read_nmea_sentence(data, next, dialect_, &samples)) {
        case NmeaResult::kUsed: used = true; break;
        case NmeaResult::kIgnored: ++counts_.ignored; return;
        case NmeaResult::kRejected: reason = "bad sentence"; break;
        }
        if (used && input == LiveProtocol::kCondor && last_condor_udp_ != Clock::time_point{} &&
            arrival - last_condor_udp_ < kCondorUdpFresh) {
            next.vertical_speed_ms = udp_vario;
            next.true_airspeed_kt = udp_airspeed;
            samples.count = 0;
        } else if (used && samples.count > 0) {
            vario_source_ = "LXWP0";
        }
        break;
    }
    case LiveProtocol::kCondorUdp: {
        CondorUdpFields fields;
        used = read_condor_udp(data, next, fields, reason);
        if (used)
            last_condor_udp_ = arrival;
        if (used && fields.vario)
            vario_source_ = "UDP vario";
        break;
    }
    case LiveProtocol::kGpsd:
        switch (read_gpsd_report(data, next, reason)) {
        case GpsdResult::kUsed: used = true; break;
        case GpsdResult::kIgnored: ++counts_.ignored; return;
        case GpsdResult::kRejected: break;
        }
        break;
    case LiveProtocol::kXplane:
        used = xplane::read_rref(reinterpret_cast<const uint8_t *>(data.data()), data.size(), xplane_);
        if (!used)
            reason = "not an RREF answer, or a value out of range";
        else
            has_state = xplane::state_from_values(xplane_, next);
        break;
    }
    if (!used) {
        ++counts_.rejected;
        last_rejection_ = reason;
        return;
    }
    ++counts_.accepted;
    if (has_state)
        state_ = next;
    if (samples.count > 1) {
        samples_ = samples;
        samples_from_ = arrival;
    } else if (samples.count == 1 || input == LiveProtocol::kCondorUdp) {
        samples_.count = 0;
    }
    last_arrival_ = arrival;
}

void LiveSource::reject(const std::string &reason)
{
    std::lock_guard lock(mutex_);
    ++counts_.rejected;
    last_rejection_ = reason;
}

std::string LiveSource::vario_source() const
{
    std::lock_guard lock(mutex_);
    return vario_source_;
}

int LiveSource::sample_index(Clock::time_point now) const
{
    if (samples_.count < 2)
        return 0;
    const double since_s = std::chrono::duration<double>(now - samples_from_).count();
    return std::clamp(static_cast<int>(std::floor(since_s * samples_.count)), 0, samples_.count - 1);
}

std::optional<AircraftState> LiveSource::state_at(double)
{
    return state_now(Clock::now());
}

std::optional<AircraftState> LiveSource::state_now(Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    std::optional<AircraftState> state = state_;
    if (state && samples_.count > 1)
        state->vertical_speed_ms = samples_.ms[static_cast<size_t>(sample_index(now))];
    return state;
}

LiveCounts LiveSource::counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

uint64_t LiveSource::sequence(Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    // Each accepted input, and each vario reading played after it.
    return counts_.accepted * VarioSamples::kMax + static_cast<uint64_t>(sample_index(now));
}

std::optional<uint64_t> LiveSource::sequence() const
{
    return sequence(Clock::now());
}

std::optional<double> LiveSource::seconds_since_data(Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    if (counts_.accepted == 0)
        return std::nullopt;
    return std::chrono::duration<double>(now - last_arrival_).count();
}

LiveSource::Clock::time_point LiveSource::last_arrival() const
{
    std::lock_guard lock(mutex_);
    return last_arrival_;
}

std::string LiveSource::last_rejection() const
{
    std::lock_guard lock(mutex_);
    return last_rejection_;
}

} // namespace panelhost
