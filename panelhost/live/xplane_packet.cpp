/*
 * Builds and reads X-Plane's UDP packets byte by byte, so the host's byte order and struct padding
 * play no part. A dataref's place in kDatarefs is also the index it is subscribed under, so the
 * table must keep the order of the Dataref enum. read_rref uses that index to file each answered
 * value in the caller's Values, and state_from_values turns those into an AircraftState with its
 * units converted and the wind worked out. Nothing is remembered between calls; the readers write
 * their result only once the whole input has passed.
 */
#include "xplane_packet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "units.h"

namespace panelhost::xplane {

namespace {

// The slip ball's tube ends this many degrees either side of centre.
constexpr double kBallFullScaleDeg = 8.0;

// The ranges are wide of any aircraft X-Plane flies: a value outside is a
// glitch, and one would ride through the vario's filters for a long while.
constexpr DatarefInfo kDatarefs[kDatarefCount] = {
    {"sim/flightmodel/position/latitude", 10, -90, 90},
    {"sim/flightmodel/position/longitude", 10, -180, 180},
    {"sim/flightmodel/position/elevation", 10, -1000, 100000},
    {"sim/flightmodel/position/indicated_airspeed", 20, -50, 1500},
    {"sim/flightmodel/position/true_airspeed", 10, -50, 800},
    {"sim/flightmodel/position/vh_ind", 20, -700, 700},
    {"sim/cockpit2/gauges/indicators/turn_rate_heading_deg_pilot", 20, -1000, 1000},
    {"sim/cockpit2/gauges/indicators/slip_deg", 20, -1000, 1000},
    {"sim/flightmodel/position/groundspeed", 10, -50, 1000},
    {"sim/flightmodel/position/hpath", 10, -720, 720},
    {"sim/flightmodel/position/psi", 10, -720, 720},
    // A jump of the clock is the recorder's to handle.
    {"sim/time/total_running_time_sec", 2, 0, 1e12},
    // The avionics master, which powers the electric turn indicator: the
    // switch the panel's lamp follows and the flashlight's click sets.
    {"sim/cockpit2/switches/avionics_power_on", 10, 0, 1},
};

void put_le32(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_le32(const uint8_t *at)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would not
    // fit after << 24.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint16_t get_le16(const uint8_t *at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

float get_float(const uint8_t *at)
{
    const uint32_t bits = get_le32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool in_range(double v, double min, double max)
{
    // NaN fails both comparisons, so it counts as out of range.
    return v >= min && v <= max;
}

double wrap_degrees(double d)
{
    // fmod keeps the sign of its input, hence the second step: -30 stays -30 and becomes 330,
    // while 725 gives 5.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

RrefRequest rref_request(int32_t frequency_hz, int32_t index, std::string_view dataref)
{
    // Zeroed first, so whatever the path does not fill is already the NUL padding.
    RrefRequest r{};
    std::memcpy(r.data(), "RREF", 5); // with its NUL
    put_le32(r.data() + 5, static_cast<uint32_t>(frequency_hz));
    put_le32(r.data() + 9, static_cast<uint32_t>(index));
    // One byte short of the field, so that even a cut path ends in a NUL.
    const size_t n = std::min(dataref.size(), kRrefPathSize - 1);
    std::memcpy(r.data() + 13, dataref.data(), n);
    return r;
}

DrefPacket dref_packet(float value, std::string_view dataref)
{
    DrefPacket p{};
    std::memcpy(p.data(), "DREF", 5); // with its NUL
    uint32_t bits;
    // Copies the float's bits unchanged; a cast would convert the number to an integer instead.
    std::memcpy(&bits, &value, sizeof bits);
    put_le32(p.data() + 5, bits);
    const size_t n = std::min(dataref.size(), kDrefPathSize - 1);
    std::memcpy(p.data() + 9, dataref.data(), n);
    return p;
}

const DatarefInfo &dataref_info(int32_t index)
{
    // The index is not checked: it must lie from 0 to kDatarefCount - 1.
    return kDatarefs[index];
}

bool read_rref(const uint8_t *data, size_t size, Values &values)
{
    // A label alone passes as an answer with no pairs; all 13 datarefs in one packet make 5 + 13 *
    // 8 = 109 bytes.
    if (size < 5 || size > kMaxRrefPacket || std::memcmp(data, "RREF", 4) != 0 || (data[4] != ',' && data[4] != 0) ||
        (size - 5) % kRrefPairSize != 0)
        return false;
    const size_t pairs = (size - 5) / kRrefPairSize;
    // The first pass only checks, so a bad pair late in the packet cannot leave the earlier ones
    // stored. The finite test covers pairs of unknown indexes too, the range test just the panel's
    // own.
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t *pair = data + 5 + i * kRrefPairSize;
        const double value = get_float(pair + 4);
        const auto index = static_cast<int32_t>(get_le32(pair));
        if (!std::isfinite(value))
            return false;
        if (index >= 0 && index < kDatarefCount && !in_range(value, kDatarefs[index].min, kDatarefs[index].max))
            return false;
    }
    // Stores what the first pass accepted; if an index comes twice, the later pair wins.
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t *pair = data + 5 + i * kRrefPairSize;
        const auto index = static_cast<int32_t>(get_le32(pair));
        if (index >= 0 && index < kDatarefCount)
            values.v[static_cast<size_t>(index)] = get_float(pair + 4);
    }
    return true;
}

bool state_from_values(const Values &values, AircraftState &state)
{
    const auto &v = values.v;
    if (!known(v[kLatitude]) || !known(v[kLongitude]) || !in_range(v[kLatitude], -90, 90) ||
        !in_range(v[kLongitude], -180, 180))
        return false;
    // Filled aside and copied out at the end, so fields whose values have not come keep
    // AircraftState's defaults or turn NaN, and nothing lingers from the caller's old state.
    AircraftState s;
    s.latitude_deg = v[kLatitude];
    s.longitude_deg = v[kLongitude];
    s.altitude_m = v[kElevation];
    s.indicated_airspeed_kt = v[kIndicatedKt];
    s.true_airspeed_kt = v[kTrueMs] * kKtPerMs;
    s.vertical_speed_ms = v[kVerticalMs];
    s.turn_rate_degps = v[kTurnDegps];
    // Degrees become a share of the tube: 4 gives 0.5, and 20 is held at 1.
    if (known(v[kSlipDeg]))
        s.slip = std::clamp(v[kSlipDeg] / kBallFullScaleDeg, -1.0, 1.0);
    s.ground_speed_ms = v[kGroundSpeedMs];
    if (known(v[kTrackDeg]))
        s.track_deg = wrap_degrees(v[kTrackDeg]);
    s.sim_time_s = v[kRunningTimeS];
    // NaN != 0 is true, so without this test a switch not yet received would read as on.
    if (known(v[kPanelSwitch]))
        s.panel_switch = v[kPanelSwitch] != 0 ? 1.0 : 0.0;
    if (known(v[kGroundSpeedMs]) && known(v[kTrackDeg]) && known(v[kTrueMs]) && known(v[kHeadingDeg])) {
        // Wind = ground velocity - air velocity (east, north components).
        const double t = v[kTrackDeg] * kPi / 180, h = v[kHeadingDeg] * kPi / 180;
        // Angles run clockwise from north, so sine gives east and cosine north; the air velocity
        // is taken to lie along the heading. Track and heading 90, 50 m/s over the ground and 60
        // through the air give east -10, north about 0: 10 m/s of wind from 90, a headwind.
        const double east = v[kGroundSpeedMs] * std::sin(t) - v[kTrueMs] * std::sin(h);
        const double north = v[kGroundSpeedMs] * std::cos(t) - v[kTrueMs] * std::cos(h);
        s.wind_speed_kt = std::hypot(east, north) * kKtPerMs;
        // The wind blows towards (east, north); it comes from the opposite way.
        s.wind_from_deg = wrap_degrees(std::atan2(-east, -north) * 180 / kPi);
    }
    state = s;
    return true;
}

bool read_beacon(const uint8_t *data, size_t size, Beacon &beacon)
{
    // The fixed part is 21 bytes, so the name starts at byte 21 and needs at least one more for
    // its NUL.
    constexpr size_t kFixed = 5 + 1 + 1 + 4 + 4 + 4 + 2;
    if (size < kFixed + 1 || size > 5 + 1 + 1 + 4 + 4 + 4 + 2 + 500 + 2 || std::memcmp(data, "BECN", 5) != 0)
        return false;
    Beacon b;
    b.major = data[5];
    b.minor = data[6];
    b.host_id = static_cast<int32_t>(get_le32(data + 7));
    b.version = static_cast<int32_t>(get_le32(data + 11));
    b.role = static_cast<int>(get_le32(data + 15));
    b.port = get_le16(data + 19);
    const auto *name = reinterpret_cast<const char *>(data + kFixed);
    const size_t name_room = size - kFixed;
    // The search stops at the packet's end; a length equal to the room left means no NUL was
    // found.
    const size_t name_length = strnlen(name, name_room);
    if (b.major != 1 || b.port == 0 || name_length == name_room)
        return false; // another beacon format, no port, or an unterminated name
    b.computer_name.assign(name, name_length);
    // The RakNet port follows the name's NUL from minor version 2 on.
    if (b.minor >= 2 && kFixed + name_length + 1 + 2 <= size)
        b.raknet_port = get_le16(data + kFixed + name_length + 1);
    beacon = b;
    return true;
}

// The reverse of read_beacon, field for field in the same order.
std::string beacon_bytes(const Beacon &b)
{
    // The length is given so that the label's NUL is kept; without it the string would end after
    // four characters.
    std::string s("BECN", 5);
    s += static_cast<char>(b.major);
    s += static_cast<char>(b.minor);
    auto le32 = [&s](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
    };
    auto le16 = [&s](uint32_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8 & 0xff);
    };
    le32(static_cast<uint32_t>(b.host_id));
    le32(static_cast<uint32_t>(b.version));
    le32(static_cast<uint32_t>(b.role));
    le16(static_cast<uint32_t>(b.port));
    s += b.computer_name;
    s += '\0';
    if (b.minor >= 2)
        le16(static_cast<uint32_t>(b.raknet_port));
    return s;
}

} // namespace panelhost::xplane
