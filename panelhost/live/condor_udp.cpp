#include "condor_udp.h"

#include <algorithm>
#include <cmath>

#include "text_fields.h"
#include "units.h"

namespace panelhost {

namespace {

constexpr double kDegPerRad = 180.0 / kPi;
// The slip ball's tube ends this far (radians) either side of centre.
constexpr double kBallFullScaleRad = 0.25;

enum Target { kNone, kTime, kAirspeed, kAltitude, kVario, kTurnRate, kSlipBall, kBank };

struct Key {
    std::string_view name;
    Target target;
    double min, max; // the range a sane value lies in
};

// Condor 3's table, in the order it sends it.
constexpr Key kKeys[] = {
    {"time", kTime, 0, 48},
    {"airspeed", kAirspeed, -10, 200},
    {"altitude", kAltitude, -1000, 100000},
    {"vario", kVario, -100, 100},
    {"evario", kNone, -100, 100}, // the speed command in SC mode: not a vario
    {"nettovario", kNone, -100, 100},
    {"integrator", kNone, -100, 100},
    {"compass", kNone, -720, 720},
    {"slipball", kSlipBall, -kPi, kPi},
    {"turnrate", kTurnRate, -10, 10},
    {"yawstringangle", kNone, -kPi, kPi},
    {"radiofrequency", kNone, 0, 1000},
    {"yaw", kNone, -10, 10},
    {"pitch", kNone, -10, 10},
    {"bank", kBank, -10, 10},
    {"quaternionx", kNone, -2, 2},
    {"quaterniony", kNone, -2, 2},
    {"quaternionz", kNone, -2, 2},
    {"quaternionw", kNone, -2, 2},
    {"ax", kNone, -1000, 1000},
    {"ay", kNone, -1000, 1000},
    {"az", kNone, -1000, 1000},
    {"vx", kNone, -1000, 1000},
    {"vy", kNone, -1000, 1000},
    {"vz", kNone, -1000, 1000},
    {"rollrate", kNone, -100, 100},
    {"pitchrate", kNone, -100, 100},
    {"yawrate", kNone, -100, 100},
    {"gforce", kNone, -100, 100},
    {"height", kNone, -1000, 100000},
    {"wheelheight", kNone, -1000, 100000},
    {"turbulencestrength", kNone, 0, 100},
    {"surfaceroughness", kNone, 0, 100},
    {"MC", kNone, 0, 100},
    {"water", kNone, 0, 10000},
};

bool is_separator(char c)
{
    return c == '\n' || c == '\r' || c == ';';
}

constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Condor sends its keys in the table's order: the search starts after the
// last key found, so each takes one comparison.
const Key *find_key(std::string_view name, size_t &cursor)
{
    for (size_t i = 0; i < kKeyCount; ++i) {
        const size_t at = (cursor + i) % kKeyCount;
        if (kKeys[at].name == name) {
            cursor = at + 1;
            return &kKeys[at];
        }
    }
    return nullptr;
}

} // namespace

bool read_condor_udp(std::string_view datagram, AircraftState &state, CondorUdpFields &fields, std::string &reason)
{
    if (datagram.size() > kMaxCondorDatagram) {
        reason = "datagram longer than " + std::to_string(kMaxCondorDatagram) + " bytes";
        return false;
    }
    AircraftState next = state;
    CondorUdpFields seen;
    size_t start = 0, cursor = 0;
    while (start < datagram.size()) {
        // One pass over the pair finds its '=' and its end.
        size_t end = start, equals = std::string_view::npos;
        while (end < datagram.size() && !is_separator(datagram[end])) {
            if (datagram[end] == '=' && equals == std::string_view::npos)
                equals = end - start;
            ++end;
        }
        const std::string_view pair = datagram.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        if (equals == std::string_view::npos) {
            reason = "'" + std::string(pair.substr(0, 40)) + "' is not key=value";
            return false;
        }
        const std::string_view name = pair.substr(0, equals);
        const Key *key = find_key(name, cursor);
        if (key == nullptr) {
            ++seen.unknown;
            continue;
        }
        ++seen.known;
        // The values the panel does not show are left unread.
        if (key->target == kNone)
            continue;
        const auto value = read_number(pair.substr(equals + 1));
        if (!value || *value < key->min || *value > key->max) {
            reason = std::string(name) + " '" + std::string(pair.substr(equals + 1, 40)) + "' is not a number in range";
            return false;
        }
        const double v = *value;
        switch (key->target) {
        case kTime: next.sim_time_s = v * 3600; break;
        case kAirspeed: next.true_airspeed_kt = std::max(v, 0.0) * kKtPerMs; break;
        case kAltitude: next.pressure_altitude_m = v; break;
        case kVario:
            next.vertical_speed_ms = v;
            seen.vario = true;
            break;
        case kTurnRate: next.turn_rate_degps = v * kDegPerRad; break;
        case kSlipBall: next.slip = std::clamp(v / kBallFullScaleRad, -1.0, 1.0); break;
        case kBank: seen.bank_deg = v * kDegPerRad; break;
        case kNone: break;
        }
    }
    if (seen.known == 0) {
        reason = "no Condor key";
        return false;
    }
    state = next;
    fields = seen;
    return true;
}

} // namespace panelhost
